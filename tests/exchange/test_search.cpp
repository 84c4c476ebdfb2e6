// The search window as a user at the main window uses it: the words found in companies and their
// people, the check boxes, the count, choosing a result, and the detached window.
#include "exchange_fixture.h"

#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "exchange/exchange_runs.h"
#include "exchange/frmSearch.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The leading blank is part of the text, since the tests compare it with the category box exactly.
const QString kAll = QStringLiteral(" ALL CATEGORIES");

// Gives each test the same small set of companies and people. Much of it is there to be left out
// of a result: an inactive company, a person whose code matches no company, and words placed in
// fields the search passes over.
class SearchTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        // The base set-up comes before any row is added, and the two categories before the
        // companies that name them.
        ExchangeTest::SetUp();
        for (const char* c : {"VENDORS", "LIFTS"})
            addCategory(QString::fromLatin1(c));
        // The notes hold the mixed-case words that the case "call bob" looks for.
        addCompany({.code = "A1", .name = "ACME TOOLS", .country = "USA", .notes = "call Bob on Mondays", .category = "VENDORS"});
        addCompany({.code = "B2", .name = "BOLTS", .city = "TORONTO", .country = "CANADA", .category = "GENERAL"});
        // HARBOUR stands in this inactive company's address and in the title of its person CAL, so
        // a search for it would show a leak by either way.
        addCompany({.code = "C3", .name = "CRANES", .address1 = "1 HARBOUR RD", .category = "INACTIVE"});
        // No category is given here, and the company must still be listed when inactive ones are
        // left out.
        addCompany({.code = "D4", .name = "DRILLS", .email = "SALES@DRILLS.EXAMPLE"});
        // ZED and SECRET stand in no other row, so a hit on either word could come only from the
        // field for the last change or the attribute.
        addCompany({.code = "E5", .name = "ELEVATORS", .lastBy = "ZED", .category = "LIFTS", .x1 = "SECRET"});
        addPerson({.code = "A1", .name = "ANN", .title = "BUYER", .photo = "C:\\ANN.JPG"});
        addPerson({.code = "A1", .name = "AL", .title = "BUYER"});
        addPerson({.code = "C3", .name = "CAL", .title = "HARBOUR MASTER"});
        // No company has the code Z9, so a match on ZOE has nothing to list.
        addPerson({.code = "Z9", .name = "ZOE", .title = "BUYER"});
        addPerson({.code = "B2", .name = "BEA", .notes = "Lives in Toronto"});
    }

    // The search button of the main window, the user working in the window it opens.
    void openSearch(std::function<void(frmSearch&)> use)
    {
        // The handler is set before the click because it runs inside that click. Callers rely on
        // this: they capture locals by reference and read them as soon as openSearch returns.
        modals.onNext<frmSearch>([use = std::move(use)](frmSearch& s) {
            QApplication::processEvents();  // the window becomes the active one
            use(s);
        });
        main().Command11.click();
    }

    // Copies of what the window showed, so that a test can compare them after the window's handler
    // has ended.
    struct Outcome {
        QStringList found;
        QString count;
    };
    // Runs one search in a newly opened window and returns the list and the count. It also checks
    // what each search that succeeds must leave behind: an emptied text box that has the focus,
    // and no wait notice.
    Outcome search(const QString& text, bool inactive = false, bool skipCountry = false)
    {
        Outcome out;
        openSearch([&](frmSearch& s) {
            // Both boxes are set outright, also when unchecked, so the result does not depend on
            // how the window opens.
            s.Check1.setValue(inactive ? forms::vbChecked : forms::vbUnchecked);
            s.Check2.setValue(skipCountry ? forms::vbChecked : forms::vbUnchecked);
            forms::testing::type(s.Text1, text);
            s.Command1.click();
            out = {entries(s.List1), s.Label4.caption()};
            EXPECT_EQ(s.Text1.text(), "");
            EXPECT_TRUE(s.Text1.hasFocus());
            EXPECT_FALSE(s.Label3.visible());
        });
        return out;
    }
};

