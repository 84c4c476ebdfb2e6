// The e-mail send: its checks and boxes, the page written afresh, and the one SendMail call with its
// twenty-five arguments.
#include "mail_fixture.h"

#include "common/host_context.h"
#include "common/settings.h"
#include "common/windows_helpers.h"

#include <QApplication>
#include <QFile>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Sends from the e-mail form to an add-in installed inside the test process, whose recorded calls
// sent() returns. Answers to boxes and changes to settings are made before the form opens, because
// the handler given to mailCompany runs while it is shown. What must be known about the open form
// is copied out in the handler, and the calls, boxes, page file and log are checked afterwards.
// The tests cover successful sends, refusals before the add-in is reached, and failures during the
// send.
const QString kDot = QString(QChar(0x00B7));

// Flattens the arguments to text so that a whole call compares as one list. The types are lost on
// the way: an integer 1 and the text "1" look the same.
QStringList texts(const automation::Values& args)
{
    QStringList list;
    for (const automation::Value& v : args)
        list << v.variant().textOrEmpty();
    return list;
}

class SendTest : public MailTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the add-in and the host values are placed on top
        // of it.
        MailTest::SetUp();
        installAddIn();
        Host().strSiteName = QStringLiteral("NORTH SITE");
    }
    QString pagePath() const { return programFile(QStringLiteral("tbltmp.htm")); }
    // The arguments every message carries, with the ones that change filled in.
    QStringList expectedArgs(const QString& subject, const QString& to, const QString& body, int html,
                             const QString& attachment) const
    {
        const HostContext& h = Host();
        // The order is the call's own, counted from 0: the recipient stands at 11 and 12, the
        // subject at 4 and 17, the body at 18, the HTML flag at 19 and the attachment at 20. The
        // folders get a "/" here because they are expected without one; the contact test covers
        // the other forms.
        return {kMailCallerToken, h.strMailPath + "/", h.strLogPath + "/", "PELLORIN", subject, h.strUserAccount,
                h.strUserFullName, h.strUserEmail, GetMachineName(), "NORTH SITE", "NORMAL", to, to, h.strUserEmail,
                h.strUserEmail, "", "", subject, body, QString::number(html), attachment, "", "", "", ""};
    }
};

TEST_F(SendTest, SendsThePageAsTheMessageOrAttachedWithTheComments)
{
    // choose picks the recipient after the format is set; to is the address the add-in must then
    // receive.
    struct Case {
        const char* name;
        bool html;
        std::function<void(frmEMail&)> choose;
        const char* to;
    };
    const Case cases[] = {
        {"directory, HTML", true, [](frmEMail&) {}, "sales@acme.example"},
        {"account, attached", false,
         [](frmEMail& f) {
             forms::testing::click(f.Option4);
             forms::testing::choose(f.Combo2, 1);
         },
         "pclerk@site.example"},
        {"typed, attached", false,
         [](frmEMail& f) {
             forms::testing::click(f.Option5);
             forms::testing::type(f.Text1, QStringLiteral("  Someone@Else.Example "));
         },
         "Someone@Else.Example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and calls add up over the cases, so both are emptied to let index 0 and the counts
        // below refer to this case alone.
        boxes.clear();
        addIn->clearCalls();
        boxes.answerNext(forms::vbYes);
        bool closed = false;
        mailCompany([&](frmEMail& f) {
            forms::testing::click(c.html ? f.Option1 : f.Option2);
            if (!c.html)
                forms::testing::type(f.txtNotes, QStringLiteral("See the sheet."));
            c.choose(f);
            forms::testing::click(f.cmdSend);
            // Nothing here closes the form, so a form no longer loaded was closed by the send
            // itself.
            closed = !f.isLoaded();
        });
        EXPECT_TRUE(closed);
        ASSERT_EQ(sent().size(), 1);
        // As HTML the page's path is the body, the flag is 1 and the attachment is empty.
        // Otherwise the comments are the body, the flag is 0 and the path moves to the attachment.
        EXPECT_EQ(texts(sent()[0].args),
                  expectedArgs("Company Information: ACME & SONS", QString::fromLatin1(c.to),
                               c.html ? pagePath() : QStringLiteral("See the sheet."), c.html ? 1 : 0,
                               c.html ? QString() : pagePath()));
        // The text comparison above would accept "1" as well, so the flag's type is checked on its
        // own.
        EXPECT_EQ(sent()[0].args[19].variant().type(), vb::VarType::Integer);
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.asked(0).title, "Confirm");
        EXPECT_EQ(boxes.asked(0).text, "Are you sure you want to send this item via e-mail?");
        // The second button is No, so pressing Enter without reading the question does not send.
        EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2);
        EXPECT_EQ(boxes.asked(1).title, "Success");
        EXPECT_EQ(boxes.asked(1).text, "E-Mail has been sent successfully.");
        // The page holds the name escaped for HTML, while the subject above carries the plain "&".
        EXPECT_THAT(QString::fromLatin1(page()).toStdString(), ::testing::HasSubstr("ACME &amp; SONS"));
        EXPECT_EQ(main().mousePointer(), forms::vbDefault);
    }
    EXPECT_THAT(printer->jobs(), IsEmpty());
    EXPECT_THAT(modals.shown(), ElementsAre("frmEMail", "frmEMail", "frmEMail"));  // never the print window
}

