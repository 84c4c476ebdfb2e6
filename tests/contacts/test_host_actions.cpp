// The contact form's host actions: reminder, calendar, mail link and the e-mail button, with the
// host library calls and their exact arguments.
#include "contacts_fixture.h"

#include "common/retry_state.h"
#include "common/settings.h"
#include "contacts/contacts.h"
#include "platform/automation/testing.h"

#include <QDate>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Presses the contact form's buttons against a fake host library and compares the calls it
// records, with their order, arguments and types, as well as the boxes and the host log. A test
// sets the host context, settings or retry count, starts with startBrowsing, and does its button
// presses inside withAnna, which holds the form open on ANNA for as long as they run. Calls and
// boxes pile up across forms, so a loop that counts them per case clears them after startBrowsing
// and before the form opens.
const QString kCrLf = QStringLiteral("\r\n");
// The start shared by both failure boxes. It ends with an open parenthesis; the expected text adds
// the source, the error number, the description and the closing parenthesis.
const QString kDllText = QStringLiteral("An incompatibility problem has been experienced with your DLL.\r\n"
                                        "Your VURUVOD.DLL file needs to be updated.\r\n(");

class HostActionsTest : public ContactsTest {
protected:
    // The form on ANNA at ACME; `user` presses buttons in it.
    void withAnna(const std::function<void(frmAddContact&)>& user)
    {
        openPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"), [&](frmAddContact& f) {
            user(f);
            // Closes the form, so that openPerson returns and the next case can open it anew.
            // Checks that need the live form must therefore run inside `user`.
            f.Command5.click();
        });
    }
    // Flattens the arguments to text so that one matcher can compare a whole call. The variant
    // type is lost on the way: a Byte 1 and an Integer 1 both give "1", so tests check a type that
    // matters separately.
    QStringList texts(const automation::Values& args)
    {
        QStringList out;
        for (const automation::Value& v : args)
            out << v.variant().textOrEmpty();
        return out;
    }
    QStringList members() { return host.library().members(); }
};

