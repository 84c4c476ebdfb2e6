// The attributes window read-only and editable, and the header editor.
#include "company_fixture.h"

#include "companies/frmAddParams.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class AttributesTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")}});
        // There is no WHERE clause, so each listed company gets these two values. The other
        // attributes are left as they were, which gives the windows both filled and blank boxes to
        // show.
        exec(QStringLiteral("UPDATE Listing SET xField1 = 'TAX 7', xField3 = 'NET 30'"));
    }
    // One line for each of the six attributes: caption, text, locked or open, colour and tab stop,
    // with "|disabled" added when it applies. The disabled state is read through the accessibility
    // interface, so it is what a screen reader would be told.
    static QStringList looks(frmAddParams& f)
    {
        QStringList rows;
        for (std::size_t i = 0; i < 6; ++i) {
            forms::TextBox& box = *f.values()[i];
            rows << f.headers()[i]->caption() + "|" + box.text() + "|" + (box.locked() ? "locked" : "open") + "|" +
                        (box.backColor() == forms::vbWhite ? "white" : "grey") + "|" + (box.tabStop() ? "tab" : "-") +
                        (QAccessible::queryAccessibleInterface(box.widget())->state().disabled ? "|disabled" : "");
        }
        return rows;
    }
};

TEST_F(AttributesTest, ViewAttributesShowsTheHeadersAndValuesReadOnly)
{
    // Header 2 loses its row altogether and then shows one blank as its caption, in a grey box
    // that keeps its tab stop. Headers 5 and 6 read "(Undefined)" and lose theirs. The blank after
    // Rate is kept, so its caption becomes "Rate :".
    exec(QStringLiteral("DELETE FROM Keys WHERE Key = 'ATTR2H'"));
    exec(QStringLiteral("UPDATE Keys SET Val = 'Rate ' WHERE Key = 'ATTR4H'"));
    start();
    chooseCompany(QStringLiteral("ACME"));
    QStringList seen;
    // Starts as true, so the check below also fails when the handler never ran.
    bool saveShown = true;
    modals.onNext<frmAddParams>([&](frmAddParams& f) {
        seen = looks(f);
        saveShown = f.cmdSave.visible();
        f.cmdClose.click();
    });

    main().menAttributes.click();

    // the greyed boxes are reported as the screen shows them: disabled
    EXPECT_THAT(seen, ElementsAre("EIN / Tax ID:|TAX 7|locked|white|tab", "| |locked|grey|tab|disabled",
                                  "Contract Expiration Date:|NET 30|locked|white|tab", "Rate :| |locked|white|tab",
                                  "(Undefined)| |locked|grey|-|disabled", "(Undefined)| |locked|grey|-|disabled"));
    EXPECT_FALSE(saveShown);
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(AttributesTest, TheEntryFormsAttributesComeBackCleanedAndEmptyAsOneBlank)
{
    start();
    chooseCompany(QStringLiteral("ACME"));
    whenEntryFormShows([this](frmAddEntry& e) {
        // Queued from inside the entry form's handler, because the attributes window opens on top
        // of that form and both are open at once.
        modals.onNext<frmAddParams>([](frmAddParams& f) {
            EXPECT_FALSE(f.t1.locked());
            // Attribute 5 has no header, so its box stays locked even where the others can be
            // edited.
            EXPECT_TRUE(f.t5.locked());
            typeInto(f.t1, QStringLiteral("  o'hara tax "));
            typeInto(f.t3, QString());
            f.cmdSave.click();
        });
        e.cmdAttributes.click();
        // The text is trimmed, put in upper case and its apostrophe turned into a backtick. An
        // emptied box comes back as one blank, not as an empty caption.
        EXPECT_EQ(e.LH1.caption(), "O`HARA TAX");
        EXPECT_EQ(e.LH3.caption(), " ");
        e.Command5.click();
    });
    main().Command12.click();
    EXPECT_EQ(listing(QStringLiteral("A1"), QStringLiteral("xField1")), "TAX 7");  // stored only by the entry save
}

TEST_F(AttributesTest, TheHeaderEditorStoresEachHeaderAndAMissingOneToo)
{
    // With no row for header 6 an UPDATE alone would change nothing, so the save has to add the
    // row.
    exec(QStringLiteral("DELETE FROM Keys WHERE Key = 'ATTR6H'"));
    exec(QStringLiteral("UPDATE Keys SET Val = 'Rate ' WHERE Key = 'ATTR4H'"));
    start();
    QStringList shown;
    modals.onNext<frmAddParamsHdr>([&](frmAddParamsHdr& f) {
        for (forms::TextBox* b : f.boxes())
            shown << b->text();
        f.t2.setText(QStringLiteral("Owner's ref"));
        f.t6.setText(QStringLiteral("Region"));
        f.cmdSave.click();
    });

    ShowAttributeHeaderEditor();

    // The editor shows Rate without its trailing blank, and the missing header 6 as an empty box.
    EXPECT_THAT(shown, ElementsAre("EIN / Tax ID", "Contract #", "Contract Expiration Date", "Rate", "", ""));
    // The question mark stands for exactly one character in this LIKE, which picks ATTR1H to
    // ATTR6H. Headers get the backtick for an apostrophe but keep their lower case, unlike the
    // attribute values.
    EXPECT_THAT(rows(QStringLiteral("SELECT Val FROM Keys WHERE Key LIKE 'ATTR?H' ORDER BY Key")),
                ElementsAre("EIN / Tax ID", "Owner`s ref", "Contract Expiration Date", "Rate", "", "Region"));
    EXPECT_THAT(boxTexts(), ElementsAre("Success: Attribute headers successfully updated."));
    EXPECT_EQ(modals.leftOpen(), 0);
}

// Another administrator changes another header while the editor is open: it stays.
TEST_F(AttributesTest, TheHeaderEditorStoresOnlyTheHeadersThisUserChanged)
{
    start();
    modals.onNext<frmAddParamsHdr>([&](frmAddParamsHdr& f) {
        // Written after the editor has filled its boxes, so box 3 still holds the old header.
        // Storing all six boxes would put that text back over Renewal.
        exec(QStringLiteral("UPDATE Keys SET Val = 'Renewal' WHERE Key = 'ATTR3H'"));
        f.t2.setText(QStringLiteral("Owner"));
        f.cmdSave.click();
    });
    ShowAttributeHeaderEditor();
    EXPECT_THAT(rows(QStringLiteral("SELECT Key, Val FROM Keys WHERE Key IN ('ATTR2H', 'ATTR3H') ORDER BY Key")),
                ElementsAre("ATTR2H|Owner", "ATTR3H|Renewal"));
}

// A header pasted longer than the column takes is cut to what it holds, as typing stops there; a
// header with a control character the import would refuse is refused by name and nothing is stored.
TEST_F(AttributesTest, TheHeaderEditorTakesWhatTheColumnHoldsAndRefusesAControlCharacter)
{
    start();
    // With the eight digits added below the clipboard holds 50 characters, of which the box keeps
    // the first 40.
    const QString fifty = QStringLiteral("Forty characters of a header, and ten more");  // 42
    modals.onNext<frmAddParamsHdr>([&](frmAddParamsHdr& f) {
        f.t1.setText(QString());
        QApplication::clipboard()->setText(fifty + QStringLiteral("12345678"));
        f.t1.setFocus();
        // Pasted through the line edit itself, so that the box's own length limit does the
        // cutting.
        static_cast<QLineEdit*>(f.t1.widget())->paste();
        EXPECT_EQ(f.t1.text(), fifty.left(40));
        f.t3.setText(QStringLiteral("Due\tDate"));
        // The tab makes this save fail with a message while the editor stays open. The second
        // save, with a plain blank in its place, then succeeds in the same window, which is why
        // two boxes are expected in this order.
        f.cmdSave.click();
        f.t3.setText(QStringLiteral("Due Date"));
        f.cmdSave.click();
    });

    ShowAttributeHeaderEditor();

    EXPECT_THAT(boxTexts(), ElementsAre("Invalid Character: This entry cannot be saved because its Attribute 3 Header "
                                        "holds a control character!",
                                        "Success: Attribute headers successfully updated."));
    EXPECT_THAT(rows(QStringLiteral("SELECT Val FROM Keys WHERE Key IN ('ATTR1H', 'ATTR3H') ORDER BY Key")),
                ElementsAre(fifty.left(40), "Due Date"));
}

}  // namespace