TEST_F(SearchTest, FindsTheCompaniesWhoseFieldsOrPeopleHoldTheText)
{
    startBrowsing();
    // Each row gives the text, the two check boxes and the exact result. For example "harbour"
    // matches CRANES by its address and by a person's title, yet gives "0 Matches." until inactive
    // companies are included, then "1 Match."
    struct Case {
        const char* text;
        bool inactive, skipCountry;
        QStringList found;
        const char* count;
    } cases[] = {
        {"buyer", false, false, {"ACME TOOLS"}, "1 Match."},          // two people, listed once
        {"call bob", false, false, {"ACME TOOLS"}, "1 Match."},       // case never matters
        {"harbour", false, false, {}, "0 Matches."},                  // inactive, also through its people
        {"harbour", true, false, {"CRANES"}, "1 Match."},
        {"canada", false, false, {"BOLTS"}, "1 Match."},
        {"canada", false, true, {}, "0 Matches."},                    // the country skipped
        {"toronto", false, true, {"BOLTS"}, "1 Match."},              // a person's fields in full
        {"drills.example", false, false, {"DRILLS"}, "1 Match."},     // no category counts as active
        {"secret", false, false, {}, "0 Matches."},                   // attributes are not searched
        {"zed", false, false, {}, "0 Matches."},                      // nor who changed it last
        {"ann.jpg", false, false, {}, "0 Matches."},                  // nor a person's picture
        {"zoe", false, false, {}, "0 Matches."},                      // a person of no company
        {"TOOLS ", false, false, {}, "0 Matches."},                   // a blank typed counts
        {"", false, false, {"ACME TOOLS", "BOLTS", "DRILLS", "ELEVATORS"}, "4 Matches."},
        {"", true, false, {"ACME TOOLS", "BOLTS", "CRANES", "DRILLS", "ELEVATORS"}, "5 Matches."},
    };
    for (const Case& c : cases) {
        // Some texts come more than once with different boxes, so the trace names the boxes as
        // well as the text.
        SCOPED_TRACE(std::string("\"") + c.text + "\"" + (c.inactive ? " inactive" : "") + (c.skipCountry ? " no country" : ""));
        const Outcome out = search(QString::fromUtf8(c.text), c.inactive, c.skipCountry);
        EXPECT_EQ(out.found, c.found);
        EXPECT_EQ(out.count, c.count);
    }
    // Checked once after the loop: no search in the table, also one that finds nothing, may raise
    // a message box or write to the host log.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_THAT(hostLog(), IsEmpty());
}

// The saves store a typed apostrophe as a backtick: the text typed is found as they stored it, and as
// a file imported it.
TEST_F(SearchTest, AnApostropheTypedFindsWhatTheSaveStoredAndWhatAFileBrought)
{
    // One row holds the backtick and the next a real apostrophe, so both stored forms are present
    // at once.
    addCompany({.code = "F6", .name = "O`BRIEN HOISTS", .category = "VENDORS"});
    addCompany({.code = "G7", .name = "O'HARA LIFTS", .category = "VENDORS"});
    startBrowsing();
    // A typed apostrophe has to match either form, so "'" alone finds both companies. O'HARA is
    // expected first although B comes before H: the apostrophe has character code 39, the backtick
    // 96.
    const std::pair<const char*, QStringList> cases[] = {
        {"O'Brien", {"O`BRIEN HOISTS"}},
        {"o`brien", {"O`BRIEN HOISTS"}},
        {"O'Hara", {"O'HARA LIFTS"}},
        {"'", {"O'HARA LIFTS", "O`BRIEN HOISTS"}},
    };
    for (const auto& [text, found] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(search(QString::fromUtf8(text)).found, found);
    }
}

TEST_F(SearchTest, OpensEmptyAndOneEnterRunsOneSearch)
{
    startBrowsing();
    openSearch([&](frmSearch& s) {
        EXPECT_EQ(s.caption(), "Search");
        EXPECT_EQ(s.Label4.caption(), "0 Matches");
        EXPECT_EQ(s.Check1.value(), forms::vbUnchecked);
        EXPECT_TRUE(s.Picture2.picture().toImage() == main().Picture1.picture().toImage());
        // One character more than the box takes: 31 are typed and 30 stay.
        forms::testing::type(s.Text1, QString(31, QLatin1Char('x')));
        EXPECT_EQ(s.Text1.text().size(), 30);
        // The box is emptied first, or "acme" would be typed into a box that is already full.
        s.Text1.setText(QString());
        forms::testing::type(s.Text1, QStringLiteral("acme"));
        forms::testing::pressKey(s.Text1, forms::vbKeyReturn);
        // a second search would have run with the emptied box and listed every company
        EXPECT_THAT(entries(s.List1), ElementsAre("ACME TOOLS"));
        EXPECT_EQ(s.Label4.caption(), "1 Match.");
        // The first search emptied the box, so this Enter searches for nothing and finds the four
        // active companies. A count of 4, not 5, also shows that the earlier result was replaced
        // and not added to.
        forms::testing::pressKey(s.Text1, forms::vbKeyReturn);
        EXPECT_EQ(s.List1.listCount(), 4);
    });
}

