/*
 * Exercises the registry store through its public calls: keys are created or opened by path,
 * values are set and read back with type and bytes, and failures come back as status codes. The
 * fixture points XDG_CONFIG_HOME at a temporary folder before each test, so the store file starts
 * out missing and no test sees another's values. Its store and query helpers each open a key of
 * their own, so what a test reads has gone through the store and not through a handle left over
 * from writing. The last test starts two other processes against the same file.
 */
#include "platform/registry/registry.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The helper program that the concurrency test starts has this same path written into it, so the
// two must be changed together.
const QString kConsole = QStringLiteral("Software\\MorvConsole");

// Every case gets its own configuration folder.
class RegistryTest : public ::testing::Test {
protected:
    // The variable must be set before the first registry call of a test. Child processes inherit
    // it, which is how the writers in the last test reach the same store.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }

    // When the key cannot be opened, its status is returned and type and data are not touched. A
    // caller therefore cannot tell a missing key from a missing value: both give FileNotFound.
    long query(const QString& subKey, const QString& name, uint32_t* type, QByteArray* data)
    {
        registry::Key key;
        if (const long status = registry::openKey(subKey, key); status != registry::Success)
            return status;
        return key.queryValue(name, type, data);
    }

    // An ASSERT here leaves only this helper, not the test that called it. The test runs on after
    // a failed store, and its own checks then fail as well.
    void store(const QString& subKey, const QString& name, uint32_t type, const QByteArray& data)
    {
        registry::Key key;
        ASSERT_EQ(registry::createKey(subKey, key), registry::Success);
        ASSERT_EQ(key.setValue(name, type, data), registry::Success);
    }

    QTemporaryDir config;
};

TEST_F(RegistryTest, StoreLivesInTheUsersConfigFolder)
{
    EXPECT_EQ(registry::storeFile(), config.path() + "/pellorin/registry.ini");
    store(kConsole, "PL_RPMax", registry::RegSz, registry::szData("1"));

    QFile file(registry::storeFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The layout of the file is part of the check: the full key path in brackets, with single
    // backslashes, then the name and the text in quotes. The closing NUL of the text is not
    // written out.
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\MorvConsole]\n\"PL_RPMax\"=\"1\"\n")) << text.data();
}

struct RoundTripCase {
    const char* label;
    QString name;
    uint32_t type;
    QByteArray data;
};

TEST_F(RegistryTest, ValuesComeBackWithTheirTypeAndBytes)
{
    // What goes in must come out byte for byte, even when it does not fit its type: text with no
    // NUL, a dword of two bytes, a type given only as 7. Data with zero bytes inside is built with
    // an explicit length, because QByteArray would otherwise stop at the first one. The empty name
    // is the key's default value.
    const RoundTripCase cases[] = {
        {"text", "PL_FntSz", registry::RegSz, registry::szData("12")},
        {"empty text", "Empty", registry::RegSz, registry::szData("")},
        {"text without its NUL", "NoNul", registry::RegSz, QByteArray("12")},
        {"zero bytes", "ZeroBytes", registry::RegSz, QByteArray()},
        {"ANSI trade-mark sign", "Ansi", registry::RegSz, registry::szData("Morv\x99 Pellorin")},
        {"quotes and backslashes", "Quo\"te\\d", registry::RegSz, registry::szData("C:\\a \"b\"")},
        {"line break", "Lines", registry::RegSz, registry::szData("a\r\nb")},
        {"dword", "PL_RPMax", registry::RegDword, registry::dwordData(1)},
        {"largest dword", "Max", registry::RegDword, registry::dwordData(0xFFFFFFFFu)},
        {"short dword", "ShortDword", registry::RegDword, QByteArray("\x01\x02", 2)},
        {"expandable text", "Expand", registry::RegExpandSz, registry::szData("%HOME%")},
        {"binary", "Bin", registry::RegBinary, QByteArray("\x00\xff\x10", 3)},
        {"unusual type", "Multi", 7, QByteArray("a\0b\0\0", 5)},
        {"default value", "", registry::RegSz, registry::szData("default")},
    };
    // Everything is stored before anything is read, so the values must also live side by side in
    // one key without disturbing each other.
    for (const auto& c : cases)
        store(kConsole, c.name, c.type, c.data);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        uint32_t type = 0;
        QByteArray data;
        ASSERT_EQ(query(kConsole, c.name, &type, &data), registry::Success);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
}

TEST_F(RegistryTest, StoringOverAValueReplacesItsTypeAndData)
{
    store(kConsole, "PL_RPMax", registry::RegSz, registry::szData("1"));
    // The second store changes the type as well as the data. A leftover of the text entry would
    // show up as the wrong type or as bytes that do not convert to 1.
    store(kConsole, "PL_RPMax", registry::RegDword, registry::dwordData(1));

    uint32_t type = 0;
    QByteArray data;
    ASSERT_EQ(query(kConsole, "PL_RPMax", &type, &data), registry::Success);
    EXPECT_EQ(type, registry::RegDword);
    uint32_t value = 0;
    ASSERT_TRUE(registry::dwordFromData(data, &value));
    EXPECT_EQ(value, 1u);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound)
{
    registry::Key key;
    EXPECT_EQ(registry::openKey(kConsole, key), registry::FileNotFound);
    EXPECT_FALSE(key.isOpen());

    store(kConsole, "PL_FntSz", registry::RegSz, registry::szData("12"));
    uint32_t type = 99;
    QByteArray data = "untouched";
    ASSERT_EQ(query(kConsole, "PL_FntSz", &type, &data), registry::Success);

    // The successful query has overwritten both variables, so they get their marker values again.
    // The failed query below must leave 99 and the text as they are.
    type = 99;
    data = "untouched";
    EXPECT_EQ(query(kConsole, "PL_RPMax", &type, &data), registry::FileNotFound);
    EXPECT_EQ(type, 99u);
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(query("Software\\Elsewhere", "PL_FntSz", &type, &data), registry::FileNotFound);
}

