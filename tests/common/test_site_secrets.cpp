// Derived database keys kept in the per-user secrets file beside the password.
#include "common/site_secrets.h"
#include "support/site_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The mode bits, without Qt's bits for the user running the test.
QFileDevice::Permissions ownerGroupOther(QFileDevice::Permissions p)
{
    return p & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Gives each test a secrets file of its own, holding a password and an override code, for derived
// keys to be added to. The tests look at it from two sides: through site_secrets, and through
// lines() and keptLines(), which read the file itself.
class KeptKeysTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("site.secrets"));
    // The three members are each built from the one before, so their order matters.
    testsupport::EnvGuard secrets{"PELLORIN_SECRETS", file};

    void SetUp() override
    {
        // The file has to exist before a key is kept, as none is kept without it.
        ASSERT_TRUE(site_secrets::write(QStringLiteral("abcdef"), QStringLiteral("ABC1234")));
    }
    void TearDown() override { site_secrets::reload(); }

    static QByteArray bytes(int n, char fill) { return QByteArray(n, fill); }
    // Ten to the fifteenth has 16 digits, so each small i gives a different salt of exactly 16
    // bytes: salt(1) is "1000000000000001".
    static QByteArray salt(int i) { return QByteArray::number(1000000000000000LL + i).right(16); }

    QList<QByteArray> lines() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>{};
    }
    qsizetype keptLines() const
    {
        const QList<QByteArray> all = lines();
        return std::count_if(all.begin(), all.end(), [](const QByteArray& l) { return l.startsWith("derived_key."); });
    }
};

// A key is found only when both the salt and the 32 bytes for the derivation match; one of the two
// gives an empty answer.
TEST_F(KeptKeysTest, KeyIsFoundByItsSaltAndDerivationOnlyAndThePasswordStays)
{
    const QByteArray key = bytes(32, '\x11');
    site_secrets::keepDerivedKey(salt(1), bytes(32, 'i'), key);

    site_secrets::reload();  // as another process reads it
    EXPECT_EQ(site_secrets::findDerivedKey(salt(1), bytes(32, 'i')), key);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(1), bytes(32, 'j')), QByteArray()) << "another password";
    EXPECT_EQ(site_secrets::findDerivedKey(salt(2), bytes(32, 'i')), QByteArray()) << "another file";
    EXPECT_EQ(site_secrets::databasePassword(), QStringLiteral("abcdef"));
    EXPECT_EQ(site_secrets::overrideCode(), QStringLiteral("ABC1234"));
    // Keeping a key rewrites the file, so its heading, its private mode and the password must
    // survive, and no lock file may be left beside it.
    EXPECT_EQ(lines().first(), "# Pellorin site secrets: keep this file private (mode 0600).");
    EXPECT_EQ(ownerGroupOther(QFile::permissions(file)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
}

TEST_F(KeptKeysTest, FileKeepsTheLastKeysAndOneKeyPerFile)
{
    for (int i = 0; i < 40; ++i)
        site_secrets::keepDerivedKey(salt(i), bytes(32, 'i'), bytes(32, char(i)));
    // Of the 40 keys the last 32 stay, 8 to 39; looking up 7 and 8 tests both sides of that edge.
    EXPECT_EQ(keptLines(), 32);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(7), bytes(32, 'i')), QByteArray()) << "the oldest went";
    EXPECT_EQ(site_secrets::findDerivedKey(salt(8), bytes(32, 'i')), bytes(32, char(8)));

    // A salt has one key at a time, so this one replaces the key kept under 'i'. The count would
    // be 32 either way because of the limit; it is the empty answer for 'i' that shows the
    // replacement.
    site_secrets::keepDerivedKey(salt(20), bytes(32, 'j'), bytes(32, 'k'));  // the file's password changed
    EXPECT_EQ(keptLines(), 32);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(20), bytes(32, 'j')), bytes(32, 'k'));
    EXPECT_EQ(site_secrets::findDerivedKey(salt(20), bytes(32, 'i')), QByteArray());
    EXPECT_EQ(site_secrets::databasePassword(), QStringLiteral("abcdef"));
}

