// Company alerts handed to the host library, one per alert condition of the change's kind.
#include "browser_fixture.h"

#include "common/retry_state.h"
#include "integration/company_alerts.h"
#include "platform/vb/error.h"

#include <QDate>
#include <QRegularExpression>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks AlertPriority and RaiseCompanyAlert through the calls that reach the host library
// standing behind the fixture. A test inserts Alerts rows, sets the lead days in Host(), calls
// RaiseCompanyAlert with a kind (0 added, 1 edited, 2 deleted) and a company name, then reads the
// recorded alert calls argument by argument. Arguments are found by position, so a change in their
// order breaks these tests. Recorded calls pile up within a test until clearCalls, which is why
// the tests that loop clear them on each pass.
class AlertTest : public BrowserTest {
protected:
    void addCondition(const QString& user, const QString& type, const vb::Variant& priority)
    {
        exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"), {user, type, priority});
    }
    // Takes argument 5 of each recorded alert call, in call order. A user alerted twice is listed
    // twice, which lets the retry test see repeated calls.
    QStringList alertedUsers()
    {
        QStringList users;
        for (const auto& call : alerts())
            users << call.args[5].variant().toText();
        return users;
    }
    // Every use of the host library sets its date format first; the log writer's uses are not alerts.
    int hostObjectsMade()
    {
        // Three failed attempts followed by one log entry set the date format four times and write
        // the log once, so the result is 4 - 1 = 3.
        return static_cast<int>(host.library().callsTo(QStringLiteral("setDTFormat")).size() -
                                host.library().callsTo(QStringLiteral("writeLog")).size());
    }
};