TEST_F(SearchTest, ChoosingAResultShowsItInTheMainWindowUnderAllCategories)
{
    startBrowsing();
    // ACME TOOLS is in VENDORS, so under GENERAL it would not be among the companies offered.
    // Choosing it must therefore move the main window to all categories.
    main().Combo1.setText(QStringLiteral("GENERAL"));
    openSearch([&](frmSearch& s) {
        forms::testing::type(s.Text1, QStringLiteral("buyer"));
        s.Command1.click();
        forms::testing::choose(s.List1, 0);
        EXPECT_EQ(main().Combo1.text(), kAll);
        EXPECT_EQ(main().Combo2.text(), "ACME TOOLS");
        EXPECT_EQ(main().Label2.caption(), "ACME TOOLS");
        // The label carries a blank after the code, and the comparison includes it.
        EXPECT_EQ(main().Label22.caption(), "A1 ");
        EXPECT_TRUE(main().Picture2.visible());
        EXPECT_TRUE(main().Combo1.visible());
        EXPECT_TRUE(main().Combo2.visible());
        EXPECT_THAT(entries(s.List1), ElementsAre("ACME TOOLS"));  // the window stays with its results
    });
}

// SAVE enables on an edit of the notes only: not when the notes box of the chosen company takes the
// focus and the desktop's input method greets it with an empty composition.
TEST_F(SearchTest, ChoosingAResultLeavesSaveDisabledWhenTheNotesTakeTheFocus)
{
    startBrowsing();
    openSearch([&](frmSearch& s) {
        forms::testing::type(s.Text1, QStringLiteral("buyer"));
        s.Command1.click();
        forms::testing::choose(s.List1, 0);
    });
    // Fatal on failure, because the checks below mean nothing unless a company is shown.
    ASSERT_EQ(main().Combo2.text(), "ACME TOOLS");
    EXPECT_FALSE(main().Command17.enabled());

    // Qt reports a focus widget only for the active window, so the main window is made active
    // before its notes box takes the focus and the event is sent there.
    QApplication::setActiveWindow(main().widget());
    main().Text1.setFocus();
    // Built without arguments, the event has neither composition text nor committed text, so it
    // changes nothing in the notes.
    QInputMethodEvent greeting;
    QApplication::sendEvent(QApplication::focusWidget(), &greeting);
    QApplication::processEvents();
    EXPECT_FALSE(main().Command17.enabled());

    // The counter-check: a real edit does enable the button, so the disabled state above is not
    // just a button that never changes.
    forms::testing::type(main().Text1, QStringLiteral("x"));
    EXPECT_TRUE(main().Command17.enabled());
}