TEST_F(SendTest, ChecksStopTheSendAndLeaveTheFormOpen)
{
    // Each case spoils one thing the send needs. An empty title means the form refuses without a
    // box, and the focus alone shows the user what is missing.
    struct Case {
        const char* name;
        std::function<void(frmEMail&)> prepare;
        const char* title;  // the box, or "" for none
        const char* text;
        const char* focus;  // the control given the focus, or ""
    };
    const Case cases[] = {
        {"every source switched off",
         [](frmEMail& f) {
             // Option3 is the source chosen when the form opens, as the next case shows by
             // clearing it. Here it is switched off rather than cleared, and both ways must end in
             // the same box.
             f.Option3.setEnabled(false);
             f.Option4.setEnabled(false);
             f.Option5.setEnabled(false);
         },
         "Invalid Configuration", "No available selections for sending e-mail(s). Please contact your administrator.", ""},
        {"no source chosen", [](frmEMail& f) { f.Option3.setValue(false); }, "Invalid Configuration",
         "No available selections for sending e-mail(s). Please contact your administrator.", ""},
        {"no entry chosen", [](frmEMail& f) { f.Combo1.setListIndex(-1); }, "", "", "Combo1"},
        {"no account chosen", [](frmEMail& f) { forms::testing::click(f.Option4); }, "", "", "Combo2"},
        {"typed address without @",
         [](frmEMail& f) {
             forms::testing::click(f.Option5);
             forms::testing::type(f.Text1, QStringLiteral("nobody"));
         },
         "Invalid Address",
         "System cannot send e-mail because it doesn't appear a valid e-mail address has been entered.", "Text1"},
        {"the user says No", [&](frmEMail&) { boxes.answerNext(forms::vbNo); }, "Confirm",
         "Are you sure you want to send this item via e-mail?", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // A page left by an earlier case would hide the result: its absence afterwards shows that
        // the checks run before the page is written.
        QFile::remove(pagePath());
        bool open = false;
        QString focused;
        mailCompany([&](frmEMail& f) {
            QApplication::processEvents();  // the form becomes the active window
            c.prepare(f);
            forms::testing::click(f.cmdSend);
            open = f.isLoaded();
            // The focus is read before the form closes. Qt reports it only for a widget in the
            // active window, which is why events are processed first. With the focus on none of
            // the three fields the name stays empty.
            for (forms::Control* field : std::initializer_list<forms::Control*>{&f.Combo1, &f.Combo2, &f.Text1})
                if (field->hasFocus())
                    focused = field->name();
            // A refused send leaves the form open, so the handler must close it for the modal call
            // to return.
            f.cmdClose.click();
        });
        EXPECT_TRUE(open);
        EXPECT_THAT(sent(), IsEmpty());
        EXPECT_FALSE(QFile::exists(pagePath()));
        if (*c.title) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, c.title);
            EXPECT_EQ(boxes.asked(0).text, c.text);
        } else {
            EXPECT_EQ(boxes.count(), 0);
        }
        if (*c.focus) {
            EXPECT_EQ(focused, c.focus);
        }
    }
}

