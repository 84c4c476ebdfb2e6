// The user's own settings under HKEY_CURRENT_USER\Software\MorvConsole.
#include "common/registry_settings.h"
#include "platform/registry/registry.h"
#include "support/site_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::EnvGuard;

namespace {

// Checks how a user's settings travel through the shared RegVars() variables to the registry key
// and back. save() fills the variables and calls SaveConsoleSetting, and GetRegistryValue leaves
// its answer in varRegValue. storeRaw() writes a type and bytes straight to the key, so that
// reading can be tried on data that saving would not produce. Each test works in a configuration
// folder of its own and resets the variables before and after.
const QString kKey = QStringLiteral("Software\\MorvConsole");

class RegistrySettingsTest : public testing::Test {
protected:
    QTemporaryDir config;
    // Built from config.path(), so config has to be declared first; being destroyed in reverse
    // order, the guard also ends before the folder is removed.
    EnvGuard xdg{"XDG_CONFIG_HOME", config.path()};

    void SetUp() override { ResetRegistryVariables(); }
    void TearDown() override { ResetRegistryVariables(); }

    static void save(const QString& name, const QString& value)
    {
        // Only the last part of the key: saving puts it under Software, which is why the tests
        // find the value under kKey.
        RegVars().strRegKey = QStringLiteral("MorvConsole");
        RegVars().strRegValueName = name;
        RegVars().strRegValue = value;
        SaveConsoleSetting();
    }

    static void storeRaw(const QString& name, uint32_t type, const QByteArray& data)
    {
        registry::Key key;
        ASSERT_EQ(registry::createKey(kKey, key), registry::Success);
        ASSERT_EQ(key.setValue(name, type, data), registry::Success);
    }

    // What a caller makes of the value: the number at the start of "0" followed by it.
    static double number() { return vb::Val(QStringLiteral("0") + RegVars().varRegValue.textOrEmpty()); }
};

}  // namespace

TEST_F(RegistrySettingsTest, SavingCreatesTheKeyAndStoresTextWithItsTerminator)
{
    save(QStringLiteral("PL_RPMax"), QStringLiteral("1"));

    registry::Key key;
    ASSERT_EQ(registry::openKey(kKey, key), registry::Success);
    uint32_t type = 0;
    QByteArray data;
    ASSERT_EQ(key.queryValue(QStringLiteral("PL_RPMax"), &type, &data), registry::Success);
    EXPECT_EQ(type, registry::RegSz);
    // The length is given because the constructor would otherwise stop at the zero byte and leave
    // the terminator out of the comparison.
    EXPECT_EQ(data, QByteArray("1\0", 2));
    EXPECT_EQ(RegVars().strRegValue, "1");  // the caller's variables keep their contents
}

TEST_F(RegistrySettingsTest, ReadingGivesTheTextAndAMissingValueGivesEmpty)
{
    save(QStringLiteral("PL_FntSz"), QStringLiteral("12"));

    GetRegistryValue(kKey, QStringLiteral("PL_FntSz"));
    EXPECT_EQ(RegVars().varRegValue, vb::Variant("12"));

    // The read before left "12" in varRegValue; a missing value must clear it, or the caller would
    // take one setting for another.
    GetRegistryValue(kKey, QStringLiteral("PL_RPMax"));
    EXPECT_TRUE(RegVars().varRegValue.isEmpty());
}

TEST_F(RegistrySettingsTest, AUserWithoutTheKeyReadsEmpty)
{
    GetRegistryValue(kKey, QStringLiteral("PL_RPMax"));
    EXPECT_TRUE(RegVars().varRegValue.isEmpty());
    EXPECT_EQ(number(), 0);
}

// The number and the Empty flag are checked apart because 0 does not tell the cases from each
// other: a lone terminator gives 0 with an empty text, no bytes at all give 0 with Empty.
struct StoredCase {
    const char* name;
    uint32_t type;
    QByteArray data;
    double number;       // what the caller reads
    bool empty;          // varRegValue left Empty
    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
};

class StoredValueTest : public RegistrySettingsTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValueTest, ValueReadsAsTheCallerExpects)
{
    storeRaw(QStringLiteral("PL_FntSz"), GetParam().type, GetParam().data);
    GetRegistryValue(kKey, QStringLiteral("PL_FntSz"));
    EXPECT_EQ(RegVars().varRegValue.isEmpty(), GetParam().empty);
    EXPECT_EQ(number(), GetParam().number);
}

// The caller's number comes from "0" plus the text: "12pt" gives "012pt" and so 12, "big" gives
// "0big" and so 0. Reading drops the last byte as the terminator, so "14" stored without one
// becomes "1".
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    testing::Values(StoredCase{"Twelve", registry::RegSz, QByteArray("12\0", 3), 12, false},
                    StoredCase{"TwelvePoints", registry::RegSz, QByteArray("12pt\0", 5), 12, false},
                    StoredCase{"EmptyText", registry::RegSz, QByteArray("\0", 1), 0, false},
                    StoredCase{"Letters", registry::RegSz, QByteArray("big\0", 4), 0, false},
                    StoredCase{"NoTerminatorLosesLastCharacter", registry::RegSz, QByteArray("14", 2), 1, false},
                    StoredCase{"ZeroBytes", registry::RegSz, QByteArray(), 0, true},
                    StoredCase{"Dword", registry::RegDword, registry::dwordData(1), 1, false},
                    StoredCase{"ExpandSzNotRead", registry::RegExpandSz, QByteArray("12\0", 3), 0, true}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// A dword keeps its numeric type in varRegValue and is not turned into text.
TEST_F(RegistrySettingsTest, ADwordReadsAsAnInteger)
{
    storeRaw(QStringLiteral("PL_RPMax"), registry::RegDword, registry::dwordData(1));
    GetRegistryValue(kKey, QStringLiteral("PL_RPMax"));
    EXPECT_EQ(RegVars().varRegValue.type(), vb::VarType::Long);
    EXPECT_EQ(RegVars().varRegValue.toLong(), 1);
}

TEST_F(RegistrySettingsTest, OnlyTextAndDwordAreStored)
{
    CreateRegistryKey(kKey, HKEY_CURRENT_USER);
    registry::Key key;
    ASSERT_EQ(registry::openKey(kKey, key), registry::Success);
    // The result is 0 although nothing is stored, so a caller cannot tell from it that the type
    // was passed over; the query below does.
    EXPECT_EQ(SetRegistryValue(key, QStringLiteral("Other"), 3, vb::Variant("x")), 0);
    uint32_t type = 0;
    QByteArray data;
    EXPECT_EQ(key.queryValue(QStringLiteral("Other"), &type, &data), registry::FileNotFound);
    // The text "7" is converted to a number on the way in, as the type asked for is a dword.
    EXPECT_EQ(SetRegistryValue(key, QStringLiteral("Count"), REG_DWORD, vb::Variant("7")), 0);
    vb::Variant read;
    EXPECT_EQ(QueryRegistryValue(key, QStringLiteral("Count"), read), 0);
    EXPECT_EQ(read.toLong(), 7);
}