TEST_F(AlertTest, PrioritiesAreReadWithoutRegardToCaseOrBlanks)
{
    struct Case {
        const char* stored;
        int16_t priority;
    };
    // Case and surrounding blanks make no difference, so " High " is 2. Empty text and an unknown
    // word such as "SOON" both fall to 4, the same as LOW.
    for (const Case& c : {Case{"URGENT", 1}, Case{"urgent", 1}, Case{" High ", 2}, Case{"MEDIUM", 3}, Case{"LOW", 4},
                          Case{"", 4}, Case{"SOON", 4}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(AlertPriority(QString::fromLatin1(c.stored)), c.priority);
    }
}

TEST_F(AlertTest, AnEditAlertsEveryEditConditionInTableOrder)
{
    // The DELETED row sits among the edits, so a lookup that ignored the type would show up as a
    // fourth user. The priorities HIGH, LOW, URGENT must come out as 2, 4, 1, which rules out any
    // sorting by urgency.
    addCondition(QStringLiteral("a"), QStringLiteral("EDITED"), QStringLiteral("HIGH"));
    addCondition(QStringLiteral(" Bea "), QStringLiteral("EDITED"), QStringLiteral("LOW"));
    addCondition(QStringLiteral("ROOT"), QStringLiteral("DELETED"), QStringLiteral("HIGH"));
    addCondition(QStringLiteral("c"), QStringLiteral("EDITED"), QStringLiteral("URGENT"));
    Host().strReminderLeadDays = QStringLiteral("7");
    QString name = QStringLiteral("ACME");

    RaiseCompanyAlert(1, name);

    // The name is passed as a variable that RaiseCompanyAlert can write to. An edit leaves it
    // alone, while a deletion empties it.
    EXPECT_EQ(name, "ACME");
    EXPECT_THAT(alertedUsers(), ElementsAre("A", "BEA", "C"));
    const auto calls = alerts();
    QList<int> priorities;
    for (const auto& call : calls)
        priorities << call.args[7].variant().toInt();
    EXPECT_THAT(priorities, ElementsAre(2, 4, 1));
    const automation::Values& args = calls[0].args;
    const HostContext& h = Host();
    EXPECT_EQ(args[0].variant().toText(), h.strAlertPath);
    EXPECT_EQ(args[1].variant().toText(), h.strUserDbPath);
    EXPECT_EQ(args[2].variant().toText(), h.strUserAccount);
    EXPECT_EQ(args[3].variant().toText(), h.strUserFullName);
    // The alert's date is today plus the lead days, so the text "7" puts it one week ahead,
    // written month first.
    EXPECT_EQ(args[6].variant().toText(), QDate::currentDate().addDays(7).toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_EQ(args[10].variant().toText(), "ACME");
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(AlertTest, ADeletionNamesTheCompanyInItsTextLeavesTheLinkEmptyAndEmptiesTheName)
{
    // A Null priority must not stop the alert; it counts as 4, like empty text.
    addCondition(QStringLiteral("ROOT"), QStringLiteral("DELETED"), vb::Variant::null());
    Host().strReminderLeadDays = QStringLiteral("0");
    Host().strDateFormat = QStringLiteral("MM/DD/YYYY");
    QString name = QStringLiteral("SAMPLE CO");

    RaiseCompanyAlert(2, name);

    EXPECT_EQ(name, "");
    const auto calls = alerts();
    // Stops the test here when no alert was recorded, because the checks below index the first
    // call.
    ASSERT_EQ(calls.size(), 1);
    // The text has four lines parted by CR LF: the sentence, a blank line, the company, and who
    // did it and when.
    const QStringList lines = calls[0].args[8].variant().toText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "This is a system-invoked alert to inform you that the following company has been deleted:");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "SAMPLE CO");
    // The time is matched by shape only, since the clock moves on between the call and the check.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Deleted by DEMO ADMINISTRATOR on: \\d\\d/\\d\\d/\\d{4} "
                                                  "\\d\\d:\\d\\d:\\d\\d (AM|PM)$"))
                    .match(lines[3])
                    .hasMatch())
        << lines[3].toStdString();
    EXPECT_EQ(calls[0].args[6].variant().toText(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_EQ(calls[0].args[7].variant().toInt(), 4);
    EXPECT_EQ(calls[0].args[10].variant().toText(), "");
}

TEST_F(AlertTest, WithoutConditionsTheLibraryIsMadeButNothingIsRaised)
{
    Host().strReminderLeadDays = QStringLiteral("1");
    QString name = QStringLiteral("ACME");

    RaiseCompanyAlert(0, name);

    // Even with no matching row the date format is set once, so the library is put to use before
    // it is known whether there is anyone to alert.
    EXPECT_EQ(hostObjectsMade(), 1);
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(AlertTest, ALeadDaysTextThatIsNoNumberFailsEveryAttemptAndIsOnlyLogged)
{
    addCondition(QStringLiteral("A"), QStringLiteral("ADDED"), QStringLiteral("HIGH"));
    // A retry count of 0 still gives one attempt: the counts 0, 1 and 3 lead to 1, 1 and 3
    // attempts.
    for (const int16_t retries : {int16_t(0), int16_t(1), int16_t(3)}) {
        SCOPED_TRACE(retries);
        // Without this, the attempts and log entries of the pass before would be counted again.
        host.library().clearCalls();
        Retry().intRetryCount = retries;
        Retry().intAttempts = 5;  // the caller's count
        Host().strReminderLeadDays = QString();
        QString name = QStringLiteral("ACME");

        RaiseCompanyAlert(0, name);

        EXPECT_EQ(hostObjectsMade(), std::max<int>(1, retries));
        EXPECT_THAT(alerts(), IsEmpty());
        // There is one log line however many attempts failed, so the entry is written after the
        // last attempt and not for each.
        EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL708 : DLL Call Failure (Pellorin)"));
        // The attempt counter is shared with the caller, who may be in a retry loop of its own, so
        // the value found on entry has to be there again afterwards.
        EXPECT_EQ(Retry().intAttempts, 5);
    }
}

TEST_F(AlertTest, ACallThatFailsOnceIsRetriedFromTheFirstCondition)
{
    addCondition(QStringLiteral("A"), QStringLiteral("EDITED"), QStringLiteral("HIGH"));
    addCondition(QStringLiteral("B"), QStringLiteral("EDITED"), QStringLiteral("HIGH"));
    addCondition(QStringLiteral("C"), QStringLiteral("EDITED"), QStringLiteral("HIGH"));
    Host().strReminderLeadDays = QStringLiteral("2");
    // The count runs on across attempts, so only the second call overall throws. Calls 1 and 2 go
    // to A and B, the attempt is given up at B, and calls 3 to 5 go to A, B and C.
    int calls = 0;
    host.library().setHandler(QStringLiteral("CAlert"), [&](const automation::Values&) -> automation::Value {
        if (++calls == 2)
            throw vb::RuntimeError(QStringLiteral("vuruvod.clsMorv"), 440, QStringLiteral("Automation error"));
        return {};
    });
    QString name = QStringLiteral("ACME");

    RaiseCompanyAlert(1, name);

    // The failing call is recorded too, which is why B appears twice. A is really alerted twice,
    // because a retry starts over and does not resume at the failed condition.
    EXPECT_THAT(alertedUsers(), ElementsAre("A", "B", "A", "B", "C"));
    EXPECT_THAT(hostLog(), IsEmpty());
}

TEST_F(AlertTest, EachKindHasItsSentenceByLineAndLinkAndTheFixedArguments)
{
    struct Case {
        uint8_t kind;
        const char* type;
        const char* sentence;
        const char* by;
        const char* link;
    };
    const Case cases[]{
        {0, "ADDED", "This is a system-invoked alert to inform you that the following company has been added:", "Added by ",
         "O'NEIL CO"},
        {1, "EDITED", "This is a system-invoked alert to inform you that the following company has been edited:",
         "Edited by ", "O'NEIL CO"},
        {2, "DELETED", "This is a system-invoked alert to inform you that the following company has been deleted:",
         "Deleted by ", ""},
    };
    Host().strReminderLeadDays = QStringLiteral("1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        exec(QStringLiteral("DELETE FROM Alerts"));
        addCondition(QStringLiteral("A"), QString::fromLatin1(c.type), QStringLiteral("MEDIUM"));
        host.library().clearCalls();
        // Made anew on each pass, because a deletion empties the variable it is given.
        QString name = QStringLiteral("O'NEIL CO");

        RaiseCompanyAlert(c.kind, name);

        const auto calls = alerts();
        ASSERT_EQ(calls.size(), 1);
        const automation::Values& args = calls[0].args;
        ASSERT_EQ(args.size(), 11);
        EXPECT_EQ(args[4].variant().toText(), "PELLORIN");
        // The type is checked apart from the value, because toInt shows only the number and not
        // that it travels as a VB Integer.
        EXPECT_EQ(args[7].variant().type(), vb::VarType::Integer);
        EXPECT_EQ(args[7].variant().toInt(), 3);
        EXPECT_EQ(args[9].variant().toText(), "PELLORIN.CLSMAIN");
        EXPECT_EQ(args[10].variant().toText(), QString::fromLatin1(c.link));
        const QStringList lines = args[8].variant().toText().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], QString::fromLatin1(c.sentence));
        EXPECT_EQ(lines[1], "");
        // The apostrophe must arrive as typed, neither doubled nor dropped.
        EXPECT_EQ(lines[2], "O'NEIL CO");
        EXPECT_TRUE(lines[3].startsWith(QString::fromLatin1(c.by) + Host().strUserFullName + QStringLiteral(" on: ")))
            << lines[3].toStdString();
    }
}

}  // namespace
