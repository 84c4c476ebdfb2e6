/*
 * Writes values into the site's databases, runs the load of the security settings, and checks what
 * arrives in the application settings, on the administration, defaults, output and report windows,
 * and in the boxes and log lines of a failed load. The usual path is setSecurity or setKey, then
 * load(), then the checks; a change in the database shows nowhere until the next load. Settings
 * and windows outlive a single load within a test, so many tests load twice to see that the second
 * run takes back what the first one set.
 */
#include "startup_fixture.h"

#include "admin/frmAdmin.h"
#include "admin/frmDefaults.h"
#include "common/retry_state.h"
#include "data/frame.h"
#include "data/settings_store.h"
#include "common/registry_settings.h"
#include "output/frmOutput.h"
#include "output/frmReports.h"
#include "platform/vb/variant.h"

#include <QFile>
#include <gmock/gmock.h>
#include <utility>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The on/off columns of gSecurity that allFlagsOff clears. AutoInc is among them although it has
// no check box: it selects an option button and has its own test.
const char* const kFlagColumns[] = {"DispInfo", "RegAdd",  "RegEdit", "RegDel",   "Lookup",   "ROPrint",
                                    "WebLinks", "AddNotes", "MaxScreen", "ConAssoc", "XLinks", "CatBK",
                                    "CatTrans", "PPreview", "ModRate", "RepCreate", "AutoInc", "SysClose"};

}  // namespace

class SettingsLoadTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The base class does not make a site, and the database helpers and handOver need one.
        makeSite();
    }

    // As the start-up does it: the data folder first, then the settings.
    void load()
    {
        // The host context has to be in place before the two loads that follow it.
        handOver();
        LoadDataPath();
        LoadSecuritySettings();
    }

    void allFlagsOff()
    {
        // Writes to the database alone; the settings keep their old values until load() runs.
        for (const char* column : kFlagColumns)
            setSecurity(QString::fromLatin1(column), QStringLiteral("0"));
    }

    // Builds the window if it does not exist yet, so a test that cares whether the load built it
    // must look before calling this.
    frmAdmin& admin() { return forms::get<frmAdmin>(); }
    frmDefaults& defaults() { return forms::get<frmDefaults>(); }
};

