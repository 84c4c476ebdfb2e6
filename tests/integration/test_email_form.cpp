// The e-mail form: its openers, its two lists, and the options the manual e-mail parameters choose.
#include "mail_fixture.h"

#include "common/settings.h"

#include <QAccessible>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The middle dot that stands before the address in the entries of both lists.
const QString kDot = QString(QChar(0x00B7));

TEST_F(MailTest, TheMailButtonDoesNothingWithoutACompany)
{
    installAddIn();
    // Emptying the table before the category is chosen leaves no company to show. The add-in is
    // installed, so the missing boxes cannot be put down to its absence.
    exec(QStringLiteral("DELETE FROM Listing"));
    chooseCategory(QStringLiteral("GENERAL"));

    forms::testing::click(main().cmdMail);

    EXPECT_THAT(modals.shown(), IsEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MailTest, WithoutTheAddInTheUserIsToldAndTheFormStaysClosed)
{
    // installAddIn is not called, so the ProgID has no registration. The company shown since SetUp
    // rules out the silent exit of the test above.
    forms::testing::click(main().cmdMail);

    EXPECT_THAT(modals.shown(), IsEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Missing Add-In");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_EQ(boxes.asked(0).text, "You do not have the Wistral add-in installed. This is required to use the e-mail "
                                   "functionality.\r\n\r\nFor more information, please visit www.velmara.example.");
    EXPECT_FALSE(forms::holder<frmEMail>().isLoaded());
    EXPECT_THAT(host.logLines(), IsEmpty());
}

TEST_F(MailTest, TheFormListsEveryAddressOfTheDirectoryAndOfTheHostAccounts)
{
    installAddIn();
    QStringList directory, accounts;
    QString item, selected;
    mailCompany([&](frmEMail& f) {
        // What the form shows is copied out while it is open, because the checks run after it has
        // been closed.
        directory = entries(f.Combo1);
        accounts = entries(f.Combo2);
        item = f.lblMsg.caption();
        selected = f.Combo1.text();
        f.cmdClose.click();
    });

    EXPECT_THAT(modals.shown(), ElementsAre("frmEMail"));
    EXPECT_EQ(item, "ACME & SONS");
    // The order counts too. A person's entry ends in name and title, and BOB without a title keeps
    // the dash; a company's own address ends in an asterisk. BOLTS and CARL are missing since
    // neither has an address, while CRANES is listed although it is in the INACTIVE category.
    EXPECT_THAT(directory, ElementsAre("ACME & SONS " + kDot + " Ann@Acme.Example (ANN O'NEIL - BUYER)",
                                       "ACME & SONS " + kDot + " BOB@ACME.EXAMPLE (BOB - )",
                                       "ACME & SONS " + kDot + " Sales@Acme.Example (*)",
                                       "CRANES " + kDot + " OFFICE@CRANES.EXAMPLE  BACKUP (*)"));
    // The name is followed by 183 blanks, and no blank separates the dot from the address, unlike
    // in the directory's entries.
    EXPECT_THAT(accounts, ElementsAre("DEMO ADMINISTRATOR" + QString(183, QLatin1Char(' ')) + kDot + "admin@site.example",
                                      "PAT CLERK" + QString(183, QLatin1Char(' ')) + kDot + "pclerk@site.example"));
    // The shown company's entry, whatever the case of its stored address.
    EXPECT_EQ(selected, "ACME & SONS " + kDot + " Sales@Acme.Example (*)");
}

// A screen reader hears each account by the name the list shows, without the blanks and the address
// the entry carries out of sight, in the list and as the chosen value; each list is named after
// the option that chooses it.
TEST_F(MailTest, AScreenReaderHearsEachAccountByItsNameAlone)
{
    installAddIn();
    QString listName, value;
    QStringList heard;
    mailCompany([&](frmEMail& f) {
        // The form starts with Option3 selected, which leaves Combo2 disabled, so the accounts
        // have to be chosen before the list can be used.
        forms::testing::click(f.Option4);
        QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(f.Combo2.widget());
        listName = combo->text(QAccessible::Name);
        QAccessibleInterface* list = nullptr;
        // The list is looked up by its role, which keeps the test independent of the order of the
        // combo's accessible children. The loop stops at the first match.
        for (int i = 0; i < combo->childCount() && !list; ++i)
            if (combo->child(i)->role() == QAccessible::List)
                list = combo->child(i);
        // Without a list, heard stays empty and the check below fails instead of the test crashing
        // on a null pointer.
        if (list)
            for (int i = 0; i < list->childCount(); ++i)
                if (list->child(i)->role() == QAccessible::ListItem)
                    heard << list->child(i)->text(QAccessible::Name);
        forms::testing::choose(f.Combo2, 1);
        value = combo->text(QAccessible::Value);
        f.cmdClose.click();
    });

    EXPECT_EQ(listName, "Send to Account:");
    EXPECT_THAT(heard, ElementsAre("DEMO ADMINISTRATOR", "PAT CLERK"));
    EXPECT_EQ(value, "PAT CLERK");
}

TEST_F(MailTest, TheManualParametersChooseTheOptionsTheFormStartsWith)
{
    installAddIn();
    struct Case {
        const char* name;
        bool html, account, free, noDirectory, noAccounts, noTyped;
        std::array<int, 3> recipient;  // Option3..5: 1 selected, 0 not, -1 disabled and not selected
        std::array<bool, 3> fields;    // Combo1, Combo2, Text1 enabled
        bool notes;                    // txtNotes enabled and white
        bool preselected;
    };
    // A default decides the starting option, and the account default wins over the typed one. With
    // "accounts switched off" the default points at a disabled option: the form does not fall back
    // to another one, so nothing is selected, all three fields are disabled and no entry is
    // preselected.
    const Case cases[] = {
        {"all clear", false, false, false, false, false, false, {1, 0, 0}, {true, false, false}, true, true},
        {"HTML", true, false, false, false, false, false, {1, 0, 0}, {true, false, false}, false, true},
        {"accounts", false, true, false, false, false, false, {0, 1, 0}, {false, true, false}, true, false},
        {"typed", false, false, true, false, false, false, {0, 0, 1}, {false, false, true}, true, false},
        {"accounts before typed", false, true, true, false, false, false, {0, 1, 0}, {false, true, false}, true, false},
        {"accounts switched off", false, true, false, false, true, false, {0, -1, 0}, {false, false, false}, true, false},
        {"everything off", false, false, false, true, true, true, {-1, -1, -1}, {false, false, false}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes all six settings, so none carries over from the case before.
        Settings& st = AppSettings();
        st.blnMailDefHtml = c.html;
        st.blnMailDefAccount = c.account;
        st.blnMailDefFree = c.free;
        st.blnDisableMailSupp = c.noDirectory;
        st.blnDisableMailAcct = c.noAccounts;
        st.blnDisableMailFree = c.noTyped;
        mailCompany([&](frmEMail& f) {
            const std::array<forms::OptionButton*, 3> options{&f.Option3, &f.Option4, &f.Option5};
            for (std::size_t i = 0; i < 3; ++i) {
                // For {0, -1, 0} no option may be selected, and only the middle one, Option4, may
                // be disabled.
                EXPECT_EQ(options[i]->value(), c.recipient[i] == 1) << i;
                EXPECT_EQ(options[i]->enabled(), c.recipient[i] != -1) << i;
            }
            EXPECT_EQ(f.Combo1.enabled(), c.fields[0]);
            EXPECT_EQ(f.Combo2.enabled(), c.fields[1]);
            EXPECT_EQ(f.Text1.enabled(), c.fields[2]);
            EXPECT_EQ(f.Option1.value(), c.html);
            EXPECT_EQ(f.Option2.value(), !c.html);
            EXPECT_EQ(f.txtNotes.enabled(), c.notes);
            // Starting with HTML switches the notes off and turns their background grey.
            EXPECT_EQ(f.txtNotes.backColor(), c.notes ? forms::vbWhite : 0x00E0E0E0);
            // A directory entry is preselected only in the cases where the form starts with
            // Option3 selected.
            EXPECT_EQ(f.Combo1.listIndex() >= 0, c.preselected);
            f.cmdClose.click();
        });
    }
}

TEST_F(MailTest, ChoosingAnOptionEnablesItsFieldAndKeepsTheOthersValues)
{
    installAddIn();
    // The default names an option that is switched off, so the form opens without a recipient
    // option selected and the click on Option3 is the first choice made.
    AppSettings().blnMailDefAccount = true;
    AppSettings().blnDisableMailAcct = true;
    mailCompany([&](frmEMail& f) {
        forms::testing::click(f.Option3);
        EXPECT_TRUE(f.Combo1.enabled());
        EXPECT_EQ(f.Combo1.listIndex(), -1);  // no preselection after the start
        forms::testing::click(f.Option5);
        forms::testing::type(f.Text1, QStringLiteral("x@y.example"));
        // Option1 and Option2 decide only about the notes. They are clicked between the recipient
        // options to show that the typed address survives both kinds of change.
        forms::testing::click(f.Option2);
        EXPECT_TRUE(f.txtNotes.enabled());
        forms::testing::click(f.Option1);
        EXPECT_FALSE(f.txtNotes.enabled());
        forms::testing::click(f.Option3);
        EXPECT_FALSE(f.Text1.enabled());
        EXPECT_EQ(f.Text1.text(), "x@y.example");
        f.cmdClose.click();
    });
}

TEST_F(MailTest, TheUsersChoiceStaysWhenTheFormIsActivatedAgain)
{
    installAddIn();
    QString after;
    mailCompany([&](frmEMail& f) {
        // The last entry is CRANES and not the preselected ACME & SONS, so a preselection that ran
        // again on activation would show in the text read afterwards.
        forms::testing::choose(f.Combo1, f.Combo1.listCount() - 1);
        f.windowActivated(false);  // a message box, or another program, in front of it for a while
        f.windowActivated(true);
        after = f.Combo1.text();
        f.cmdClose.click();
    });
    EXPECT_EQ(after, "CRANES " + kDot + " OFFICE@CRANES.EXAMPLE  BACKUP (*)");
}

TEST_F(MailTest, InContactModeThePersonsEntryIsPreselected)
{
    installAddIn();
    openContactForm({" BOB ", "", "", "", "", "", " bob@acme.example ", ""});
    PrepareEMailForm(QStringLiteral("BOB"), forms::Picture(), forms::Picture(), QStringLiteral("X"));
    QString selected;
    // The form is opened by ShowEMailForm here and not by the main window's button, so mailCompany
    // cannot be used. The player is queued before the call because the form runs inside it.
    modals.onNext<frmEMail>([&](frmEMail& f) {
        selected = f.Combo1.text();
        f.cmdClose.click();
    });

    ShowEMailForm();

    EXPECT_EQ(selected, "ACME & SONS " + kDot + " BOB@ACME.EXAMPLE (BOB - )");
}

}  // namespace
