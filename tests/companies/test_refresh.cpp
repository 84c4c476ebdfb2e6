// After a company's add, edit or delete the main window updates its lists in place: what the user
// sees is exactly what reading every list again would show.
#include "company_fixture.h"

#include "browser/access_rights.h"

#include <gmock/gmock.h>

namespace {

enum class Change { Add, Edit, Delete };

// One change to make and the state around it. An empty string marks a field the change has no use
// for: a delete has no new name or category, and a system code is not typed.
struct Case {
    const char* what;
    const char* category;  // the filter before
    const char* shown;     // the company shown before
    Change change;
    const char* code;      // added (a new code), or the company edited
    const char* name;      // its new name
    const char* into;      // its category
    const char* after;     // the filter after
    bool systemCode = false;  // the code given by the system, the settings read again after the save
};

// VENDORS starts as BOLTS, CRANES, DRILL-BITS, ÉCLAIRS, GEARS, and the new names are chosen for
// their place in it: ANVILS goes first, ZEPHYR last, DRILLS in the middle, and DRILLBITS stays
// where DRILL-BITS was. After an add or edit the filter is the saved company's category, even when
// all categories were shown before; a delete leaves the filter alone.
const Case kCases[] = {
    {"NewNameSortingFirst", "VENDORS", "CRANES", Change::Add, "A0", "ANVILS", "VENDORS", "VENDORS"},
    {"NewNameSortingLast", "VENDORS", "CRANES", Change::Add, "Z9", "ZEPHYR", "VENDORS", "VENDORS"},
    {"NewNameSortingBetween", "VENDORS", "GEARS", Change::Add, "E5", "DRILLS", "VENDORS", "VENDORS"},
    {"NewNameEqualToAnotherButForAnAccent", "VENDORS", "CRANES", Change::Add, "E7", "ECLAIRS", "VENDORS", "VENDORS"},
    {"NewCompanyOutsideTheSelectedCategory", "VENDORS", "CRANES", Change::Add, "S1", "SWEEPERS", "SERVICES", "SERVICES"},
    {"NewCompanyWithASystemCode", "VENDORS", "GEARS", Change::Add, "", "FORGES", "VENDORS", "VENDORS", true},
    {"NewCompanyWithASystemCodeSortingFirst", "VENDORS", "CRANES", Change::Add, "", "AXLES", "VENDORS", "VENDORS", true},
    {"NewCompanyWhileEveryCategoryIsShown", " ALL CATEGORIES", "HAULERS", Change::Add, "E5", "EMBERS", "VENDORS",
     "VENDORS"},
    {"RenameThatMoves", "VENDORS", "BOLTS", Change::Edit, "B2", "WRENCHES", "VENDORS", "VENDORS"},
    {"RenameThatKeepsItsPlace", "VENDORS", "DRILL-BITS", Change::Edit, "D4", "DRILLBITS", "VENDORS", "VENDORS"},
    {"CategoryChange", "VENDORS", "CRANES", Change::Edit, "C3", "CRANES", "SERVICES", "SERVICES"},
    {"EditWhileEveryCategoryIsShown", " ALL CATEGORIES", "GEARS", Change::Edit, "G7", "COGS", "VENDORS", "VENDORS"},
    {"DeleteOfTheLastEntry", "VENDORS", "GEARS", Change::Delete, "G7", "", "", "VENDORS"},
    {"DeleteOfTheFirstEntry", "VENDORS", "BOLTS", Change::Delete, "B2", "", "", "VENDORS"},
    {"DeleteOfTheOnlyEntry", "SERVICES", "HAULERS", Change::Delete, "H8", "", "", "SERVICES"},
    {"DeleteWhileEveryCategoryIsShown", " ALL CATEGORIES", "DRILL-BITS", Change::Delete, "D4", "", "", " ALL CATEGORIES"},
};

// GoogleTest finds this overload by its name and prints the case's label in a failure instead of
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class RefreshTest : public CompanyTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // A second category gives the cases somewhere to move a company to. HAULERS is its only
        // company, so deleting it leaves an empty list.
        exec(QStringLiteral("INSERT INTO Categories (Category) VALUES ('SERVICES')"));
        // The first of VENDORS has no rating: the company shown before it keeps the tooltip.
        addCompanies({{.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("5")},
                      {.code = QStringLiteral("D4"), .name = QStringLiteral("DRILL-BITS"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("1")},
                      {.code = QStringLiteral("E6"), .name = QStringLiteral("ÉCLAIRS"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("4")},
                      {.code = QStringLiteral("G7"), .name = QStringLiteral("GEARS"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("3")},
                      {.code = QStringLiteral("H8"), .name = QStringLiteral("HAULERS"), .category = QStringLiteral("SERVICES"),
                       .rating = QStringLiteral("2")}});
        addPeople({{.companyCode = QStringLiteral("C3"), .name = QStringLiteral("ANNA"), .title = QStringLiteral("BUYER")},
                   {.companyCode = QStringLiteral("C3"), .name = QStringLiteral("BOB")},
                   {.companyCode = QStringLiteral("G7"), .name = QStringLiteral("CARL")}});
        // Codes are typed by hand unless a case sets systemCode, which turns this back to 1 before
        // the window starts.
        setSecurity(QStringLiteral("AutoInc"), QStringLiteral("0"));
    }
    // The category, then the first of `names` its list has (else its first company).
    void choose(const QString& category, const QStringList& names)
    {
        // The category comes first because it decides what Combo2 lists. With {"BOLTS",
        // "WRENCHES"} after that rename, BOLTS is gone and WRENCHES is chosen; after CRANES moved
        // to SERVICES neither name is in VENDORS, so the first company is taken. An empty list
        // leaves nothing to choose.
        chooseCategory(category);
        const QStringList listed = comboEntries(main().Combo2);
        for (const QString& name : names)
            if (listed.contains(name))
                return chooseCompany(name);
        if (!listed.isEmpty())
            chooseCompany(listed.front());
    }
};

TEST_P(RefreshTest, TheWindowIsWhatReadingEveryListAgainShows)
{
    // The change is made once and the window recorded. The test then goes back to the same filter,
    // reads every list again and records the window a second time; the two records must be equal.
    const Case& c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    const QString into = QString::fromLatin1(c.into);
    if (c.systemCode) {
        setSecurity(QStringLiteral("AutoInc"), QStringLiteral("1"));
        setSecurity(QStringLiteral("NextNum"), QStringLiteral("500"));
    }
    start();
    choose(QString::fromLatin1(c.category), {QString::fromLatin1(c.shown)});
    // The place is noted before the change because a deleted company can no longer be looked up.
    // Only the delete branch at the end uses it.
    const int shownAt = main().Combo2.listIndex();

    switch (c.change) {
    case Change::Add:
        whenEntryFormShows([&](frmAddEntry& f) {
            if (!c.systemCode)
                typeInto(f.Text1, QString::fromLatin1(c.code));
            typeInto(f.Text2, name);
            pick(f.Combo3, into);
            f.Command16.click();
        });
        main().Command14.click();
        break;
    case Change::Edit:
        whenEntryFormShows([&](frmAddEntry& f) {
            typeInto(f.Text2, name);
            pick(f.Combo3, into);
            f.Command16.click();
        });
        main().Command12.click();
        break;
    case Change::Delete:
        // The answer is queued before the click, since the delete asks its question during the
        // click.
        boxes.answerNext(forms::vbYes);
        main().Command13.click();
        break;
    }
    // These checks are fatal because comparing two windows means nothing if a form stayed open or
    // the filter is not the expected one.
    ASSERT_EQ(modals.leftOpen(), 0);
    ASSERT_EQ(main().Combo1.text(), QString::fromLatin1(c.after));
    if (c.systemCode) {
        ASSERT_EQ(main().Label22.caption(), QStringLiteral("500 "));
    }
    // Must be taken before choose() below, which changes the very window being recorded.
    const QStringList fast = windowState();

    // The same window from the same choice, every list read again.
    choose(QString::fromLatin1(c.category), {QString::fromLatin1(c.shown), name});
    if (c.change != Change::Delete) {
        reloadEverything(QString::fromLatin1(c.after), name);
    } else {
        // After a delete no company is named for the reload, so the test repeats the delete's
        // choice of neighbour. GEARS stood at index 4, so index 3 of the four left is shown and
        // the label reads "4 / 4". BOLTS stood at 0, so the new first entry is shown with "1 / 4".
        // An index of 2 or less always goes to the first entry.
        reloadEverything(QString::fromLatin1(c.after), QString());
        // the delete's own last steps: a neighbour shown, the pointer written
        if (shownAt > 2)
            main().Combo2.setListIndex(shownAt - 1);
        else if (main().Combo2.listCount() > 0)
            main().Combo2.setListIndex(0);
        main().Label45.setCaption(QStringLiteral("%1 / %2").arg(main().Combo2.listIndex() + 1).arg(main().Combo2.listCount()));
    }
    EXPECT_EQ(fast, windowState());
}

// `what` becomes part of the test's name, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Changes, RefreshTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