TEST_F(HostActionsTest, AReminderNamesThePersonAndTheCompany)
{
    Host().strReminderLeadDays = QStringLiteral("3");
    Host().bytCalendarMode = 1;
    startBrowsing();
    // Drops whatever the start called. The exact member list below then also shows that opening
    // and closing the form adds no host calls of its own.
    host.library().clearCalls();
    withAnna([&](frmAddContact& f) { f.Command25.click(); });

    EXPECT_THAT(members(), ElementsAre("setDTFormat", "DetUser", "RemCreate"));
    const HostContext& h = Host();
    EXPECT_THAT(texts(host.library().callsTo(QStringLiteral("DetUser"))[0].args),
                ElementsAre(h.strUserFullName, h.strUserEmail, h.strUserTitle, h.strUserAccount));
    // With a lead of "3" the fourth argument is the third one plus three days, both written month
    // first. The note in the fifth ends with a line break even though it has one line.
    const automation::Values args = host.library().callsTo(QStringLiteral("RemCreate"))[0].args;
    const QDate today = QDate::currentDate();
    EXPECT_THAT(texts(args),
                ElementsAre(h.strUserDbPath, "DEMO ADMINISTRATOR", today.toString("MM/dd/yyyy"),
                            today.addDays(3).toString("MM/dd/yyyy"), "Contact: ANNA" + kCrLf, "1", "PELLORIN.CLSMAIN",
                            "ACME", "1001", h.strAlertPath));
    // The text comparison above would accept "1" of any numeric type; the host must get a Byte
    // here.
    EXPECT_EQ(args[5].variant().type(), vb::VarType::Byte);
    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(HostActionsTest, TheReminderRulesComeBeforeTheHost)
{
    struct Case {
        const char* what;
        const char* level;
        uint8_t disabled;
        uint8_t readOnlyAllowed;
        const char* name;
        const char* title;  // of the box; "" none
        QString text;
        int icon;
        bool created;
    };
    // The cases fix the order of the rules. A blank name ends the action silently even when
    // reminders are disabled, and the disabled switch stops even level "2", the administrator.
    // Level "0", the read-only user, needs bytReadOnlyReminders.
    const Case cases[] = {
        {"disabled, even for an administrator", "2", 1, 1, "ANNA", "Inactive Feature",
         "Reminder creation has been disabled." + kCrLf + "Contact your administrator for details.", forms::vbInformation,
         false},
        {"read-only user", "0", 0, 0, "ANNA", "Invalid Access", "You are not allowed to create reminders.",
         forms::vbCritical, false},
        {"read-only user allowed", "0", 0, 1, "ANNA", "", {}, 0, true},
        {"blank name, even when disabled", "2", 1, 0, "  ", "", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host().bytRemindersDisabled = c.disabled;
        Host().bytReadOnlyReminders = c.readOnlyAllowed;
        // The level is handed over at the start, so each case starts browsing again after its host
        // switches are set.
        startBrowsing(QString::fromLatin1(c.level));
        boxes.clear();
        host.library().clearCalls();
        withAnna([&](frmAddContact& f) {
            // Typed but never saved. The blank-name case expects no box at all, so closing the
            // form with this change pending must not ask anything either.
            f.Text1.setText(QString::fromLatin1(c.name));
            f.Command25.click();
        });
        EXPECT_EQ(host.library().callsTo(QStringLiteral("RemCreate")).size(), c.created ? 1 : 0);
        // An empty title has the terminating zero as its first character, so this is false for the
        // cases that expect no box.
        if (*c.title) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, QString::fromLatin1(c.title));
            EXPECT_EQ(boxes.asked(0).text, c.text);
            EXPECT_EQ(boxes.asked(0).icon(), c.icon);
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
    }
}

TEST_F(HostActionsTest, AFailingReminderSaysNothing)
{
    Host().strReminderLeadDays = QStringLiteral("soon");
    startBrowsing();
    withAnna([&](frmAddContact& f) { f.Command25.click(); });
    // Set only after the first form, so the two forms fail at different steps: "soon" is not a
    // number and stops the action before the call, while "0" lets it reach RemCreate, which then
    // fails.
    host.library().failOn(QStringLiteral("RemCreate"));
    Host().strReminderLeadDays = QStringLiteral("0");
    withAnna([&](frmAddContact& f) { f.Command25.click(); });

    // The count covers both forms. A failing call is recorded too, so the one entry is the second
    // form's.
    EXPECT_EQ(host.library().callsTo(QStringLiteral("RemCreate")).size(), 1);
    EXPECT_THAT(boxes.shown(), IsEmpty());
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(HostActionsTest, TheCalendarOpensInTheHostsMode)
{
    startBrowsing();
    for (const uint8_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // Changed without a new startBrowsing: the mode has to be picked up afresh for each form,
        // not kept from the start.
        Host().bytCalendarMode = mode;
        host.library().clearCalls();
        withAnna([&](frmAddContact& f) { f.Command4.click(); });
        EXPECT_THAT(members(), ElementsAre("CurDate", "setDTFormat", "NoClick", "gLoadCal"));
        EXPECT_EQ(host.library().callsTo(QStringLiteral("NoClick"))[0].args[0].variant().toInt(), 1);
        const vb::Variant calendar = host.library().callsTo(QStringLiteral("gLoadCal"))[0].args[0].variant();
        EXPECT_EQ(calendar.type(), vb::VarType::Integer);
        // Mode 1 becomes 3; modes 0 and 2 both become 2.
        EXPECT_EQ(calendar.toInt(), mode == 1 ? 3 : 2);
    }
}

TEST_F(HostActionsTest, TheCalendarAndTheMailLinkRetryThenReport)
{
    struct Case {
        int16_t retries;
        int attempts;
    };
    startBrowsing();
    // Set once for all cases: clearCalls empties the record of calls but leaves these failures in
    // force.
    host.library().failOn(QStringLiteral("gLoadCal"), 91, QStringLiteral("Object variable not set"));
    host.library().failOn(QStringLiteral("gBrowser"), 91, QStringLiteral("Object variable not set"));
    // The retry count is the total number of attempts, not the extra ones: 3 gives three calls and
    // 1 gives one. Zero still makes one call, so the action is never skipped.
    for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.retries);
        Retry().intRetryCount = c.retries;
        boxes.clear();
        host.library().clearCalls();
        withAnna([&](frmAddContact& f) {
            f.Command4.click();
            forms::testing::click(f.Picture25);
        });
        EXPECT_EQ(host.library().callsTo(QStringLiteral("gLoadCal")).size(), c.attempts);
        EXPECT_EQ(host.library().callsTo(QStringLiteral("gBrowser")).size(), c.attempts);
        // One box for each action, however many attempts it took. The calendar is pressed first,
        // so its box is number 0.
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.asked(0).title, "PL705 : DLL Call Failure");
        EXPECT_EQ(boxes.asked(0).text, kDllText + "vuruvod.clsMorv: 91: Object variable not set)");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_EQ(boxes.asked(1).title, "PL702 : DLL Call Failure");
    }
    // Only the first two entries are compared, because the loop makes both actions fail in every
    // case.
    EXPECT_EQ(logLines(QStringLiteral("ERROR: PL70")).mid(0, 2),
              QStringList({"ERROR: PL705 : DLL Call Failure (Pellorin)", "ERROR: PL702 : DLL Call Failure (Pellorin)"}));
}

