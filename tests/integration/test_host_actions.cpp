// The host actions of the main window's panel, pressed as a user presses them, and what the host
// library is asked.
#include "browser_fixture.h"

#include "common/retry_state.h"
#include "common/settings.h"
#include "integration/host_actions.h"

#include <QDateTime>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Line break inside the expected box texts.
const QString kCrLf = QStringLiteral("\r\n");
// The text shared by the boxes for a calendar, a map, a web page or a mail link that the host
// library fails to open; only the titles differ.
const QString kDllText = QStringLiteral("An incompatibility problem has been experienced with your DLL.\r\n"
                                        "Your VURUVOD.DLL file needs to be updated.");

// A call's arguments as text; anything but a text carries its type: "y:2" a byte, "n:1" an integer.
QStringList described(const automation::Values& args)
{
    QStringList out;
    for (const automation::Value& a : args) {
        const vb::Variant& v = a.variant();
        switch (v.type()) {
        case vb::VarType::Byte: out << "y:" + v.toText(); break;
        case vb::VarType::Integer: out << "n:" + v.toText(); break;
        // A date is reduced to its type, since the value comes from the clock and no fixed
        // expectation could match it.
        case vb::VarType::Date: out << "date"; break;
        default: out << v.textOrEmpty();
        }
    }
    return out;
}

// Writes a date in the order of the MM/DD/YYYY format that SetUp gives the host, for comparison
// with the dates passed to RemCreate.
QString usDate(const QDateTime& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

// Sets up a browser with one fully described company, A1, one that has only a code and a name, and
// an empty category. The host values filled in here are the ones the tests expect to find again as
// arguments of the library calls, so changing one means changing those expectations.
class HostActionsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .address1 = QStringLiteral("1 MAIN ST"),
                       .city = QStringLiteral("BERN"), .state = QStringLiteral("BE"), .zipCode = QStringLiteral("3000"),
                       .country = QStringLiteral("SWITZERLAND"), .email = QStringLiteral("sales@acme.example"),
                       .webSite = QStringLiteral("www.acme.example")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS & NUTS")}});
        // Choosing this category leaves no company shown, which is how the tests below play that
        // state.
        site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
        HostContext& h = Host();
        h.strUserFullName = QStringLiteral("JANE DOE");
        h.strUserEmail = QStringLiteral("jane@site.example");
        h.strUserTitle = QStringLiteral("PLANNER");
        h.strUserAccount = QStringLiteral("1001");
        h.strUserDbPath = QStringLiteral("/srv/host/users");
        h.strAlertPath = QStringLiteral("/srv/host/alerts");
        h.strDateFormat = QStringLiteral("MM/DD/YYYY");
        h.strReminderLeadDays = QStringLiteral("3");
        h.bytCalendarMode = 1;
        AppSettings().strDefMapPV = QStringLiteral("https://maps.example/maps");
        // #ADDR# is the placeholder that MapPageAddress replaces by the encoded address.
        AppSettings().strMapSS = QStringLiteral("?f=q&hl=en&q=#ADDR#&ie=UTF8");
    }
    QList<automation::testing::Call> calls(const char* member) { return host.library().callsTo(QString::fromLatin1(member)); }
    // Every call but the host log's.
    QStringList members()
    {
        QStringList out;
        for (const QString& m : host.library().members())
            if (m != "setDTFormat" && m != "MorvPath" && m != "writeLog")
                out << m;
        return out;
    }
};

