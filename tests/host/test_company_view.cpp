// The host's read-only company view behind cView, in-process, as the host and then the user use it.
#include "view_fixture.h"

#include "browser/browser.h"
#include "browser/frmDataZoom.h"
#include "common/retry_state.h"
#include "host/cls_main.h"
#include "host/frmCompView.h"

#include <QFile>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Four companies cover the cases between them: A1 has its fields filled and is linked to B2, B2 is
// linked to both A1 and C3, and D4 has no link at all.
class CompanyViewTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because everything below writes into site.
        HostWindowTest::SetUp();
        site.addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME & SONS"), .category = QStringLiteral("VENDORS"),
                            .rating = QStringLiteral("3"), .address1 = QStringLiteral("1 Main St"),
                            .address2 = QStringLiteral("Unit 4"), .city = QStringLiteral("BERN"), .state = QStringLiteral("BE"),
                            .zipCode = QStringLiteral("3000"), .country = QStringLiteral("SWITZERLAND"),
                            .telephone = QStringLiteral("031 555 01"), .fax = QStringLiteral("031 555 02"),
                            .email = QStringLiteral("sales@acme.example"), .webSite = QStringLiteral("www.acme.example")},
                           {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS")},
                           {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES")},
                           {.code = QStringLiteral("D4"), .name = QStringLiteral("DRILLS")}});
        // The padding and lower case are deliberate: ' 031 555 03 ' must show as "031 555 03" and
        // ' tax 7 ' as "TAX 7". xField2 is left alone, so that a gap between two filled attributes
        // is covered too.
        TempSite::exec(site.contactFile(),
                        QStringLiteral("UPDATE Listing SET AltPhone = ' 031 555 03 ', Cell = '079', Pager = '12', "
                                       "xField1 = ' tax 7 ', xField3 = 'net 30' WHERE Vendor_Number = 'A1'"));
        // Both links are stored from B2's side, yet A1's view must list BOLTS as well, so a link
        // has to be found from either end.
        site.addAssociation(QStringLiteral("B2"), QStringLiteral("A1"));
        site.addAssociation(QStringLiteral("B2"), QStringLiteral("C3"));
    }
    using TempSite = testsupport::TempSite;
    // Tests that expect no window ask forms::isLoaded instead of calling this.
    frmCompView& view() { return forms::get<frmCompView>(); }
    const clsMain cls{};
};