TEST_F(HostActionsTest, TheMailLinkPassesOnePlainAddress)
{
    struct Case {
        const char* what;
        const char* level;
        uint8_t webLinks;
        const char* address;
        const char* link;  // "" no call
        bool refused;
    };
    // There are three outcomes: a call with the link, silence, or a refusal box without a call. A
    // missing right and a blank address are silent. Outer blanks are trimmed, and other odd
    // characters are percent-encoded while the single @ stays: "a%b#c!d" becomes "a%25b%23c%21d".
    // Whatever could add a second recipient or a header is refused, not encoded.
    const Case cases[] = {
        {"administrator", "2", 0, " anna@acme.example ", "mailto:anna@acme.example", false},
        {"regular user without web links", "1", 0, "anna@acme.example", "", false},
        {"read-only user with web links", "0", 1, "anna@acme.example", "mailto:anna@acme.example", false},
        {"blank address", "2", 0, "   ", "", false},
        {"odd characters are encoded", "2", 0, "a%b#c!d@acme.example", "mailto:a%25b%23c%21d@acme.example", false},
        {"a second @", "2", 0, "anna@b@acme.example", "", true},
        {"an ampersand", "2", 0, "a&b@acme.example", "", true},
        {"a quote", "2", 0, "a\"b@acme.example", "", true},
        {"headers", "2", 0, "anna@acme.example?cc=all@acme.example", "", true},
        {"two addresses", "2", 0, "anna@acme.example,bob@acme.example", "", true},
        {"a line break", "2", 0, "anna@acme.example\r\nBcc: x@y", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings().bytWebLinks = c.webLinks;
        startBrowsing(QString::fromLatin1(c.level));
        boxes.clear();
        host.library().clearCalls();
        withAnna([&](frmAddContact& f) {
            f.Text7.setText(QString::fromLatin1(c.address));
            forms::testing::click(f.Picture25);
        });
        const auto calls = host.library().callsTo(QStringLiteral("gBrowser"));
        if (*c.link) {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_THAT(texts(calls[0].args), ElementsAre(QString::fromLatin1(c.link), "0", "0"));
            // texts() shows "0" for any numeric type, so the Integer is checked here.
            EXPECT_EQ(calls[0].args[1].variant().type(), vb::VarType::Integer);
        } else {
            EXPECT_THAT(calls, IsEmpty());
        }
        EXPECT_EQ(boxes.count(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(boxes.asked(0).title, "Invalid E-Mail Address");
        }
    }
}

TEST_F(HostActionsTest, TheEMailButtonNeedsAnAddressTheRightAndTheAddIn)
{
    std::vector<EMailFormRequest> prepared;
    int shown = 0;
    // The hooks stand in for the e-mail form: one keeps what it would be filled with, the other
    // counts how often it would be shown.
    ContactHooks().prepareEMailForm = [&](const EMailFormRequest& request) { prepared.push_back(request); };
    ContactHooks().showEMailForm = [&] { ++shown; };
    auto wistral = std::make_shared<automation::testing::FakeObject>(QStringLiteral("Wistral.clsMain"));
    // Held in an optional so that the test can end the registration halfway and go on without the
    // add-in.
    std::optional<automation::testing::FakeRegistration> installed;
    installed.emplace(QStringLiteral("Wistral.clsMain"), wistral);

    struct Case {
        const char* what;
        const char* level;
        bool disabled, allowRegular, allowReadOnly;
        const char* address;
        bool opens;
    };
    // The disabled switch beats every level. Otherwise the administrator needs no flag, and each
    // flag counts for its own level only: a regular user with just allowReadOnly set is refused,
    // and so is a read-only user with just allowRegular.
    const Case cases[] = {
        {"administrator", "2", false, false, false, "anna@acme.example", true},
        {"mail disabled, even for an administrator", "2", true, true, true, "anna@acme.example", false},
        {"regular user allowed", "1", false, true, false, "anna@acme.example", true},
        {"regular user not allowed", "1", false, false, true, "anna@acme.example", false},
        {"read-only user allowed", "0", false, false, true, "anna@acme.example", true},
        {"read-only user not allowed", "0", false, true, false, "anna@acme.example", false},
        {"no address", "2", false, false, false, "  ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings().blnDisableMail = c.disabled;
        AppSettings().blnAllowRegMail = c.allowRegular;
        AppSettings().blnAllowROMail = c.allowReadOnly;
        startBrowsing(QString::fromLatin1(c.level));
        prepared.clear();
        shown = 0;
        withAnna([&](frmAddContact& f) {
            f.Text1.setText(QStringLiteral(" ANNA "));
            f.Text7.setText(QString::fromLatin1(c.address));
            f.cmdMail.click();
            // Refused cases prepare nothing, so there is no first request to read. The picture is
            // compared in here because the form is closed once withAnna returns.
            if (!prepared.empty()) {
                EXPECT_EQ(prepared[0].lblMsg, "ANNA");
                EXPECT_EQ(prepared[0].lblWO, "X");
                EXPECT_TRUE(samePicture(prepared[0].header, f.Picture1.picture()));
            }
        });
        EXPECT_EQ(shown, c.opens ? 1 : 0);
        EXPECT_EQ(prepared.size(), c.opens ? 1u : 0u);
    }
    // The loop does not clear the boxes, so this covers all its cases: a missing right or address
    // is refused without a word.
    EXPECT_THAT(boxes.shown(), IsEmpty());

    // From here the add-in is the one thing lacking: mail is enabled and ANNA's stored address is
    // left as it is. Unlike the other refusals, this one is reported.
    installed.reset();
    AppSettings().blnDisableMail = false;
    startBrowsing();
    withAnna([&](frmAddContact& f) { f.cmdMail.click(); });
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Missing Add-In");
    EXPECT_EQ(boxes.asked(0).text,
              "You do not have the Wistral add-in installed. This is required to use the e-mail functionality." + kCrLf +
                  kCrLf + "For more information, please visit www.velmara.example.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(hostLog(), IsEmpty());
}

}  // namespace