TEST_F(SearchTest, DetachingKeepsTheBoxesAndLeavesATopMostWindowTheSearchButtonEmpties)
{
    startBrowsing();
    openSearch([&](frmSearch& s) {
        s.Check1.setValue(forms::vbChecked);
        s.Check2.setValue(forms::vbChecked);
        forms::testing::type(s.Text1, QStringLiteral("buyer"));
        s.Command1.click();
        // This click ends the modal showing, and the window lives on detached. The text, list and
        // count start afresh while both check boxes keep their state.
        s.Command2.click();
    });
    frmSearch& detached = forms::get<frmSearch>();
    EXPECT_TRUE(detached.visible());
    EXPECT_FALSE(detached.isModal());
    EXPECT_TRUE(detached.widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(detached.Check1.value(), forms::vbChecked);
    EXPECT_EQ(detached.Check2.value(), forms::vbChecked);
    EXPECT_FALSE(detached.Command2.enabled());
    EXPECT_EQ(detached.Text1.text(), "");
    EXPECT_EQ(detached.List1.listCount(), 0);
    EXPECT_EQ(detached.Label4.caption(), "0 Matches");
    EXPECT_TRUE(detached.Picture2.picture().toImage() == main().Picture1.picture().toImage());

    // CRANES is inactive, so finding it shows that the check box carried over is in force and not
    // merely drawn as checked.
    forms::testing::type(detached.Text1, QStringLiteral("harbour"));
    detached.Command1.click();
    EXPECT_THAT(entries(detached.List1), ElementsAre("CRANES"));
    // Leaves text in the box, so that the search button of the main window has something to clear.
    forms::testing::type(detached.Text1, QStringLiteral("cr"));

    main().Command11.click();
    EXPECT_THAT(modals.shown(), ElementsAre("frmSearch"));  // no second window
    EXPECT_EQ(detached.Text1.text(), "");
    EXPECT_EQ(detached.List1.listCount(), 0);
    // The button clears the text and the list but leaves the count of the last search standing,
    // unlike detaching, which sets it back to "0 Matches".
    EXPECT_EQ(detached.Label4.caption(), "1 Match.");
    EXPECT_TRUE(detached.visible());
}

TEST_F(SearchTest, ACompanyPassThatFailsIsReportedAndKeepsTheWindowAsItWas)
{
    startBrowsing();
    openSearch([&](frmSearch& s) {
        // The file is moved away once the window is open, so that browsing and opening succeed and
        // the search itself meets the failure.
        QFile::rename(site.contactFile(), site.contactFile() + QStringLiteral(".away"));
        forms::testing::type(s.Text1, QStringLiteral("acme"));
        s.Command1.click();
        EXPECT_EQ(s.List1.listCount(), 0);
        EXPECT_EQ(s.Label4.caption(), "0 Matches");
        // A search that succeeds empties the box; after a failure the typed text stays.
        EXPECT_EQ(s.Text1.text(), "acme");
        EXPECT_FALSE(s.Label3.visible());
        EXPECT_FALSE(s.Picture4.visible());
        EXPECT_EQ(s.mousePointer(), forms::vbArrow);
    });
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL315 : Retrieval Error");
    // Only the start is compared, up to the error number, so the wording that follows may differ.
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not retrieve data from database.\r\n(DAO.Workspace: 3024: "));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL315 : Retrieval Error (Pellorin)"));
}

// Records the failure boxes and whether the search window's wait notice is up when each comes.
class NoticeAtBox : public forms::BoxService {
public:
    // Keeps a reference to the window, so the recorder may be asked for boxes only while that
    // window exists.
    explicit NoticeAtBox(const frmSearch& search) : search_(search) {}
    int msgBox(const forms::ShownBox& box) override
    {
        // The notice is read at the moment the box is asked for, since its state after the search
        // could not show which came first.
        seen.push_back({box.title, search_.Label3.visible()});
        return forms::vbOK;
    }
    QString inputBox(const forms::ShownBox&) override { return QString(); }
    std::vector<std::pair<QString, bool>> seen;

private:
    const frmSearch& search_;
};

// An operation of one attempt waits out another user's lock: the wait notice stays up while it waits
// and comes down once, before the box.
TEST_F(SearchTest, WithOneAttemptTheWaitNoticeComesDownOnceAfterTheWaitsOutALock)
{
    startBrowsing();
    // With a single attempt allowed, the pauses counted below come from waiting for the lock and
    // not from further attempts.
    Retry().intRetryCount = 1;
    std::vector<bool> noticeWhileWaiting;
    std::vector<std::pair<QString, bool>> boxesSeen;
    openSearch([&](frmSearch& s) {
        // Stands in for the real pause: it ignores the duration and notes whether the notice is
        // up, so the test does not wait. It holds references to this window and to locals, and so
        // is taken out again before the handler ends.
        SetLockPause([&](std::chrono::milliseconds) { noticeWhileWaiting.push_back(s.Label3.visible()); });
        const auto recorder = std::make_shared<NoticeAtBox>(s);
        const auto previous = forms::setBoxService(recorder);
        // another user has sole use of the file: no attempt opens it
        std::optional<dao::Database> other =
            dao::Engine::openDatabase(site.contactFile(), true, false, site_secrets::connectString());
        forms::testing::type(s.Text1, QStringLiteral("acme"));
        s.Command1.click();
        // The lock is held through the whole click and released only now, after the search has
        // given up.
        other.reset();
        forms::setBoxService(previous);
        SetLockPause(nullptr);
        boxesSeen = recorder->seen;
        EXPECT_FALSE(s.Label3.visible());
        EXPECT_EQ(s.mousePointer(), forms::vbArrow);
    });
    // The number of pauses is checked as well, because the check that each one saw the notice
    // would also pass on an empty list.
    EXPECT_EQ(noticeWhileWaiting.size(), 9u);
    EXPECT_THAT(noticeWhileWaiting, Each(true));
    ASSERT_EQ(boxesSeen.size(), 1u);
    EXPECT_EQ(boxesSeen[0].first, "PL315 : Retrieval Error");
    EXPECT_FALSE(boxesSeen[0].second);
}

