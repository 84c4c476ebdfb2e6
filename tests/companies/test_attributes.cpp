// The attributes window read-only and editable, and the header editor.
#include "company_fixture.h"

#include "companies/frmAddParams.h"

#include <QApplication>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class AttributesTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")}});
        exec(QStringLiteral("UPDATE Listing SET xField1 = 'TAX 7', xField3 = 'NET 30'"));
    }
    static QStringList looks(frmAddParams& f)
    {
        QStringList rows;
        for (std::size_t i = 0; i < 6; ++i) {
            forms::TextBox& box = *f.values()[i];
            rows << f.headers()[i]->caption() + "|" + box.text() + "|" + (box.locked() ? "locked" : "open") + "|" +
                        (box.backColor() == forms::vbWhite ? "white" : "grey") + "|" + (box.tabStop() ? "tab" : "-");
        }
        return rows;
    }
};

TEST_F(AttributesTest, ViewAttributesShowsTheHeadersAndValuesReadOnly)
{
    exec(QStringLiteral("DELETE FROM Keys WHERE Key = 'ATTR2H'"));
    exec(QStringLiteral("UPDATE Keys SET Val = 'Rate ' WHERE Key = 'ATTR4H'"));
    start();
    chooseCompany(QStringLiteral("ACME"));
    QStringList seen;
    bool saveShown = true;
    modals.onNext<frmAddParams>([&](frmAddParams& f) {
        seen = looks(f);
        saveShown = f.cmdSave.visible();
        f.cmdClose.click();
    });

    main().menAttributes.click();

    EXPECT_THAT(seen, ElementsAre("EIN / Tax ID:|TAX 7|locked|white|tab", "| |locked|grey|tab",
                                  "Contract Expiration Date:|NET 30|locked|white|tab", "Rate :| |locked|white|tab",
                                  "(Undefined)| |locked|grey|-", "(Undefined)| |locked|grey|-"));
    EXPECT_FALSE(saveShown);
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(AttributesTest, TheEntryFormsAttributesComeBackCleanedAndEmptyAsOneBlank)
{
    start();
    chooseCompany(QStringLiteral("ACME"));
    whenEntryFormShows([this](frmAddEntry& e) {
        modals.onNext<frmAddParams>([](frmAddParams& f) {
            EXPECT_FALSE(f.t1.locked());
            EXPECT_TRUE(f.t5.locked());
            typeInto(f.t1, QStringLiteral("  o'hara tax "));
            typeInto(f.t3, QString());
            f.cmdSave.click();
        });
        e.cmdAttributes.click();
        EXPECT_EQ(e.LH1.caption(), "O`HARA TAX");
        EXPECT_EQ(e.LH3.caption(), " ");
        e.Command5.click();
    });
    main().Command12.click();
    EXPECT_EQ(listing(QStringLiteral("A1"), QStringLiteral("xField1")), "TAX 7");  // stored only by the entry save
}

TEST_F(AttributesTest, TheHeaderEditorStoresEachHeaderAndAMissingOneToo)
{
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

    EXPECT_THAT(shown, ElementsAre("EIN / Tax ID", "Contract #", "Contract Expiration Date", "Rate", "", ""));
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
        exec(QStringLiteral("UPDATE Keys SET Val = 'Renewal' WHERE Key = 'ATTR3H'"));
        f.t2.setText(QStringLiteral("Owner"));
        f.cmdSave.click();
    });
    ShowAttributeHeaderEditor();
    EXPECT_THAT(rows(QStringLiteral("SELECT Key, Val FROM Keys WHERE Key IN ('ATTR2H', 'ATTR3H') ORDER BY Key")),
                ElementsAre("ATTR2H|Owner", "ATTR3H|Renewal"));
}

}  // namespace