TEST_F(HostActionsTest, AReminderNamesTheCompanyTheUserAndTheDueDate)
{
    startBrowsing(QStringLiteral("1"));

    forms::testing::click(main().Command25);

    EXPECT_EQ(boxes.count(), 0);
    // The order is part of the check: the user's details are handed over before the reminder is
    // created.
    EXPECT_THAT(members(), ElementsAre("DetUser", "RemCreate"));
    EXPECT_THAT(described(calls("DetUser")[0].args), ElementsAre("JANE DOE", "jane@site.example", "PLANNER", "1001"));
    const QDateTime now = QDateTime::currentDateTime();
    // The due date is today plus the host's lead time: "3" from SetUp gives now.addDays(3). The
    // byte is checked by type as well as by value, because described marks it with "y:".
    EXPECT_THAT(described(calls("RemCreate")[0].args),
                ElementsAre("/srv/host/users", "JANE DOE", usDate(now), usDate(now.addDays(3)), "", "y:1",
                            "PELLORIN.CLSMAIN", "ACME", "1001", "/srv/host/alerts"));
    // The host's date format reaches the library as it was set, through a call that members()
    // leaves out.
    EXPECT_THAT(described(calls("setDTFormat")[0].args), ElementsAre("MM/DD/YYYY"));
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(HostActionsTest, RemindersFollowTheHostsSwitchesAndNeedACompanyAndAUsableLeadTime)
{
    struct Case {
        const char* what;
        QString level;
        uint8_t disabled, readOnly;
        QString leadDays;
        bool companyShown;
        bool created;
        // An empty box text means that no box may appear.
        QString box, title;
        int icon;
    };
    // The disabled switch comes before the level, so even level 2 is refused. Level 0 needs the
    // read-only switch. A lead time of 0 is usable and creates a reminder, while a blank one,
    // "soon" or a missing company ends without a reminder and without a box.
    const Case cases[] = {
        {"disabled, also for an administrator", "2", 1, 0, "3", true, false,
         "Reminder creation has been disabled." + kCrLf + "Contact your administrator for details.", "Inactive Feature",
         forms::vbInformation},
        {"read-only without the host's leave", "0", 0, 0, "3", true, false, "You are not allowed to create reminders.",
         "Invalid Access", forms::vbCritical},
        {"read-only with it", "0", 0, 1, "3", true, true, "", "", 0},
        {"administrator", "2", 0, 0, "0", true, true, "", "", 0},
        {"a blank lead time", "1", 0, 0, "", true, false, "", "", 0},
        {"a lead time that is no number", "1", 0, 0, "soon", true, false, "", "", 0},
        {"no company shown", "2", 0, 0, "3", false, false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The switches are in place before browsing starts again with the level of the case.
        Host().bytRemindersDisabled = c.disabled;
        Host().bytReadOnlyReminders = c.readOnly;
        Host().strReminderLeadDays = c.leadDays;
        startBrowsing(c.level);
        if (!c.companyShown)
            chooseCategory(QStringLiteral("EMPTY"));
        // Drops what the start of browsing recorded, so that the counts below belong to the click
        // alone.
        host.library().clearCalls();
        boxes.clear();

        forms::testing::click(main().Command25);

        EXPECT_EQ(calls("RemCreate").size(), c.created ? 1 : 0);
        ASSERT_EQ(boxes.count(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.asked(0).text, c.box);
            EXPECT_EQ(boxes.asked(0).title, c.title);
            EXPECT_EQ(boxes.asked(0).icon(), c.icon);
            // A refusal comes before the first library call, so not even DetUser may have been
            // sent.
            EXPECT_THAT(members(), IsEmpty());
        }
        EXPECT_THAT(hostLog(), IsEmpty());
    }
}

TEST_F(HostActionsTest, AReminderThatTheHostLibraryRefusesIsNotReported)
{
    host.library().failOn(QStringLiteral("RemCreate"));
    startBrowsing();
    forms::testing::click(main().Command25);
    // The failing call is still recorded, which proves that the reminder was attempted and that
    // its error was swallowed without a box or a log line.
    EXPECT_EQ(calls("RemCreate").size(), 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(HostActionsTest, TheCalendarOpensInTheHostsModeForEveryoneWithoutACompany)
{
    // Only mode 1 leads to 3 as the argument of gLoadCal. Both 0 and 7 give 2, which shows that
    // any value but 1 is meant to be treated alike and not just zero.
    for (uint8_t mode : {uint8_t{1}, uint8_t{0}, uint8_t{7}}) {
        SCOPED_TRACE(mode);
        Host().bytCalendarMode = mode;
        // The lowest level and an empty category together show that neither a right nor a company
        // is asked for.
        startBrowsing(QStringLiteral("0"));
        chooseCategory(QStringLiteral("EMPTY"));
        host.library().clearCalls();

        forms::testing::click(main().Command26);

        // The date and the click setting have to reach the library before the calendar is loaded,
        // so the order is checked.
        EXPECT_THAT(members(), ElementsAre("CurDate", "NoClick", "gLoadCal"));
        EXPECT_THAT(described(calls("NoClick")[0].args), ElementsAre("n:1"));
        EXPECT_THAT(described(calls("CurDate")[0].args), ElementsAre("date"));
        EXPECT_THAT(described(calls("gLoadCal")[0].args), ElementsAre(mode == 1 ? "n:3" : "n:2"));
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(HostActionsTest, ACalendarTheHostLibraryCannotOpenIsTriedAsOftenAsTheRetryCountSays)
{
    host.library().failOn(QStringLiteral("gLoadCal"));
    QList<int> boxesWhenLogged;
    // The handler notes how many boxes had been shown when the log line was written. That is the
    // only trace of the order between the two, as the log and the boxes are recorded apart.
    host.library().setHandler(QStringLiteral("writeLog"), [&](const automation::Values&) {
        boxesWhenLogged << boxes.count();
        return automation::Value();
    });
    // The count is the number of attempts and not of repeats after the first, with at least one
    // attempt: 0 and 1 both give one call, 4 gives four.
    for (int16_t retries : {int16_t{0}, int16_t{1}, int16_t{4}}) {
        SCOPED_TRACE(retries);
        Retry().intRetryCount = retries;
        startBrowsing();
        host.library().clearCalls();
        boxes.clear();

        forms::testing::click(main().Command26);

        EXPECT_EQ(calls("gLoadCal").size(), std::max<int>(1, retries));
        EXPECT_THAT(boxesWhenLogged, ElementsAre(0));  // the line is written before the box
        // Emptied for the next retry count, whose check again expects exactly one entry.
        boxesWhenLogged.clear();
        // However many attempts were made, one line and one box report the failure.
        EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL706 : DLL Call Failure (Pellorin)"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).text, kDllText);
        EXPECT_EQ(boxes.asked(0).title, "PL706 : DLL Call Failure");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    }
}

TEST_F(HostActionsTest, TheMapOpensTheAddressWithEachPartEncoded)
{
    // The address holds characters that have a meaning in a URL, the city is empty, and the
    // country has a letter outside ASCII and an apostrophe.
    exec(QStringLiteral("UPDATE Listing SET Address1 = ?, City = '', Country = ? WHERE Vendor_Number = 'A1'"),
         {QStringLiteral("1 MAIN ST #4&5"), QStringLiteral("CÔTE D'IVOIRE")});
    startBrowsing();

    forms::testing::click(main().Command29);

    ASSERT_EQ(calls("gBrowser").size(), 1);
    // The five parts are encoded one by one and joined with plus signs, so "#4&5" becomes %234%265
    // and cannot end the query or start a new parameter. The empty city keeps its place, which
    // gives the two plus signs before BE. The letter Ô is encoded as its two UTF-8 bytes, %C3%94.
    EXPECT_THAT(described(calls("gBrowser")[0].args),
                ElementsAre("https://maps.example/maps?f=q&hl=en&q=1%20MAIN%20ST%20%234%265++BE+3000+C%C3%94TE%20D%27IVOIRE&ie=UTF8",
                            "n:1", "n:0"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST(MapPageAddress, ThePlaceholderIsReplacedExactlyWhereverItIs)
{
    const QStringList none{"", "", "", "", ""};
    // Five empty parts still leave their four joining plus signs, and the first address is put in
    // front of the result.
    EXPECT_EQ(MapPageAddress(none, "B", "q=#ADDR#"), "Bq=++++");
    // Each occurrence is replaced, but the search is case-sensitive, so #addr# stays as it is.
    EXPECT_EQ(MapPageAddress({"A", "", "C", "", "E"}, "", "#ADDR#|#ADDR#|#addr#"), "A++C++E|A++C++E|#addr#");
    // A blank inside a part becomes %20 and a plus sign becomes %2B, so neither can be mistaken
    // for the plus signs that join the parts.
    EXPECT_EQ(MapPageAddress({"A B", "+", "", "", ""}, "x/", "?q=#ADDR#"), "x/?q=A%20B+%2B+++");
}

TEST_F(HostActionsTest, TheMapNeedsACompanyAndTheWebLinksRight)
{
    struct Case {
        QString level;
        uint8_t webLinks;
        bool company;
        bool opened;
        bool refused;
    };
    // Level 2 opens the map without the web links setting, and the other levels need it, including
    // one that is no number. Without a company the click does nothing and not even the refusal box
    // appears.
    const Case cases[] = {
        {"2", 0, true, true, false},  {"1", 1, true, true, false}, {"0", 1, true, true, false},
        {"1", 0, true, false, true},  {"x", 0, true, false, true}, {"2", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("level %1 links %2 company %3").arg(c.level).arg(c.webLinks).arg(c.company).toStdString());
        AppSettings().bytWebLinks = c.webLinks;
        startBrowsing(c.level);
        if (!c.company)
            chooseCategory(QStringLiteral("EMPTY"));
        host.library().clearCalls();
        boxes.clear();

        forms::testing::click(main().Command29);

        EXPECT_EQ(calls("gBrowser").size(), c.opened ? 1 : 0);
        ASSERT_EQ(boxes.count(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(boxes.asked(0).text, "You do not have access to this feature.");
            EXPECT_EQ(boxes.asked(0).title, "Invalid Access");
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        }
    }
}

TEST_F(HostActionsTest, AMapTheHostLibraryCannotOpenShowsItsBoxFirstThenLogs)
{
    host.library().failOn(QStringLiteral("gBrowser"));
    Retry().intRetryCount = 3;
    startBrowsing();
    QList<int> boxesWhenLogged;
    // Set after browsing has started, so that only lines written because of the click are noted.
    host.library().setHandler(QStringLiteral("writeLog"), [&](const automation::Values&) {
        boxesWhenLogged << boxes.count();
        return automation::Value();
    });
    boxes.clear();

    forms::testing::click(main().Command29);

    // The map follows the retry count as the calendar does: three attempts, then one box.
    EXPECT_EQ(calls("gBrowser").size(), 3);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "E994: DLL Call Failure");
    EXPECT_EQ(boxes.asked(0).text, kDllText);
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL707 : DLL Call Failure  (Pellorin)"));
    EXPECT_THAT(boxesWhenLogged, ElementsAre(1));  // the box came first
}

TEST_F(HostActionsTest, TheWebSiteOpensOnlyWebPagesAndABareHostBecomesHttp)
{
    struct Case {
        const char* stored;
        const char* opened;  // nullptr: refused with a box
    };
    // The stored addresses are in capitals. The scheme and the host are turned to lower case, but
    // the path and the query keep their case, since a server may tell them apart: /PARTS?ID=7
    // stays as stored. In ACME.EXAMPLE:8080/A the part before the colon must be read as a host
    // with a port and not as a scheme. A blank inside the address or a missing host is refused
    // like a foreign scheme.
    const Case cases[] = {
        {"WWW.ACME.EXAMPLE", "http://www.acme.example"},
        {"HTTPS://SHOP.ACME.EXAMPLE/PARTS?ID=7", "https://shop.acme.example/PARTS?ID=7"},
        {"ACME.EXAMPLE:8080/A", "http://acme.example:8080/A"},
        {"JAVASCRIPT:ALERT(1)", nullptr},
        {"FILE:///ETC/PASSWD", nullptr},
        {"MAILTO:SALES@ACME.EXAMPLE", nullptr},
        {"WWW.ACME.EXAMPLE/A B", nullptr},
        {"HTTP://", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The table is changed before browsing starts, so that the panel is filled from the new
        // value.
        exec(QStringLiteral("UPDATE Listing SET WebSite = ? WHERE Vendor_Number = 'A1'"), {QString::fromLatin1(c.stored)});
        startBrowsing();
        host.library().clearCalls();
        boxes.clear();

        forms::testing::click(main().Label27);

        if (c.opened) {
            ASSERT_EQ(calls("gBrowser").size(), 1);
            // A web page is opened with 1 as the second argument, whereas a mail link passes 0
            // there.
            EXPECT_THAT(described(calls("gBrowser")[0].args), ElementsAre(c.opened, "n:1", "n:0"));
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        // The address is judged before the host library is asked, so a refusal may leave no call
        // behind.
        EXPECT_THAT(members(), IsEmpty());
        ASSERT_EQ(boxes.count(), 1);
        // The box quotes the address as it is stored, not in the lower-case form used for opening.
        EXPECT_EQ(boxes.asked(0).text, "The web site address " + QString::fromLatin1(c.stored) +
                                           " cannot be opened.\r\nOnly web pages (http or https addresses) are opened.");
        EXPECT_EQ(boxes.asked(0).title, "Invalid Web Site");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_THAT(hostLog(), IsEmpty());
    }
}

TEST_F(HostActionsTest, TheMailLinkPassesOnePlainEncodedAddress)
{
    struct Case {
        const char* stored;
        const char* opened;  // nullptr: refused with a box
    };
    // In a mailto address a question mark starts header fields, an ampersand separates them and a
    // comma separates recipients, so an address holding one of them could address more people or
    // fill in a subject. Such an address is refused as a whole and not encoded. An apostrophe and
    // a plus sign may be part of a plain address and are encoded, while the at sign stays.
    const Case cases[] = {
        {"SALES@ACME.EXAMPLE", "mailto:SALES@ACME.EXAMPLE"},
        {"O'NEIL+PARTS@ACME.EXAMPLE", "mailto:O%27NEIL%2BPARTS@ACME.EXAMPLE"},
        {"A@ACME.EXAMPLE?BCC=B@EVIL.EXAMPLE", nullptr},
        {"A@ACME.EXAMPLE,B@ACME.EXAMPLE", nullptr},
        {"A@ACME.EXAMPLE&SUBJECT=X", nullptr},
        {"SALES AT ACME", nullptr},
        {"NOBODY", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("UPDATE Listing SET EMail = ? WHERE Vendor_Number = 'A1'"), {QString::fromLatin1(c.stored)});
        startBrowsing();
        host.library().clearCalls();
        boxes.clear();

        forms::testing::click(main().Picture25);

        if (c.opened) {
            ASSERT_EQ(calls("gBrowser").size(), 1);
            // Unlike a web site's host, the address keeps the case in which it is stored.
            EXPECT_THAT(described(calls("gBrowser")[0].args), ElementsAre(c.opened, "n:0", "n:0"));
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        EXPECT_THAT(members(), IsEmpty());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).text, "The e-mail address " + QString::fromLatin1(c.stored) +
                                           " cannot be used.\r\nOnly one plain e-mail address can be mailed.");
        EXPECT_EQ(boxes.asked(0).title, "Invalid E-Mail Address");
    }
}

TEST_F(HostActionsTest, WebAndMailLinksWithoutTheRightDoNothingAtAll)
{
    AppSettings().bytWebLinks = 0;
    startBrowsing(QStringLiteral("1"));
    host.library().clearCalls();
    // The list's type is spelled out because the controls are labels and pictures, and a bare
    // braced list of different pointer types has no common type to deduce.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&main().Label27, &main().Picture24, &main().Label31,
                                                                    &main().Picture25})
        forms::testing::click(*c);
    // The library's own list is used here and not members(), so a log line would fail the check
    // too.
    EXPECT_THAT(host.library().members(), IsEmpty());
    EXPECT_EQ(boxes.count(), 0);

    // Browsing is not started again, so the setting has to be read at the moment of the click and
    // not kept from the start.
    AppSettings().bytWebLinks = 1;
    for (forms::Control* c : std::initializer_list<forms::Control*>{&main().Label27, &main().Label31})
        forms::testing::click(*c);
    EXPECT_EQ(calls("gBrowser").size(), 2);
}

TEST_F(HostActionsTest, AWebOrMailLinkTheHostLibraryCannotOpenIsTriedOnceAndReported)
{
    host.library().failOn(QStringLiteral("gBrowser"));
    // The count of 5 makes the single call below meaningful: these links do not use it, unlike the
    // map, which goes through the same gBrowser.
    Retry().intRetryCount = 5;
    startBrowsing();
    const struct {
        forms::Control* control;
        const char* code;
    } cases[] = {{&main().Picture24, "PL703"}, {&main().Label31, "PL704"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        host.library().clearCalls();
        boxes.clear();

        forms::testing::click(*c.control);

        EXPECT_EQ(calls("gBrowser").size(), 1);
        // The box's title and the log line are built from the same code, one code for each of the
        // two links.
        const QString title = QString::fromLatin1(c.code) + " : DLL Call Failure";
        EXPECT_THAT(hostLog(), ElementsAre("ERROR: " + title + " (Pellorin)"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, title);
        EXPECT_EQ(boxes.asked(0).text, kDllText);
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    }
}

}  // namespace