TEST_F(SearchTest, APeoplePassThatFailsKeepsTheCompaniesFoundByTheirOwnFields)
{
    startBrowsing();
    openSearch([&](frmSearch& s) {
        // Dropping the people's table after the window has opened lets the company pass succeed
        // and the people pass fail.
        exec(QStringLiteral("DROP TABLE Dozudi_g"));
        forms::testing::type(s.Text1, QStringLiteral("o"));
        s.Command1.click();
        // DRILLS has no "o" in its name or e-mail, and CRANES is inactive, so three companies
        // remain. They stay listed although the count and the typed text are left as before the
        // search.
        EXPECT_THAT(entries(s.List1), ElementsAre("ACME TOOLS", "BOLTS", "ELEVATORS"));
        EXPECT_EQ(s.Label4.caption(), "0 Matches");
        EXPECT_EQ(s.Text1.text(), "o");
    });
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL316 : Retrieval Error");
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL316 : Retrieval Error (Pellorin)"));
}

TEST_F(SearchTest, APeoplePassByTheIndexThatFailsKeepsTheCompaniesFoundByTheirOwnFields)
{
    startBrowsing();
    openSearch([&](frmSearch& s) {
        exec(QStringLiteral("DROP TABLE Dozudi_g"));
        // The same failure with three letters in place of one: "tor" is in the city of BOLTS,
        // TORONTO, and in the name ELEVATORS.
        forms::testing::type(s.Text1, QStringLiteral("tor"));
        s.Command1.click();
        EXPECT_THAT(entries(s.List1), ElementsAre("BOLTS", "ELEVATORS"));
        EXPECT_EQ(s.Label4.caption(), "0 Matches");
    });
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL316 : Retrieval Error");
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL316 : Retrieval Error (Pellorin)"));
}

TEST_F(SearchTest, ManyRowsAreReadInPartsAndEachCompanyListedOnce)
{
    std::vector<site::Company> companies;
    std::vector<site::Person> people;
    // Every seventh company matches by its city, and every fifth through all three of its people.
    // KIT 035 matches both ways, four rows in all, and must be listed once. The numbers are padded
    // to three digits so that name order is number order.
    for (int i = 0; i < 400; ++i) {
        const QString code = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        companies.push_back({.code = code, .name = QStringLiteral("KIT %1").arg(i, 3, 10, QLatin1Char('0')),
                             .city = i % 7 == 0 ? QStringLiteral("NEEDLE CITY") : QStringLiteral("HAY")});
        for (int p = 0; p < 3; ++p)
            people.push_back({.companyCode = code, .name = QStringLiteral("P%1").arg(p),
                              .title = i % 5 == 0 ? QStringLiteral("NEEDLE") : QStringLiteral("HAY")});
    }
    site.addCompanies(companies);
    site.addPeople(people);
    // K100 would match through its people, as 100 is a multiple of 5. Its three people stay behind
    // without a company and must add nothing.
    exec(QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number = 'K100'"));  // a gap in the row numbers
    // Far below the number of rows, so that the search has to put its result together from several
    // parts.
    SetSearchRowsPerPart(50);
    startBrowsing();
    QStringList expected;
    // Multiples of 7 give 58 companies and multiples of 5 give 80; 12 are both, which leaves 126,
    // and without K100 the result is 125.
    for (int i = 0; i < 400; ++i)
        if ((i % 7 == 0 || i % 5 == 0) && i != 100)
            expected << QStringLiteral("KIT %1").arg(i, 3, 10, QLatin1Char('0'));
    const Outcome out = search(QStringLiteral("needle"));
    // The part size is not held by the fixture, so it is set again here, before the checks, for
    // the tests that follow.
    SetSearchRowsPerPart(10000);
    EXPECT_EQ(out.found, expected);
    EXPECT_EQ(out.count, QStringLiteral("%1 Matches.").arg(expected.size()));
}

}  // namespace