TEST_F(SendTest, AddressesAndSubjectsWithALineBreakAreRefused)
{
    // A line break ends a mail header, so whatever follows it would count as a header of its own,
    // here a further recipient.
    exec(QStringLiteral("UPDATE Listing SET EMail = ? WHERE Vendor_Number = 'C1'"), {QStringLiteral("a@b.example\nBcc:x@y")});
    exec(QStringLiteral("UPDATE Listing SET Company_Name = ? WHERE Vendor_Number = 'B1'"), {QStringLiteral("BOLTS\r\nBcc: x@y")});
    // Without the confirmation, the one box counted below can only be the refusal.
    AppSettings().blnBypassConfirm = true;
    mailCompany([&](frmEMail& f) {
        // The entry is found by its name, so the test does not depend on the order of the list.
        for (int i = 0; i < f.Combo1.listCount(); ++i)
            if (f.Combo1.list(i).startsWith(QLatin1String("CRANES")))
                forms::testing::choose(f.Combo1, i);
        forms::testing::click(f.cmdSend);
        f.cmdClose.click();
    });
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Invalid Address");

    // The subject takes its name from this caption. The address typed below is valid, so only the
    // subject can stop the second send.
    main().Label2.setCaption(QStringLiteral("BOLTS\r\nBcc: x@y"));
    mailCompany([&](frmEMail& f) {
        forms::testing::click(f.Option5);
        forms::testing::type(f.Text1, QStringLiteral("a@b.example"));
        forms::testing::click(f.cmdSend);
        f.cmdClose.click();
    });
    // The boxes were not cleared in between: index 0 is still the refused address.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).title, "Invalid Subject");
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(SendTest, AFailedSendIsAlwaysShownAndLoggedAndTheFormCloses)
{
    // A text returned by SendMail is taken as the reason for a failure and shown in brackets in
    // the box.
    addIn->setResult(QStringLiteral("SendMail"), automation::Value(vb::Variant(QStringLiteral("Relay refused"))));
    for (const bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "bypassed" : "confirmed");
        AppSettings().blnBypassConfirm = bypass;
        boxes.clear();
        if (!bypass)
            boxes.answerNext(forms::vbYes);
        bool closed = false;
        mailCompany([&](frmEMail& f) {
            forms::testing::click(f.cmdSend);
            closed = !f.isLoaded();
        });
        EXPECT_TRUE(closed);
        // Bypassing removes the confirmation but not the error: two boxes become one.
        ASSERT_EQ(boxes.count(), bypass ? 1 : 2);
        const forms::ShownBox& box = boxes.asked(boxes.count() - 1);
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon(), forms::vbCritical);
        EXPECT_EQ(box.text, "E-Mail was not sent successfully.\r\n(Relay refused)");
    }
    // One line for each run. The log puts a space where the box has a line break, which keeps the
    // entry on one line.
    EXPECT_THAT(host.logLines(), ElementsAre("ERROR: E-Mail was not sent successfully. (Relay refused) (Pellorin)",
                                             "ERROR: E-Mail was not sent successfully. (Relay refused) (Pellorin)"));

    // An add-in that is gone by the time of the send is a failure of the same kind.
    mailCompany([&](frmEMail& f) {
        // Removed while the form is already open, so it is the send that meets the missing add-in.
        // The bypass is still on from the last run, so no answer is queued.
        uninstallAddIn();
        forms::testing::click(f.cmdSend);
    });
    EXPECT_EQ(boxes.asked(boxes.count() - 1).title, "Error");
    EXPECT_THAT(boxes.asked(boxes.count() - 1).text.toStdString(), ::testing::HasSubstr("429"));
}

TEST_F(SendTest, WithoutAFreshPageNothingIsSent)
{
    AppSettings().blnBypassConfirm = true;
    // With this flag set, printing the sheet writes the mail page. The flag is shared, so it is
    // put back before the form makes its own send.
    Printing().blnMailRender = true;
    PrintCompanySheet();  // an earlier page
    Printing().blnMailRender = false;
    // The old page must exist first, or finding none after the send would prove nothing.
    ASSERT_TRUE(QFile::exists(pagePath()));
    // The page is made from this file, so without it the conversion fails.
    QFile::remove(programFile(QStringLiteral("tblpnt.htm")));

    mailCompany([&](frmEMail& f) { forms::testing::click(f.cmdSend); });

    EXPECT_THAT(sent(), IsEmpty());
    // The earlier page must be gone too, or a later send could carry another item's sheet.
    EXPECT_FALSE(QFile::exists(pagePath()));
    // Both boxes report errors, so they appear although confirmations are bypassed.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(0).title, "PL312 : Conversion Error");
    EXPECT_EQ(boxes.asked(1).title, "Error");
    EXPECT_EQ(boxes.asked(1).text, "E-Mail was not sent successfully.\r\n(the page of this item could not be written)");
}

TEST_F(SendTest, InContactModeThePersonsCardIsSentUnderTheirName)
{
    AppSettings().blnBypassConfirm = true;
    // Two edge cases of the folder rule: a path that already ends in "/" and an empty one.
    Host().strMailPath = site.layout().mailDir + "/";
    Host().strLogPath.clear();
    openContactForm({"ANN O'NEIL", "BUYER", "", "", "", "", "Ann@Acme.Example", ""});
    PrepareEMailForm(QStringLiteral("ANN O'NEIL"), forms::Picture(), forms::Picture(), QStringLiteral("X"));
    // The form is opened directly here, not through mailCompany, so the handler is queued by hand,
    // after the form is prepared and before it is shown.
    modals.onNext<frmEMail>([&](frmEMail& f) { forms::testing::click(f.cmdSend); });

    ShowEMailForm();

    ASSERT_EQ(sent().size(), 1);
    const QStringList args = texts(sent()[0].args);
    EXPECT_EQ(args[1], site.layout().mailDir + "/");  // a folder that ends in its separator is passed unchanged
    EXPECT_EQ(args[2], "/");                          // an empty one is the separator alone
    EXPECT_EQ(args[4], "Contact Information: ANN O'NEIL");
    EXPECT_EQ(args[11], "ann@acme.example");
    // The apostrophe is escaped in the page but stays plain in the subject.
    EXPECT_THAT(QString::fromLatin1(page()).toStdString(), ::testing::HasSubstr("ANN O&#39;NEIL"));
    EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