TEST_F(SettingsLoadTest, EachFlagTicksItsBoxOnTheAdministrationScreen)
{
    // Ties a database column to its setting and its check box by member pointers, so that one loop
    // can check all three.
    struct Case {
        const char* column;
        uint8_t Settings::*variable;
        forms::CheckBox frmAdmin::*box;
    };
    const Case cases[] = {
        {"WebLinks", &Settings::bytWebLinks, &frmAdmin::Check1},   {"DispInfo", &Settings::bytDispInfo, &frmAdmin::Check2},
        {"ROPrint", &Settings::bytROPrint, &frmAdmin::Check3},     {"MaxScreen", &Settings::bytMaxScreen, &frmAdmin::Check4},
        {"Lookup", &Settings::bytLookup, &frmAdmin::Check5},       {"RegDel", &Settings::bytRegDel, &frmAdmin::Check6},
        {"RegAdd", &Settings::bytRegAdd, &frmAdmin::Check7},       {"RegEdit", &Settings::bytRegEdit, &frmAdmin::Check8},
        {"AddNotes", &Settings::bytAddNotes, &frmAdmin::Check9},   {"SysClose", &Settings::bytSysClose, &frmAdmin::Check10},
        {"PPreview", &Settings::bytPPreview, &frmAdmin::Check11},  {"XLinks", &Settings::bytXLinks, &frmAdmin::Check12},
        {"CatBK", &Settings::bytCatBK, &frmAdmin::Check13},        {"ConAssoc", &Settings::bytConAssoc, &frmAdmin::Check14},
        {"CatTrans", &Settings::bytCatTrans, &frmAdmin::Check15},  {"ModRate", &Settings::bytModRate, &frmAdmin::Check16},
        {"RepCreate", &Settings::bytRepCreate, &frmAdmin::Check17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Starts each round from all flags off, so the single 1 written next is the one flag that
        // can be on.
        allFlagsOff();
        setSecurity(QString::fromLatin1(c.column), QStringLiteral("1"));
        load();
        EXPECT_EQ(AppSettings().*c.variable, 1);
        // Looks at all the boxes and not just the one expected, which catches two columns wired
        // the wrong way round: with RegDel at 1, Check6 is ticked and the other sixteen are not.
        for (const Case& other : cases) {
            EXPECT_EQ((admin().*other.box).value(), other.box == c.box ? forms::vbChecked : forms::vbUnchecked)
                << other.column;
            if (other.variable != c.variable) {
                EXPECT_EQ(AppSettings().*other.variable, 0) << other.column;
            }
        }
    }
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, FlagIsOnOnlyForTheNumberOne)
{
    struct Case {
        const char* text;
        bool on;
    };
    // The text is read as a number and compared with 1, so "1.0" and " 1" are on, and "1.5" is not
    // cut down to 1. Text that is no number, or empty, means off and raises no box.
    const Case cases[] = {{"1", true}, {"1.0", true}, {" 1", true}, {"0", false}, {"2", false},
                          {"1.5", false}, {"yes", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setSecurity(QStringLiteral("RegAdd"), QString::fromLatin1(c.text));
        load();
        EXPECT_EQ(AppSettings().bytRegAdd, c.on ? 1 : 0);
        EXPECT_EQ(admin().Check7.value(), c.on ? forms::vbChecked : forms::vbUnchecked);
    }
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, CodeNumberingSelectsItsOptionAndEnablesTheNextCode)
{
    setSecurity(QStringLiteral("NextNum"), QStringLiteral(" 1234 "));
    setSecurity(QStringLiteral("AutoInc"), QStringLiteral("1"));
    load();
    EXPECT_TRUE(admin().Option2.value());
    EXPECT_FALSE(admin().Option1.value());
    EXPECT_TRUE(admin().Text5.enabled());
    EXPECT_EQ(admin().Text5.text(), QStringLiteral("1234"));
    EXPECT_EQ(AppSettings().bytAutoInc, 1);

    // The second load has to undo the first: the other option is selected, the code box is
    // disabled, and a Null number empties it.
    setSecurity(QStringLiteral("AutoInc"), QStringLiteral("0"));
    setSecurityNull(QStringLiteral("NextNum"));
    load();
    EXPECT_TRUE(admin().Option1.value());
    EXPECT_FALSE(admin().Text5.enabled());
    EXPECT_EQ(admin().Text5.text(), QString());
    EXPECT_EQ(AppSettings().bytAutoInc, 0);
}

TEST_F(SettingsLoadTest, SystemCloseKeepsItsNumberButOnlyOneTicksTheBox)
{
    // The setting holds the 2 itself, whereas RegAdd turns a 2 into 0. The box still needs exactly
    // 1.
    setSecurity(QStringLiteral("SysClose"), QStringLiteral("2"));
    load();
    EXPECT_EQ(AppSettings().bytSysClose, 2);
    EXPECT_EQ(admin().Check10.value(), forms::vbUnchecked);
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, DisplayValuesAndTheirBlanks)
{
    struct Case {
        const char* column;
        const char* stored;  // nullptr: Null
        QString Settings::*variable;
        const char* expected;
    };
    // The rows build on one another, because the settings are not reset between them: the three
    // NoteFont rows that expect "10.5" see the value left by the row that stored it. Blanks differ
    // by column: StCat keeps the spaces of a real value, StCountry is trimmed, and " 10" in
    // OutFont stays as stored. "12pt" gives the number it begins with.
    const Case cases[] = {
        {"StCat", nullptr, &Settings::strStCat, " ALL CATEGORIES"},
        {"StCat", "   ", &Settings::strStCat, " ALL CATEGORIES"},
        {"StCat", "  SUPPLIERS", &Settings::strStCat, "  SUPPLIERS"},
        {"StCountry", " CANADA ", &Settings::strStCountry, "CANADA"},
        {"StCountry", nullptr, &Settings::strStCountry, ""},
        {"NoteFont", "12pt", &Settings::strNoteFont, "12"},
        {"NoteFont", "10.5", &Settings::strNoteFont, "10.5"},
        {"NoteFont", "0", &Settings::strNoteFont, "10.5"},  // out of range: keeps what it held
        {"NoteFont", "256", &Settings::strNoteFont, "10.5"},
        {"NoteFont", nullptr, &Settings::strNoteFont, "10.5"},
        {"OutBG", "", &Settings::strOutBG, "16777215"},
        {"OutBG", "255", &Settings::strOutBG, "255"},
        {"RepBG", nullptr, &Settings::strRepBG, "16777215"},
        {"OutFont", "", &Settings::strOutFont, "8"},
        {"OutFont", " 10", &Settings::strOutFont, " 10"},
        {"OutCellWidth", "", &Settings::strOutCellWidth, "2500"},
        {"OutCellWidth", "1800", &Settings::strOutCellWidth, "1800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " = " << (c.stored ? c.stored : "Null"));
        // Null and empty text are stored differently and need different helpers, so nullptr in the
        // table selects the Null one.
        if (c.stored)
            setSecurity(QString::fromLatin1(c.column), QString::fromLatin1(c.stored));
        else
            setSecurityNull(QString::fromLatin1(c.column));
        load();
        EXPECT_EQ(AppSettings().*c.variable, QString::fromLatin1(c.expected));
    }
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, ColoursGoToTheDefaultsSwatchesAndTheFontToTheReportGrid)
{
    // Colours are stored as decimal numbers with red in the lowest byte: 255 is red, 65280 green,
    // 16711680 blue, and 12632256 is 192 in all three parts. Blank has no common meaning: CallBG
    // falls to 0, black, and OutBG to white.
    setSecurity(QStringLiteral("CallBG"), QString());
    setSecurity(QStringLiteral("CallFG"), QStringLiteral("65280"));
    setSecurity(QStringLiteral("OutBG"), QString());
    setSecurity(QStringLiteral("OutFG"), QStringLiteral("255"));
    setSecurity(QStringLiteral("OutBG2"), QStringLiteral("16711680"));
    setSecurity(QStringLiteral("OutFG2"), QStringLiteral("255"));
    setSecurity(QStringLiteral("RepBG"), QStringLiteral("12632256"));
    setSecurity(QStringLiteral("WMark"), QStringLiteral("1"));
    setSecurity(QStringLiteral("OutFont"), QString());

    load();

    EXPECT_EQ(AppSettings().lngCallBG, 0);
    EXPECT_EQ(defaults().Picture3.backColor(), forms::vbBlack);
    EXPECT_EQ(AppSettings().lngCallFG, 65280);
    EXPECT_EQ(defaults().Picture4.backColor(), forms::vbGreen);
    EXPECT_EQ(defaults().Picture5.backColor(), forms::vbWhite);
    EXPECT_EQ(defaults().Picture6.backColor(), forms::vbRed);
    EXPECT_EQ(defaults().Picture7.backColor(), forms::vbBlue);
    EXPECT_EQ(defaults().Picture8.backColor(), forms::vbRed);
    EXPECT_EQ(defaults().Picture9.backColor(), forms::RGB(192, 192, 192));
    EXPECT_EQ(AppSettings().intWMark, 1);
    EXPECT_EQ(defaults().Check1.value(), forms::vbChecked);
    EXPECT_DOUBLE_EQ(forms::get<frmOutput>().MFG1.fontSize(), 8);
    // Filling the window must not show it, so these checks come after forms::get has built it.
    EXPECT_FALSE(defaults().visible()) << "filled hidden";
    EXPECT_FALSE(forms::get<frmOutput>().visible());

    // A stored size now replaces the 8 that the blank gave, and the cleared WMark has to take the
    // tick away again.
    setSecurity(QStringLiteral("OutFont"), QStringLiteral("11"));
    setSecurity(QStringLiteral("WMark"), QStringLiteral("0"));
    load();
    EXPECT_DOUBLE_EQ(forms::get<frmOutput>().MFG1.fontSize(), 11);
    EXPECT_EQ(defaults().Check1.value(), forms::vbUnchecked);
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, UserNotesFontSizeComesFromTheRegistryAlone)
{
    setSecurity(QStringLiteral("NoteFont"), QStringLiteral("12"));
    load();
    // The NoteFont column fills strNoteFont; the numeric size stays 0 as long as the registry
    // holds no value.
    EXPECT_EQ(AppSettings().intNoteFontSize, 0);
    EXPECT_EQ(AppSettings().strNoteFont, QStringLiteral("12"));

    // SaveConsoleSetting takes its key, name and value from these shared variables, so they are
    // filled before the call.
    RegVars().strRegKey = QStringLiteral("MorvConsole");
    RegVars().strRegValueName = QStringLiteral("PL_FntSz");
    RegVars().strRegValue = QStringLiteral("14");
    SaveConsoleSetting();
    load();
    EXPECT_EQ(AppSettings().intNoteFontSize, 14);
}

TEST_F(SettingsLoadTest, ValuesThatCannotBeReadFailTheLoadWithOneBoxAndOneLogLine)
{
    struct Case {
        const char* column;
        const char* stored;  // nullptr: Null
    };
    // The causes differ: a Null flag, a number above the 255 that a byte can hold, two texts that
    // are no number, and a negative colour. A Null flag fails here, while an empty RegAdd in the
    // test above is simply off.
    const Case cases[] = {
        {"RegEdit", nullptr}, {"SysClose", "300"}, {"CallBG", "red"}, {"OutFont", "big"}, {"OutFG", "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " = " << (c.stored ? c.stored : "Null"));
        // A new site per row, since the bad value of the row before would otherwise fail this load
        // too.
        makeSite();
        boxes.clear();
        // A new recording host starts with an empty log; without it the lines of earlier rows
        // would be counted again.
        host.reset();
        host = std::make_unique<testsupport::RecordingHost>();
        if (c.stored)
            setSecurity(QString::fromLatin1(c.column), QString::fromLatin1(c.stored));
        else
            setSecurityNull(QString::fromLatin1(c.column));
        load();
        // Stops here when no box was shown, because asked(0) below needs one.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL321 : Retrieval Failure"));
        // Checks the beginning of the text, as the part in brackets depends on the cause.
        EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Cannot retrieve security information.\r\n(")));
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_THAT(host->logLines(), ElementsAre("ERROR: PL321 : Retrieval Failure (Pellorin)"));
    }
}

TEST_F(SettingsLoadTest, EmptySecurityTableFailsEveryAttemptAndChangesNothingFurther)
{
    testsupport::TempSite::exec(site().securityFile(), QStringLiteral("DELETE * FROM gSecurity"));
    // The steps of load() are written out so that the retry count can be set, and the data path
    // noted, before the settings are loaded.
    handOver();
    LoadRetryCount();
    LoadDataPath();
    // Set after LoadRetryCount, which would otherwise replace it.
    Retry().intRetryCount = 3;
    const QString dataPath = Retry().strDataPath;

    LoadSecuritySettings();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, QStringLiteral("PL321 : Retrieval Failure"));
    // One box stands for all the attempts, although the retry count is 3. An empty table is
    // reported as a division by zero.
    EXPECT_EQ(boxes.asked(0).text,
              QStringLiteral("Cannot retrieve security information.\r\n(Pellorin: 11: Division by zero)"));
    EXPECT_THAT(host->logLines(), ElementsAre("ERROR: PL321 : Retrieval Failure (Pellorin)"));
    EXPECT_EQ(Retry().intAttempts, 0) << "the operation's own count ends with it";
    EXPECT_EQ(Retry().strDataPath, dataPath);
    // Tells a load that stopped early from one that found no row: a missing PRINTBGCOL row would
    // have given "#EBEBEB".
    EXPECT_EQ(AppSettings().strPrintBgColor, QString()) << "the keys are not reached";
    // Asks whether the form exists without building it, which forms::get would do.
    EXPECT_FALSE(forms::isLoaded<frmReports>()) << "the report header is not loaded after a failure";
}

TEST_F(SettingsLoadTest, FoldersComeFromGConfigInUpperCase)
{
    load();
    // The box shows the upper-case path, while strDataPath holds the folder as it is really
    // spelled. File names on Linux are case-sensitive, so the upper-case text could not be used to
    // open the files.
    EXPECT_EQ(admin().Text6.text(), vb::UCase(site().dataDir()));
    EXPECT_EQ(Retry().strDataPath, site().dataDir()) << "the existing folder whose names fold equal";
    EXPECT_EQ(admin().Text2.text(), vb::UCase(site().backupDir()));
    EXPECT_EQ(admin().Text6.toolTipText(), QStringLiteral("The path of the active database."));
    EXPECT_FALSE(admin().Text6.locked());
    EXPECT_TRUE(admin().Command1.enabled());
    EXPECT_THAT(shownBoxes(), IsEmpty()) << "an upper-case folder still finds its files";
}

TEST_F(SettingsLoadTest, ProgramFolderStandsForNoneAndApp)
{
    // the data files in the program folder, so that "$APP" finds them
    for (const char* name : {"rivedor.mdb", "gSecplg.mdb"})
        ASSERT_TRUE(QFile::copy(site().dataDir() + QLatin1Char('/') + QLatin1String(name),
                                site().programDir() + QLatin1Char('/') + QLatin1String(name)));
    const QString program = site().programDir();
    // Both spellings have to come out as $APP: one with a slash at the end, one with spaces around
    // it and mixed case.
    testsupport::TempSite::exec(site().configFile(), QStringLiteral("UPDATE gConfig SET DozudiPath = ?, DozudiBackup = ?"),
                                {QStringLiteral("$app/"), QStringLiteral(" $App ")});
    handOver();
    // Set by hand in place of LoadDataPath, so the change to the program folder below must come
    // from LoadSecuritySettings itself.
    Retry().strDataPath = site().dataDir();
    LoadSecuritySettings();
    EXPECT_EQ(admin().Text6.text(), QStringLiteral("$APP"));
    EXPECT_EQ(Retry().strDataPath, program) << "the program folder as reported, case kept";
    EXPECT_EQ(admin().Text6.toolTipText(), QStringLiteral("The path of the active database. $APP = ") + program);
    EXPECT_EQ(admin().Text2.text(), QStringLiteral("$APP"));
    EXPECT_EQ(admin().Text2.toolTipText(),
              QStringLiteral("The path where the backup database will be saved. $APP = ") + program);
    EXPECT_THAT(shownBoxes(), IsEmpty());

    // The word "none" and a Null both stand for the program folder. Here the box shows the path in
    // upper case, where $APP stayed as a word.
    testsupport::TempSite::exec(site().configFile(), QStringLiteral("UPDATE gConfig SET DozudiPath = ?, DozudiBackup = ?"),
                                {QStringLiteral("none"), vb::Variant::null()});
    // Unloaded so that what the window shows next comes from the second load and is not left over
    // from the first.
    forms::holder<frmAdmin>().unload();
    handOver();
    LoadSecuritySettings();
    EXPECT_EQ(admin().Text6.text(), vb::UCase(program));
    EXPECT_EQ(Retry().strDataPath, program);
    EXPECT_EQ(admin().Text2.text(), vb::UCase(program));
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, SiteOverrideLocksTheFolderBoxesAndLeavesGConfigAlone)
{
    // Takes effect through handOver, which load() calls, and so has to be set before it.
    overridePath = site().dataDir();
    // With the file gone, a load that still went to gConfig could not read it; the missing boxes
    // at the end show that it did not try.
    ASSERT_TRUE(QFile::remove(site().configFile()));

    load();

    EXPECT_EQ(Retry().strDataPath, site().dataDir());
    // The override is shown as given, not in upper case as a folder from gConfig is.
    EXPECT_EQ(admin().Text6.text(), site().dataDir());
    EXPECT_EQ(admin().Text2.text(), site().dataDir());
    // The folders are fixed by the host in this case, so the text boxes are locked and the two
    // buttons beside them disabled.
    EXPECT_TRUE(admin().Text6.locked());
    EXPECT_TRUE(admin().Text2.locked());
    EXPECT_FALSE(admin().Command1.enabled());
    EXPECT_FALSE(admin().Command6.enabled());
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

namespace {

struct TextKey {
    const char* key;
    QString Settings::*variable;
    // What the setting holds after a load when the Keys table has no row for the key.
    const char* missing;
};
const TextKey kTextKeys[] = {
    {"PRINTBGCOL", &Settings::strPrintBgColor, "#EBEBEB"},
    {"DEFMAPPV", &Settings::strDefMapPV, ""},
    {"MAPSS", &Settings::strMapSS, ""},
};

struct OnOffKey {
    const char* key;
    bool Settings::*variable;
    bool missing;  // what a missing row gives
    bool onForTwo;  // what a stored "2" gives: a switch is on for any number but 0, a flag only for 1
};
// The two ALLOW keys are on when their row is missing, the others off. The last two rows are
// flags: a stored 2 leaves them off, whereas it switches the others on.
const OnOffKey kOnOffKeys[] = {
    {"USEMAPS", &Settings::blnUseMaps, false, true},
    {"DISABLML", &Settings::blnDisableMail, false, true},
    {"DISABLEMLSUPP", &Settings::blnDisableMailSupp, false, true},
    {"DISABLEMLACCT", &Settings::blnDisableMailAcct, false, true},
    {"DISABLEMLFREE", &Settings::blnDisableMailFree, false, true},
    {"ALLOWREGML", &Settings::blnAllowRegMail, true, true},
    {"ALLOWROML", &Settings::blnAllowROMail, true, true},
    {"MLDEFACCOUNT", &Settings::blnMailDefAccount, false, true},
    {"MLDEFFREE", &Settings::blnMailDefFree, false, true},
    {"MLDEFHTML", &Settings::blnMailDefHtml, false, true},
    {"MLDEFATTACH", &Settings::blnMailDefAttach, false, true},
    {"USECONSTRAINTS", &Settings::blnUseConstraints, false, false},
    {"BCONF", &Settings::blnBypassConfirm, false, false},
};

}  // namespace

TEST_F(SettingsLoadTest, EveryKeyHasItsValueForAMissingRow)
{
    // every variable starts from the opposite, so a row that is not applied shows
    Settings& st = AppSettings();
    for (const TextKey& k : kTextKeys) {
        removeKey(QString::fromLatin1(k.key));
        // Text that no key gives as its default, so a setting the load skipped is recognised.
        st.*k.variable = QStringLiteral("left over");
    }
    for (const OnOffKey& k : kOnOffKeys) {
        removeKey(QString::fromLatin1(k.key));
        st.*k.variable = !k.missing;
    }
    // BCONF also drives this box. It is ticked beforehand so that the load has to clear it.
    admin().Check18.setValue(forms::vbChecked);

    load();

    for (const TextKey& k : kTextKeys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(st.*k.variable, QString::fromLatin1(k.missing));
    }
    for (const OnOffKey& k : kOnOffKeys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(st.*k.variable, k.missing);
    }
    EXPECT_EQ(admin().Check18.value(), forms::vbUnchecked);
    EXPECT_TRUE(main().cmdMail.enabled()) << "no DISABLML row leaves the e-mail button to the level";
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, SwitchesAreOnForAnyNumberButZeroFlagsOnlyForOne)
{
    // The number 2 is what separates the two kinds: USEMAPS comes out true, BCONF false. With 1
    // they would behave alike.
    for (const OnOffKey& k : kOnOffKeys)
        setKey(QString::fromLatin1(k.key), QStringLiteral("2"));
    load();
    for (const OnOffKey& k : kOnOffKeys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(AppSettings().*k.variable, k.onForTwo);
    }
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, KeysReadTheirStoredValues)
{
    const Settings& st = AppSettings();

    // The stored spaces are removed, as the check for "#FFFFCC" shows.
    setKey(QStringLiteral("PRINTBGCOL"), QStringLiteral(" #FFFFCC "));
    setKey(QStringLiteral("DEFMAPPV"), QStringLiteral("https://maps.example/"));
    setKey(QStringLiteral("MAPSS"), QStringLiteral("?q=#ADDR#"));
    // The word True is accepted as well as a number.
    setKey(QStringLiteral("USEMAPS"), QStringLiteral("True"));
    setKey(QStringLiteral("BCONF"), QStringLiteral("1"));
    setKey(QStringLiteral("MLDEFHTML"), QStringLiteral("2"));
    setKey(QStringLiteral("USECONSTRAINTS"), QStringLiteral("1"));
    load();
    EXPECT_EQ(st.strPrintBgColor, QStringLiteral("#FFFFCC"));
    EXPECT_EQ(st.strDefMapPV, QStringLiteral("https://maps.example/"));
    EXPECT_EQ(st.strMapSS, QStringLiteral("?q=#ADDR#"));
    EXPECT_TRUE(st.blnUseMaps);
    EXPECT_TRUE(st.blnBypassConfirm);
    EXPECT_EQ(admin().Check18.value(), forms::vbChecked);
    EXPECT_TRUE(st.blnMailDefHtml);
    EXPECT_TRUE(st.blnUseConstraints);

    setKey(QStringLiteral("BCONF"), QStringLiteral("0"));
    load();
    EXPECT_FALSE(st.blnBypassConfirm);
    EXPECT_EQ(admin().Check18.value(), forms::vbUnchecked);
    EXPECT_THAT(shownBoxes(), IsEmpty());

    // Unlike the flag columns of gSecurity, where an empty or unreadable text means off, a key
    // with such a value fails the whole load.
    for (const char* bad : {"", "maybe"}) {
        SCOPED_TRACE(bad);
        boxes.clear();
        setKey(QStringLiteral("BCONF"), QString::fromLatin1(bad));
        load();
        EXPECT_THAT(boxTitles(), ElementsAre("PL321 : Retrieval Failure"));
    }
    // BCONF is made readable again, so the failure that follows can come from USEMAPS alone.
    setKey(QStringLiteral("BCONF"), QStringLiteral("0"));
    boxes.clear();
    setKey(QStringLiteral("USEMAPS"), QStringLiteral("maybe"));
    load();
    EXPECT_THAT(boxTitles(), ElementsAre("PL321 : Retrieval Failure"));
}

// A key's row is found as a lookup by its name finds it: names equal but for case match, and of two
// rows for one name the first stored counts.
TEST_F(SettingsLoadTest, AKeyIsItsFirstRowWhoseNameIsEqualButForCase)
{
    // The rows the site came with would be first in the table, so they are removed before the new
    // ones go in.
    removeKey(QStringLiteral("PRINTBGCOL"));
    removeKey(QStringLiteral("MAPSS"));
    // Inserted directly because setKey would delete rows of the same name, and the order of
    // insertion matters here. For PRINTBGCOL the first of two rows counts, giving "#111111".
    // "MAPSS " with its trailing space is a different name, so the later "mapss" row supplies the
    // value.
    for (const auto& [key, value] : {std::pair{"printBgCol", "#111111"}, std::pair{"PRINTBGCOL", "#222222"},
                                     std::pair{"MAPSS ", "?TRAILING"}, std::pair{"mapss", "?q="}})
        testsupport::TempSite::exec(site().contactFile(), QStringLiteral("INSERT INTO Keys (Key, Val) VALUES (?, ?)"),
                                    {QString::fromLatin1(key), QString::fromLatin1(value)});
    load();
    EXPECT_EQ(AppSettings().strPrintBgColor, QStringLiteral("#111111"));
    EXPECT_EQ(AppSettings().strMapSS, QStringLiteral("?q="));
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, MailButtonAndNotesBoxFollowTheLevel)
{
    struct Case {
        const char* level;
        const char* disableMail;  // nullptr: no row
        const char* allowRegular;  // nullptr: no row
        const char* allowReadOnly;  // nullptr: no row
        uint8_t addNotes;
        bool mail;
        bool notesLocked;
    };
    // DISABLML takes the button away even from level 2. Beyond that, level 1 looks at ALLOWREGML
    // and level 0 at ALLOWROML, and a missing row allows mail; the row {"1", "0", "1", "0"} keeps
    // mail because the read-only key does not concern level 1. A text that is no level gets no
    // mail. Notes are open for level 2, follow AddNotes for level 1 and are locked for the rest.
    const Case cases[] = {
        {"2", nullptr, nullptr, nullptr, 0, true, false},
        {"2", "0", "0", "0", 0, true, false},
        {"2", "1", nullptr, nullptr, 0, false, false},
        {"1", nullptr, nullptr, nullptr, 0, true, true},
        {"1", nullptr, nullptr, "0", 0, true, true},
        {"1", "0", "1", "0", 0, true, true},
        {"1", nullptr, "0", nullptr, 1, false, false},
        {"1", "1", "1", "1", 1, false, false},
        {"0", nullptr, nullptr, nullptr, 1, true, true},
        {"0", nullptr, "0", nullptr, 0, true, true},
        {"0", "0", "1", "1", 0, true, true},
        {"0", "0", nullptr, "0", 0, false, true},
        {"3", nullptr, nullptr, nullptr, 1, false, true},
        {"02", nullptr, nullptr, nullptr, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level '" << c.level << "' DISABLML " << (c.disableMail ? c.disableMail : "-")
                                        << " ALLOWREGML " << (c.allowRegular ? c.allowRegular : "-") << " ALLOWROML "
                                        << (c.allowReadOnly ? c.allowReadOnly : "-"));
        makeSite();
        setSecurity(QStringLiteral("AddNotes"), QString::number(c.addNotes));
        const std::pair<const char*, const char*> keys[] = {
            {"DISABLML", c.disableMail}, {"ALLOWREGML", c.allowRegular}, {"ALLOWROML", c.allowReadOnly}};
        for (const auto& [key, value] : keys) {
            // A missing row is a case of its own here, so nullptr deletes the row instead of
            // storing an empty text, which would fail the load.
            if (value)
                setKey(QString::fromLatin1(key), QString::fromLatin1(value));
            else
                removeKey(QString::fromLatin1(key));
        }
        // The windows go before the load, so no enabled or locked state from the row before can be
        // mistaken for this one's result.
        forms::discardAllForms();
        accessLevel = QString::fromLatin1(c.level);
        load();
        EXPECT_EQ(main().cmdMail.enabled(), c.mail);
        EXPECT_EQ(main().Text1.locked(), c.notesLocked);
        EXPECT_FALSE(main().Command17.enabled()) << "a load of the rights changes no notes: nothing to save";
    }
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

TEST_F(SettingsLoadTest, ReportHeaderIsLoadedLast)
{
    struct Case {
        const char* header;
        const char* image;
        bool own;
        const char* path;
    };
    // Just the number 1 selects the own header; 2 counts as off. The image path is trimmed and put
    // in upper case either way, so "x" shows as "X" even while its buttons are disabled.
    const Case cases[] = {
        {"1", " /srv/pictures/head.png ", true, "/SRV/PICTURES/HEAD.PNG"},
        {"0", " ", false, ""},
        {"2", "x", false, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        setSecurity(QStringLiteral("repHeader"), QString::fromLatin1(c.header));
        setSecurity(QStringLiteral("RepImage"), QString::fromLatin1(c.image));
        load();
        // The load comes first, so the values checked here were either kept for the window or
        // written into it by that load.
        frmReports& reports = forms::get<frmReports>();
        EXPECT_EQ(reports.Option2.value(), c.own);
        EXPECT_EQ(reports.Option1.value(), !c.own);
        EXPECT_EQ(reports.Command1.enabled(), c.own);
        EXPECT_EQ(reports.Command2.enabled(), c.own);
        EXPECT_EQ(reports.Text1.text(), QString::fromLatin1(c.path));
        EXPECT_FALSE(reports.visible());
    }
    EXPECT_THAT(shownBoxes(), IsEmpty());
}

// The load leaves the administration, defaults, report output and reporting options windows unbuilt;
// built later, each shows what it shows when it was built before the load, over loads that change
// their minds.
TEST_F(SettingsLoadTest, AWindowBuiltAfterTheLoadShowsWhatOneBuiltBeforeItShows)
{
    // Turns the state of the four windows into one list of texts in a fixed order, so that two
    // moments can be compared with one check. Reading a window through forms::get builds it if
    // needed, so taking a snapshot also creates the windows.
    const auto snapshot = [this] {
        QStringList shown;
        frmAdmin& a = admin();
        for (forms::CheckBox* box : a.checks())
            shown << QString::number(box->value());
        shown << QString::number(a.Option1.value()) << QString::number(a.Option2.value()) << a.Text5.text()
              << QString::number(a.Text5.enabled());
        for (forms::TextBox* box : {&a.Text6, &a.Text2})
            shown << box->text() << box->toolTipText() << QString::number(box->locked());
        shown << QString::number(a.Command1.enabled()) << QString::number(a.Command6.enabled());
        frmDefaults& d = defaults();
        shown << QString::number(d.Check1.value());
        for (forms::PictureBox* swatch : {&d.Picture3, &d.Picture4, &d.Picture5, &d.Picture6, &d.Picture7, &d.Picture8,
                                          &d.Picture9})
            shown << QString::number(swatch->backColor());
        shown << QString::number(forms::get<frmOutput>().MFG1.fontSize());
        frmReports& r = forms::get<frmReports>();
        shown << QString::number(r.Option1.value()) << QString::number(r.Option2.value()) << r.Text1.text()
              << QString::number(r.Command1.enabled()) << QString::number(r.Command2.enabled());
        return shown;
    };
    // After this the next snapshot has to build the windows anew from what the loads left behind.
    const auto discardWindows = [] {
        forms::holder<frmAdmin>().discard();
        forms::holder<frmDefaults>().discard();
        forms::holder<frmOutput>().discard();
        forms::holder<frmReports>().discard();
    };
    // two loads in a row: the second turns back some of what the first set
    const auto firstSite = [this] {
        setSecurity(QStringLiteral("AutoInc"), QStringLiteral("1"));
        setSecurity(QStringLiteral("NextNum"), QStringLiteral(" 77 "));
        setSecurity(QStringLiteral("RegAdd"), QStringLiteral("1"));
        setSecurity(QStringLiteral("CatBK"), QStringLiteral("1"));
        setSecurity(QStringLiteral("WMark"), QStringLiteral("1"));
        setSecurity(QStringLiteral("CallBG"), QStringLiteral("255"));
        setSecurity(QStringLiteral("OutFont"), QStringLiteral("11"));
        setSecurity(QStringLiteral("repHeader"), QStringLiteral("1"));
        setSecurity(QStringLiteral("RepImage"), QStringLiteral("/srv/head.png"));
        testsupport::TempSite::exec(site().configFile(), QStringLiteral("UPDATE gConfig SET DozudiBackup = ?"),
                                    {QStringLiteral("/tmp/backups/")});
    };
    // Changes part of the first set and leaves the rest, such as CatBK, WMark and the report
    // image, so the second load has values to turn back beside values to keep.
    const auto secondSite = [this] {
        setSecurity(QStringLiteral("AutoInc"), QStringLiteral("0"));
        setSecurity(QStringLiteral("RegAdd"), QStringLiteral("0"));
        setSecurity(QStringLiteral("OutFont"), QStringLiteral("9"));
        setSecurityNull(QStringLiteral("CallBG"));
        setSecurity(QStringLiteral("repHeader"), QStringLiteral("0"));
    };

    firstSite();
    load();
    // These four checks stand before the first snapshot, which would build the windows.
    EXPECT_FALSE(forms::holder<frmAdmin>().peek()) << "not built by the load";
    EXPECT_FALSE(forms::holder<frmDefaults>().peek()) << "not built by the load";
    EXPECT_FALSE(forms::holder<frmOutput>().peek()) << "not built by the load";
    EXPECT_FALSE(forms::holder<frmReports>().peek()) << "not built by the load";
    const QStringList builtAfterOne = snapshot();
    discardWindows();
    // Both loads run while no window exists, so the later one has to replace what the earlier one
    // left waiting, not add to it.
    load();
    secondSite();
    load();
    const QStringList builtAfterTwo = snapshot();

    discardWindows();
    // Puts back the five values that secondSite changed, so this half starts from the same
    // database as the first.
    firstSite();
    snapshot();  // builds them
    load();
    EXPECT_EQ(snapshot(), builtAfterOne);
    // Repeats the sequence used for builtAfterTwo, this time with the windows already there.
    load();
    secondSite();
    load();
    EXPECT_EQ(snapshot(), builtAfterTwo);
    // Guards the comparisons above: if both sites gave the same picture, they would not show that
    // the second load had any effect.
    EXPECT_NE(builtAfterOne, builtAfterTwo);
    EXPECT_THAT(shownBoxes(), IsEmpty());
}