TEST_F(KeptKeysTest, TheKeysOfFilesThatAreGoneOrReplacedGoWithTheNextKey)
{
    // The salt is the first 16 bytes of the file, and 1008 bytes of filler bring it to 1024. Its
    // parameter hides the fixture's salt(), and since it returns a value it can use EXPECT but not
    // ASSERT.
    const auto writeDatabase = [&](const QString& name, const QByteArray& salt) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(salt + QByteArray(1008, 'p'));
        return f.fileName();
    };
    const QString rivedor = writeDatabase(QStringLiteral("rivedor.mdb"), salt(1));
    const QString secplg = writeDatabase(QStringLiteral("gSecplg.mdb"), salt(2));
    // The last argument ties the key to its file, so that a later call can see whether that file
    // is still there and still begins with this salt.
    site_secrets::keepDerivedKey(salt(1), bytes(32, 'i'), bytes(32, '\x11'), rivedor);
    site_secrets::keepDerivedKey(salt(2), bytes(32, 'i'), bytes(32, '\x22'), secplg);
    EXPECT_EQ(keptLines(), 2);

    // Compacted ten times: each copy is made under a name of its own with a salt of its own, its key
    // kept, and then renamed over the file; the file keeps its last copy's key and the one that copy
    // replaced, which goes with the next key kept.
    for (int i = 3; i < 13; ++i) {
        const QString copy = writeDatabase(QStringLiteral("rivedor-compact-%1.mdb").arg(i), salt(i));
        site_secrets::keepDerivedKey(salt(i), bytes(32, 'i'), bytes(32, char(i)), copy);
        // QFile::rename does not overwrite, so the old file has to go first.
        QFile::remove(rivedor);
        ASSERT_TRUE(QFile::rename(copy, rivedor));
    }
    // The three are salt(2) for gSecplg.mdb, salt(12), which rivedor.mdb holds now, and salt(11),
    // which it held when the last key was kept.
    EXPECT_EQ(keptLines(), 3);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(12), bytes(32, 'i')), bytes(32, char(12)));
    EXPECT_EQ(site_secrets::findDerivedKey(salt(10), bytes(32, 'i')), QByteArray());
    EXPECT_EQ(site_secrets::findDerivedKey(salt(1), bytes(32, 'i')), QByteArray());

    // A file removed takes its key with it at the next key kept; a key kept without its file stays.
    QFile::remove(secplg);
    // Keeping this key drops salt(2), whose file is gone, and salt(11), whose file now holds
    // salt(12). That leaves salt(12) and this one, which names no file.
    site_secrets::keepDerivedKey(salt(40), bytes(32, 'i'), bytes(32, '\x40'));
    EXPECT_EQ(keptLines(), 2);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(2), bytes(32, 'i')), QByteArray());
    EXPECT_EQ(site_secrets::findDerivedKey(salt(11), bytes(32, 'i')), QByteArray());
    EXPECT_EQ(site_secrets::findDerivedKey(salt(40), bytes(32, 'i')), bytes(32, '\x40'));
    EXPECT_EQ(site_secrets::findDerivedKey(salt(12), bytes(32, 'i')), bytes(32, char(12)));
    EXPECT_EQ(site_secrets::databasePassword(), QStringLiteral("abcdef"));
}

TEST_F(KeptKeysTest, AKeyKeptUnderATemporaryNameNamesTheFileItWasRenamedTo)
{
    // The site set-up writes gConfig.mdb under a name of its own and renames it into place.
    const QString temporary = dir.filePath(QStringLiteral("gConfig-qwertyui.mdb"));
    const QString config = dir.filePath(QStringLiteral("gConfig.mdb"));
    {
        QFile f(temporary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(salt(1) + QByteArray(1008, 'p'));
    }
    site_secrets::keepDerivedKey(salt(1), bytes(32, 'i'), bytes(32, '\x11'), temporary);
    ASSERT_TRUE(QFile::rename(temporary, config));

    // This call is what updates the first key: its temporary name is gone, but gConfig.mdb beside
    // it begins with the same salt.
    site_secrets::keepDerivedKey(salt(2), bytes(32, 'i'), bytes(32, '\x22'));
    const QByteArray all = lines().join('\n');
    // File names stand in the secrets file as the hex of their UTF-8 bytes, so they are searched
    // for in that form.
    EXPECT_FALSE(all.contains(temporary.toUtf8().toHex())) << "no key names a file that is gone";
    EXPECT_TRUE(all.contains(config.toUtf8().toHex()));
    EXPECT_EQ(keptLines(), 2);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(1), bytes(32, 'i')), bytes(32, '\x11'));

    // Named so, it goes once its file holds another salt, as the other keys do.
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(salt(3) + QByteArray(1008, 'p'));
    }
    // gConfig.mdb now begins with salt(3), so the key for salt(1) goes; those for salt(2) and
    // salt(4) are the two left.
    site_secrets::keepDerivedKey(salt(4), bytes(32, 'i'), bytes(32, '\x44'));
    EXPECT_EQ(keptLines(), 2);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(1), bytes(32, 'i')), QByteArray());
}

// The change swaps digits in the kept key without altering the line's length, so the line still
// looks well formed and only a check of its contents can turn it down.
TEST_F(KeptKeysTest, DamagedLineIsNeverTakenAndGoesWithTheNextKey)
{
    site_secrets::keepDerivedKey(salt(1), bytes(32, 'i'), bytes(32, '\x11'));
    QList<QByteArray> all = lines();
    for (QByteArray& line : all)
        if (line.startsWith("derived_key."))
            line.replace("1111", "1112");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(all.join('\n'));
    // Closed here so that the bytes are on disk before reload has them read again.
    f.close();

    site_secrets::reload();
    EXPECT_EQ(site_secrets::findDerivedKey(salt(1), bytes(32, 'i')), QByteArray());
    site_secrets::keepDerivedKey(salt(2), bytes(32, 'i'), bytes(32, '\x22'));
    EXPECT_EQ(keptLines(), 1);
    EXPECT_EQ(site_secrets::findDerivedKey(salt(2), bytes(32, 'i')), bytes(32, '\x22'));
}

TEST_F(KeptKeysTest, NoSecretsFileGetsNone)
{
    testsupport::EnvGuard elsewhere("PELLORIN_SECRETS", dir.filePath(QStringLiteral("none.secrets")));
    // SetUp has already used the other file; without this the password read from it could still be
    // in memory.
    site_secrets::reload();
    site_secrets::keepDerivedKey(salt(1), bytes(32, 'i'), bytes(32, '\x11'));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.secrets"))));
    // The key is not held in memory either: with no secrets file, keeping it has no effect at all.
    EXPECT_EQ(site_secrets::findDerivedKey(salt(1), bytes(32, 'i')), QByteArray());
}

}  // namespace