TEST_F(RegistryTest, CreatingAKeyCreatesItsParentsAndOpensAnExistingOne)
{
    registry::Key key;
    registry::Disposition disposition{};
    ASSERT_EQ(registry::createKey(kConsole, key, &disposition), registry::Success);
    EXPECT_TRUE(key.isOpen());
    EXPECT_EQ(disposition, registry::Disposition::CreatedNewKey);

    registry::Key again;
    ASSERT_EQ(registry::createKey(kConsole, again, &disposition), registry::Success);
    EXPECT_EQ(disposition, registry::Disposition::OpenedExistingKey);

    registry::Key parent;
    // Software was never created by name. It exists only because creating the longer path made its
    // parent.
    EXPECT_EQ(registry::openKey("Software", parent), registry::Success);
}

TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreCase)
{
    store(kConsole, "PL_FntSz", registry::RegSz, registry::szData("12"));

    registry::Key key;
    registry::Disposition disposition{};
    ASSERT_EQ(registry::createKey("SOFTWARE\\morvconsole", key, &disposition), registry::Success);
    EXPECT_EQ(disposition, registry::Disposition::OpenedExistingKey);
    EXPECT_EQ(key.path(), kConsole);  // the first spelling stays
    // Setting the value under another spelling must change the existing one, not add a second.
    // Both queries below therefore read 14, whichever spelling they use.
    ASSERT_EQ(key.setValue("pl_fntsz", registry::RegSz, registry::szData("14")), registry::Success);

    uint32_t type = 0;
    QByteArray data;
    ASSERT_EQ(query("software\\MORVCONSOLE", "PL_FNTSZ", &type, &data), registry::Success);
    EXPECT_EQ(data, registry::szData("14"));
    EXPECT_EQ(query(kConsole, "PL_FntSz", &type, &data), registry::Success);
    EXPECT_EQ(data, registry::szData("14"));
}

TEST_F(RegistryTest, AClosedKeyIsAnInvalidHandle)
{
    registry::Key key;
    ASSERT_EQ(registry::createKey(kConsole, key), registry::Success);
    registry::Key moved = std::move(key);
    EXPECT_FALSE(key.isOpen());  // NOLINT(bugprone-use-after-move): a moved-from key is closed
    EXPECT_EQ(key.setValue("PL_RPMax", registry::RegSz, registry::szData("1")), registry::InvalidHandle);

    // The first close succeeds and the second reports InvalidHandle. The same status must come
    // back from a query on the closed key, even one that asks for neither type nor data.
    EXPECT_EQ(moved.close(), registry::Success);
    EXPECT_EQ(moved.close(), registry::InvalidHandle);
    EXPECT_EQ(moved.queryValue("PL_RPMax", nullptr, nullptr), registry::InvalidHandle);
}

TEST_F(RegistryTest, AStoreRemovedUnderAnOpenKeyTakesTheWriteAgain)
{
    registry::Key key;
    ASSERT_EQ(registry::createKey(kConsole, key), registry::Success);
    ASSERT_TRUE(QFile::remove(registry::storeFile()));

    // The key stays open although its file is gone: the answer is FileNotFound, not InvalidHandle.
    // The write that follows has to bring back both the file and the key, which the separate query
    // then confirms.
    EXPECT_EQ(key.queryValue("PL_RPMax", nullptr, nullptr), registry::FileNotFound);
    ASSERT_EQ(key.setValue("PL_RPMax", registry::RegSz, registry::szData("1")), registry::Success);
    QByteArray data;
    EXPECT_EQ(query(kConsole, "PL_RPMax", nullptr, &data), registry::Success);
    EXPECT_EQ(data, registry::szData("1"));
}

TEST_F(RegistryTest, ConcurrentWritersKeepEachOthersValues)
{
    constexpr int kCount = 40;
    QProcess first;
    QProcess second;
    // Both writers run at once on one file, with names that never clash: First0 to First39 and
    // Second0 to Second39. A writer that saved the file from an outdated reading would drop values
    // of the other, and one of the 80 lookups below would fail. REGISTRY_TEST_WRITER has to be
    // defined by the build as the path of the helper program.
    first.start(REGISTRY_TEST_WRITER, {"First", QString::number(kCount)});
    second.start(REGISTRY_TEST_WRITER, {"Second", QString::number(kCount)});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0);
    ASSERT_EQ(second.exitCode(), 0);

    for (const QString prefix : {"First", "Second"}) {
        for (int i = 0; i < kCount; ++i) {
            const QString name = prefix + QString::number(i);
            SCOPED_TRACE(name.toStdString());
            uint32_t type = 0;
            QByteArray data;
            ASSERT_EQ(query(kConsole, name, &type, &data), registry::Success);
            EXPECT_EQ(type, registry::RegSz);
            EXPECT_EQ(data, registry::szData(name.toLatin1()));
        }
    }
}

}  // namespace
