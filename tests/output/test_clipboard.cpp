// The clipboard copies of the shown company and of the person in the contact form, byte for byte.
#include "browser/browser_fixture.h"

#include "common/settings.h"
#include "contacts/frmAddContact.h"
#include "output/frmConClip.h"
#include "output/frmMainClip.h"

#include <array>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One company with nearly every field filled and a few left empty, so that the expected texts show
// which empty fields still give a line. Each test builds its own fixture, so the clipboard starts
// with no text and no clears counted.
class ClipboardTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .address1 = QStringLiteral("1 MAIN ST"), .address2 = QString(), .city = QStringLiteral("SPRINGFIELD"),
                       .state = QStringLiteral("IL"), .zipCode = QStringLiteral("62701"), .country = QStringLiteral("USA"),
                       .telephone = QStringLiteral("555-0100"), .fax = QStringLiteral("555-0101"),
                       .email = QStringLiteral("SALES@ACME.EXAMPLE"), .webSite = QStringLiteral("WWW.ACME.EXAMPLE"),
                       .notes = QStringLiteral("Line one") + kCrLf + QStringLiteral("Line two")}});
        // The values 'tax 9' and 'x' are stored in lower case and are expected as TAX 9 and X in
        // the copies. The third and sixth fields are empty.
        exec(QStringLiteral("UPDATE Listing SET AltPhone = '555-0102', Cell = '555-0103', Pager = '555-0104', "
                            "xField1 = 'tax 9', xField2 = 'C-7', xField3 = '', xField4 = '40', xField5 = 'x', xField6 = '' "
                            "WHERE Vendor_Number = 'A1'"));
        // headers: a defined one, a blank one, a missing row; the rest as the upgrade left them
        exec(QStringLiteral("DELETE * FROM Keys WHERE Key = 'ATTR3H'"));
        // Two spaces, not an empty string: the titled copy is expected to hold exactly these two
        // spaces as a line between the tax and rate lines.
        exec(QStringLiteral("UPDATE Keys SET Val = '  ' WHERE Key = 'ATTR2H'"));
    }
    // The company dialog from the main window's clipboard button; `user` plays it.
    void companyDialog(const std::function<void(frmMainClip&)>& user)
    {
        // The handler has to be in place before the click, because the click opens the dialog and
        // the handler is what plays and closes it.
        modals.onNext<frmMainClip>(user);
        forms::testing::click(main().Command1);
    }

    forms::testing::MemoryClipboard clipboard;
};