TEST_F(CompanyViewTest, ACodeInAnyCaseShowsEveryValueOfThatCompanyWithoutBlockingTheHost)
{
    // The padded lower-case code must still find A1, and the name, which matches no company, must
    // have no influence once a code is given.
    EXPECT_EQ(cls.cView(QStringLiteral(" a1 "), QStringLiteral("NOT THIS NAME")), 1);

    frmCompView& v = view();
    EXPECT_TRUE(v.visible());
    EXPECT_FALSE(v.isModal());
    EXPECT_EQ(v.caption(), "Company Details");
    const std::vector<std::pair<forms::Label*, QString>> shown{
        {&v.label19, "A1"},         {&v.Label18, "ACME & SONS"},        {&v.Label21, "1 Main St"},
        {&v.Label22, "Unit 4"},     {&v.Label23, "BERN"},               {&v.Label24, "BE"},
        {&v.Label25, "3000"},       {&v.Label26, "SWITZERLAND"},        {&v.Label27, "031 555 01"},
        {&v.Label28, "031 555 03"}, {&v.Label29, "079"},                {&v.Label30, "031 555 02"},
        {&v.Label31, "12"},         {&v.Label32, "www.acme.example"},   {&v.Label33, "VENDORS"},
        {&v.Label34, "sales@acme.example"}, {&v.Label20, "GOOD; ABOVE AVERAGE"}, {&v.Label36, " BOLTS"},
        {&v.LH1, "TAX 7"},          {&v.LH2, ""},                       {&v.LH3, "NET 30"},
    };
    // The label's name goes into the message because all the values share this one check.
    for (const auto& [label, value] : shown)
        EXPECT_EQ(label->caption(), value) << label->name().toStdString();
    EXPECT_EQ(v.Label18.toolTipText(), "Company name.");
    EXPECT_EQ(v.Label20.toolTipText(), "Company rating.");
    EXPECT_EQ(v.cmdAttributes.toolTipText(), "Attributes.");
    EXPECT_EQ(v.Command5.toolTipText(), "Click here to close screen.");
    EXPECT_EQ(v.width(), 10230);
    EXPECT_EQ(v.height(), 6705);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CompanyViewTest, ACodeIsNeverFollowedByTheNameAndABlankCodeLooksTheNameUp)
{
    // BOLTS exists, so a fall-back from the unknown code to the name would return 1 here.
    EXPECT_EQ(cls.cView(QStringLiteral("ZZ"), QStringLiteral("BOLTS")), 0);
    EXPECT_FALSE(forms::isLoaded<frmCompView>());  // nothing was shown, nothing keeps the process

    // Two spaces count as no code. The name is then matched without regard to its padding or case.
    EXPECT_EQ(cls.cView(QStringLiteral("  "), QStringLiteral(" bolts ")), 1);
    EXPECT_EQ(view().label19.caption(), "B2");
    // The order of the linked names is not fixed, so the leading space is cut off and the parts
    // are compared as a set.
    const QString line = view().Label36.caption();
    ASSERT_TRUE(line.startsWith(' ')) << line.toStdString();
    EXPECT_THAT(line.mid(1).split(QStringLiteral(", ")), UnorderedElementsAre("ACME & SONS", "CRANES"));
    EXPECT_FALSE(line.endsWith(QStringLiteral(", ")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CompanyViewTest, TheRatingNameFollowsADigitAndAnythingElseLeavesTheDash)
{
    // "0" must give BAD, which shows that zero is not mistaken for a missing rating, while "9" has
    // no name and keeps the dash just as Null does.
    const struct {
        const char* rating;  // nullptr: Null
        const char* shown;
    } cases[] = {{"3", "GOOD; ABOVE AVERAGE"}, {nullptr, "-"}, {"9", "-"}, {"0", "BAD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating ? c.rating : "Null");
        forms::discardAllForms();  // a fresh window each time
        // Null is passed as a null variant, since an empty string would be a different value in
        // the column.
        TempSite::exec(site.contactFile(), QStringLiteral("UPDATE Listing SET Rating = ? WHERE Vendor_Number = 'C3'"),
                       {c.rating ? vb::Variant(QString::fromLatin1(c.rating)) : vb::Variant::null()});
        ASSERT_EQ(cls.cView(QStringLiteral("C3"), QString()), 1);
        EXPECT_EQ(view().Label20.caption(), c.shown);
    }
    // A1 still carries rating 3, but the row naming it is gone. That case reads "Undefined." and
    // is thus told apart from the dash.
    TempSite::exec(site.contactFile(), QStringLiteral("DELETE FROM Ratings WHERE rValue = '3'"));
    ASSERT_EQ(cls.cView(QStringLiteral("A1"), QString()), 1);
    EXPECT_EQ(view().Label20.caption(), "Undefined.");
}

TEST_F(CompanyViewTest, AnotherViewFillsTheSameWindowAndOneThatFindsNothingLeavesIt)
{
    ASSERT_EQ(cls.cView(QStringLiteral("A1"), QString()), 1);
    // The address is kept to prove that the second view refills this window and does not open
    // another.
    frmCompView* first = &view();
    ASSERT_EQ(cls.cView(QStringLiteral("C3"), QString()), 1);
    EXPECT_EQ(&view(), first);
    EXPECT_EQ(view().Label18.caption(), "CRANES");

    // The failed lookup must not touch the window: CRANES from the view before has to stay on
    // show.
    EXPECT_EQ(cls.cView(QStringLiteral("ZZ"), QString()), 0);
    EXPECT_EQ(view().Label18.caption(), "CRANES");
    EXPECT_TRUE(view().visible());

    // D4 has no links, so its line gets a text of its own in place of a list.
    ASSERT_EQ(cls.cView(QStringLiteral("D4"), QString()), 1);
    EXPECT_EQ(view().Label36.caption(), "(None.)");
}

TEST_F(CompanyViewTest, AnUnreadableDatabaseIsReportedOnceAfterEveryAttemptAndShowsNothing)
{
    // With the file moved away each attempt to open it fails. The assertion stops the test if the
    // move did not work, as the view would then succeed.
    ASSERT_TRUE(QFile::rename(site.contactFile(), site.contactFile() + QStringLiteral(".away")));

    EXPECT_EQ(cls.cView(QStringLiteral("A1"), QString()), 0);

    EXPECT_FALSE(forms::isLoaded<frmCompView>());
    // One box is expected however many attempts were made, and the count is asserted before box 0
    // is read.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL374 : Retrieval Error");
    // Just the start is compared; the detail after the parenthesis is left open.
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Could not retrieve data from database.\r\n(")));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(host.logLines(), ElementsAre("ERROR: PL374 : Retrieval Error (Pellorin)"));
    ASSERT_TRUE(QFile::rename(site.contactFile() + QStringLiteral(".away"), site.contactFile()));
}

TEST_F(CompanyViewTest, ACaptionZoomsItsValue)
{
    ASSERT_EQ(cls.cView(QStringLiteral("B2"), QString()), 1);
    QStringList zoomed;
    // The handlers are queued before the clicks because each zoom window is modal and has to be
    // answered while its click is still running. Each one notes the text, then closes the window.
    for (int i = 0; i < 3; ++i)
        modals.onNext<frmDataZoom>([&](frmDataZoom& zoom) {
            zoomed << zoom.Text1.text();
            zoom.cmdCancel.click();
        });

    forms::testing::click(view().Label37);
    forms::testing::click(view().Label17);
    forms::testing::click(view().Label35);

    ASSERT_EQ(zoomed.size(), 3);
    EXPECT_EQ(zoomed[0], "B2");
    EXPECT_EQ(zoomed[1], "AVERAGE");
    // The expected text is taken from the label itself, because the order of the linked names may
    // vary.
    EXPECT_EQ(zoomed[2], view().Label36.caption());
}

TEST_F(CompanyViewTest, TheAttributesOpenReadOnlyWithTheUpperCasedValues)
{
    QList<QStringList> shown;
    // The recorder has to be in place before the click, so that the values land in shown.
    CompanyCommandHooks().showAttributeValues = [&](const QStringList& values) { shown << values; };
    ASSERT_EQ(cls.cView(QStringLiteral("A1"), QString()), 1);

    forms::testing::click(view().cmdAttributes);

    ASSERT_EQ(shown.size(), 1);
    // Six values are passed even when most are blank. An empty one keeps its place, so "NET 30"
    // stays third.
    EXPECT_THAT(shown[0], ElementsAre("TAX 7", "", "NET 30", "", "", ""));
}

TEST_F(CompanyViewTest, ClosingTheViewEndsTheProcess)
{
    ASSERT_EQ(cls.cView(QStringLiteral("A1"), QString()), 1);

    // Escape pressed on the close button must work like a click on it.
    forms::testing::pressKey(view().Command5, forms::vbKeyEscape);

    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(forms::isLoaded<frmCompView>());
}

}  // namespace