TEST_F(ClipboardTest, TheCompanyWithTitlesAsTheDialogOpens)
{
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    companyDialog([&](frmMainClip& clip) {
        EXPECT_EQ(clip.caption(), "Copy to Clipboard");
        EXPECT_TRUE(samePicture(clip.Picture1.picture(), main().Picture1.picture()));
        // The answer is queued before the click that asks the question.
        boxes.answerNext(forms::vbYes);
        clip.Command20.click();
        EXPECT_TRUE(clip.isLoaded());  // it stays open after a copy
        clip.Command5.click();
    });

    // The boxes ticked at opening leave out the company code and the category. The empty second
    // address still gives its title with nothing after it, and the notes keep their own break, so
    // their second line has no title.
    EXPECT_EQ(clipboard.text(), "COMPANY NAME: ACME" + kCrLf + "ADDRESS (1): 1 MAIN ST" + kCrLf + "ADDRESS (2): " + kCrLf +
                                    "CITY: SPRINGFIELD" + kCrLf + "STATE / PROVINCE: IL" + kCrLf + "ZIP CODE: 62701" + kCrLf +
                                    "COUNTRY: USA" + kCrLf + "TELEPHONE NUMBER: 555-0100" + kCrLf +
                                    "ALT. TELEPHONE NUMBER: 555-0102" + kCrLf + "FAX NUMBER: 555-0101" + kCrLf +
                                    "PAGER NUMBER: 555-0104" + kCrLf + "CELLULAR NUMBER: 555-0103" + kCrLf +
                                    "WEB SITE: WWW.ACME.EXAMPLE" + kCrLf + "E-MAIL: SALES@ACME.EXAMPLE" + kCrLf +
                                    "NOTES: Line one" + kCrLf + "Line two" + kCrLf + "EIN / TAX ID: TAX 9" + kCrLf +
                                    "  " + kCrLf + "STANDARD RATE: 40" + kCrLf);
    // One copy clears the clipboard once; later tests use this count to tell whether a copy
    // reached it.
    EXPECT_EQ(clipboard.clears(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Copy to Clipboard");
    EXPECT_EQ(boxes.asked(0).text, "Do you want field titles to accompany the data?");
    EXPECT_EQ(boxes.asked(0).buttons, forms::vbYesNo | forms::vbInformation | forms::vbDefaultButton1);
}

TEST_F(ClipboardTest, EveryCompanyFieldBareOrNone)
{
    AppSettings().blnBypassConfirm = true;  // the question is asked all the same
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    companyDialog([&](frmMainClip& clip) {
        // Ticks every box, so the code, the category and the remaining extra fields join the copy.
        clip.Command4.click();
        boxes.answerNext(forms::vbNo);
        clip.Command20.click();
        // Without titles the empty second address leaves a blank line, seen as two breaks in a row
        // after 1 MAIN ST, while the empty third and sixth extra fields leave none. The code
        // carries a trailing space.
        EXPECT_EQ(clipboard.text(), "ACME" + kCrLf + "A1 " + kCrLf + "1 MAIN ST" + kCrLf + kCrLf + "SPRINGFIELD" + kCrLf +
                                        "IL" + kCrLf + "62701" + kCrLf + "USA" + kCrLf + "555-0100" + kCrLf + "555-0102" +
                                        kCrLf + "555-0101" + kCrLf + "555-0104" + kCrLf + "555-0103" + kCrLf +
                                        "WWW.ACME.EXAMPLE" + kCrLf + "SALES@ACME.EXAMPLE" + kCrLf + "VENDORS" + kCrLf +
                                        "Line one" + kCrLf + "Line two" + kCrLf + "TAX 9" + kCrLf + "C-7" + kCrLf + "40" +
                                        kCrLf + "X" + kCrLf);
        // Unticks every box. Copying then still clears the clipboard and leaves it empty, so the
        // earlier text does not stay behind.
        clip.Command3.click();
        clip.Command20.click();
        EXPECT_EQ(clipboard.text(), "");
        EXPECT_EQ(clipboard.clears(), 2);

        // Ends with Check17 as the only ticked box, whatever it held before, so the copy is the
        // code line alone.
        clip.Check17.setValue(forms::vbUnchecked);
        clip.Check17.setValue(forms::vbChecked);
        boxes.answerNext(forms::vbYes);
        clip.Command20.click();
        EXPECT_EQ(clipboard.text(), "COMPANY CODE: A1 " + kCrLf);
        clip.Command5.click();
    });
    // Three copies, three questions: the one with nothing ticked asks as well, although no answer
    // was queued for it.
    EXPECT_EQ(boxes.count(), 3);
}

TEST_F(ClipboardTest, TheNotesKeepTheirOwnLineBreaks)
{
    // A lone line feed, a lone carriage return and a pair, so any conversion of breaks would show.
    // There is no WHERE clause, which is harmless with a single company in the table.
    exec(QStringLiteral("UPDATE Listing SET Notes = ?"), {QStringLiteral("a\nb\rc\r\nd")});
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    companyDialog([&](frmMainClip& clip) {
        boxes.answerNext(forms::vbYes);
        clip.Command20.click();
        clip.Command5.click();
    });

    EXPECT_TRUE(clipboard.text().contains("NOTES: a\nb\rc\r\nd" + kCrLf)) << clipboard.text().toStdString();
}

TEST_F(ClipboardTest, NoCompanyNoDialog)
{
    // A category without companies leaves the main window with none shown. No handler is queued,
    // since no dialog may open.
    site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
    startBrowsing();
    chooseCategory(QStringLiteral("EMPTY"));

    forms::testing::click(main().Command1);

    EXPECT_THAT(modals.shown(), IsEmpty());
}

TEST_F(ClipboardTest, ThePersonWithTheCompanyOrNothingWithoutAName)
{
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    // the contact form, loaded and filled as its opener leaves it
    frmAddContact& form = forms::get<frmAddContact>();
    // The order matters: position i in this array, in the values and in contactBoxes all mean the
    // same field.
    const std::array<forms::TextBox*, 8> fields{&form.Text1, &form.Text2, &form.Text3, &form.Text4,
                                                &form.Text5, &form.Text6, &form.Text7, &form.Text8};
    const QStringList values{"ANNA", "BUYER", "", "X12", "555 9", "", "ANNA@ACME.EXAMPLE", "Tea." + kCrLf + "Coffee."};
    frmConClip& clip = forms::get<frmConClip>();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setText(values[static_cast<qsizetype>(i)]);
        // The dialog gets pointers to the form's own boxes, not their texts. A later change in the
        // form therefore reaches the next copy without filling these again.
        clip.contactBoxes[i] = fields[i];
    }
    EXPECT_EQ(clip.Check1.value(), forms::vbUnchecked);
    EXPECT_EQ(clip.Check2.value(), forms::vbUnchecked);
    // Both company boxes start unticked; ticking them puts the company name and code ahead of the
    // person.
    clip.Check1.setValue(forms::vbChecked);
    clip.Check2.setValue(forms::vbChecked);
    boxes.answerNext(forms::vbYes);
    clip.Command20.click();
    // The empty values at positions 2 and 5 still give the HOME and PAGER titles with nothing
    // after them.
    EXPECT_EQ(clipboard.text(), "COMPANY NAME: ACME" + kCrLf + "COMPANY CODE: A1 " + kCrLf + "FULL NAME: ANNA" + kCrLf +
                                    "TITLE / POSITION: BUYER" + kCrLf + "HOME #: " + kCrLf + "WORK # / EXTENSION: X12" +
                                    kCrLf + "CELLULAR #: 555 9" + kCrLf + "PAGER # / PIN: " + kCrLf +
                                    "E-MAIL: ANNA@ACME.EXAMPLE" + kCrLf + "NOTES: Tea." + kCrLf + "Coffee." + kCrLf);

    // Spaces alone count as no name. The copy stops before the question and before the clearing,
    // so the clipboard keeps the previous text in full.
    form.Text1.setText(QStringLiteral("   "));
    clip.Command20.click();
    EXPECT_EQ(boxes.count(), 1);  // no question
    EXPECT_EQ(clipboard.clears(), 1);
    EXPECT_EQ(clipboard.text(), "COMPANY NAME: ACME" + kCrLf + "COMPANY CODE: A1 " + kCrLf + "FULL NAME: ANNA" + kCrLf +
                                    "TITLE / POSITION: BUYER" + kCrLf + "HOME #: " + kCrLf + "WORK # / EXTENSION: X12" +
                                    kCrLf + "CELLULAR #: 555 9" + kCrLf + "PAGER # / PIN: " + kCrLf +
                                    "E-MAIL: ANNA@ACME.EXAMPLE" + kCrLf + "NOTES: Tea." + kCrLf + "Coffee." + kCrLf);
    // This dialog was fetched directly and not played through a modal handler, so the test unloads
    // it itself.
    clip.unload();
}

}  // namespace
