// Every write of a record other than a company's, against each change another user can make to that
// record between the window's load and this user's write: its delete, a change of another of its
// fields (or, for a screen of settings, of another setting), and its delete followed by another
// record added under the same key. A write reaches only the record seen, stores only what this user
// changed, and says "... Not Found" when that record is gone, leaving every row as the other user left
// it. A lookup value is its text and nothing else: the same text added again is the value seen.
//
// A writer is one row of kWriters: how the user writes (calling `meanwhile` where the other user's
// change falls), the rows that show the outcome, and for each change what the other user does, the
// rows then expected and the boxes shown.
#include "companies/company_fixture.h"

#include "admin/frmAdmin.h"
#include "admin/frmAlertNew.h"
#include "admin/frmAlerts.h"
#include "admin/frmDefaults.h"
#include "associations/associations.h"
#include "associations/frmLookup.h"
#include "associations/frmResource.h"
#include "associations/frmXFer.h"
#include "common/lookup_handover.h"
#include "companies/frmAddParams.h"
#include "integration/frmMailConfig.h"
#include "output/frmRepEdit.h"
#include "output/frmReports.h"
#include "output/report_header.h"

#include <QApplication>
#include <array>
#include <gmock/gmock.h>

namespace {

namespace t = forms::testing;

// The order matters: nameOf uses the numeric value as an index into its array of names. A further
// change also needs a case in outcomeOf, an Outcome in Writer and a place in the list allCases
// walks.
enum class Meanwhile { Deleted, OtherField, ReAdded };

// Declared ahead of its definition because Outcome and Writer hold functions that take the fixture
// by reference.
class OtherUserRecordTest;
using Between = std::function<void()>;

// What another user does meanwhile, and what this user's write then leaves and shows.
struct Outcome {
    // allCases tests this function for emptiness, so an Outcome written as {} yields no test case
    // and its rows and boxes are not looked at.
    std::function<void(OtherUserRecordTest&)> theirs;  // empty: the change cannot happen to this record
    // Columns are joined by "|". rowsIn splits at each comma, so no expected value may itself
    // contain one; "" stands for no rows at all.
    const char* rows;                                  // the stored SELECT's rows ("," between rows)
    // Compared as a whole and in order, so a question the user answers is listed here too, ahead
    // of the box that reports the result.
    std::vector<const char*> boxes;                    // "title: text"
};

// The rows of kWriters fill this by position. Moving a field, or adding one before the outcomes,
// means changing each row of the table.
struct Writer {
    // Becomes part of the test's name, so it must be made of letters, digits or underscores and
    // differ from the other writers' names.
    const char* name;
    // Must call `meanwhile` after the window has loaded its data and before the click that writes.
    // The test fails if it is not called.
    std::function<void(OtherUserRecordTest&, const Between& meanwhile)> write;
    // Rows are compared in the order they come back, so a SELECT that can return several needs an
    // ORDER BY.
    const char* stored;  // a SELECT whose rows show the write's outcome (on the contact database or gSecplg.mdb)
    bool security;       // the SELECT is on gSecplg.mdb
    Outcome deleted;
    Outcome otherField;
    Outcome reAdded;
};

class OtherUserRecordTest : public CompanyTest {
protected:
    // Stores one known record for each kind of writer, each with a value that differs from what
    // this user or the other user will store, so that either change shows in the rows read back.
    void SetUp() override
    {
        CompanyTest::SetUp();
        addVendors();
        // CategoryTransfer moves this company from TOOLS to SPARE and reads its row back: T1|SPARE
        // when the transfer was done, T1|TOOLS when it was refused.
        addCompanies({{.code = QStringLiteral("T1"), .name = QStringLiteral("TONGS"), .category = QStringLiteral("TOOLS")}});
        exec(QStringLiteral("INSERT INTO Categories (Category) VALUES ('SPARE')"));
        // OHIO is the value deleted. TEXAS is the neighbour that has to survive, and is the one
        // row expected in both LookupDelete cases.
        for (const char* state : {"OHIO", "TEXAS"})
            exec(QStringLiteral("INSERT INTO gState (State) VALUES (?)"), {QString::fromLatin1(state)});
        // The alert writers read the whole table without a WHERE, so an alert already stored would
        // appear among the rows compared.
        exec(QStringLiteral("DELETE FROM Alerts"));
        addAlert(QStringLiteral("PAT CLERK"), QStringLiteral("ADDED"), QStringLiteral("HIGH"));
        // The alert nobody touches. Sorted by user it comes before PAT CLERK, hence its place
        // first in the expected rows.
        addAlert(QStringLiteral("DEMO ADMINISTRATOR"), QStringLiteral("EDITED"), QStringLiteral("LOW"));
        setSecurity(QStringLiteral("AutoInc"), QStringLiteral("1"));
        // The other administrator moves this to 101 in the Administration case; a save that wrote
        // back the loaded value would show 100.
        setSecurity(QStringLiteral("NextNum"), QStringLiteral("100"));
        // Starts at 0 so that this user's one click on the check box stores 1.
        setSecurity(QStringLiteral("RegAdd"), QStringLiteral("0"));
        setSecurity(QStringLiteral("DispInfo"), QStringLiteral("0"));
        setSecurity(QStringLiteral("repHeader"), QStringLiteral("0"));
        setSecurity(QStringLiteral("RepImage"), QStringLiteral(" "));
        start();
    }

public:
    using CompanyTest::exec;
    using CompanyTest::pick;
    using CompanyTest::setKey;
    using CompanyTest::setSecurity;
    using CompanyTest::typeInto;
    using BrowserTest::boxes;
    using WindowTest::modals;

    // Nothing here stops a second alert with the same three values. The ReAdded cases rely on that
    // to put back a row that looks exactly like the one deleted.
    void addAlert(const QString& user, const QString& type, const QString& priority)
    {
        exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"), {user, type, priority});
    }

    // The lookup editor on `table`, where `user` acts.
    void lookUp(const char* table, const char* query, std::function<void(frmLookup&)> user)
    {
        // ShowLookupEditor is given the query alone, so the table has to be set in the shared
        // Lookup() state before the window opens.
        Lookup().strLookupTable = QString::fromLatin1(table);
        // The handler is registered before the window is opened. deleteValue passes a lambda that
        // refers to its own arguments, so the handler has to run before ShowLookupEditor returns.
        modals.onNext<frmLookup>([user = std::move(user)](frmLookup& f) {
            // Handles events still pending from the opening of the window before the user's steps
            // begin.
            QApplication::processEvents();
            user(f);
            // The user's action may already have closed the editor, in which case there is nothing
            // left to click.
            if (f.isLoaded() && f.visible())
                f.Command1.click();
        });
        ShowLookupEditor(QString::fromLatin1(query));
    }
    static void selectValue(frmLookup& f, const QString& value)
    {
        // The search begins at row 1, leaving row 0 out. Should a value occur twice, the last
        // match stays selected.
        for (int r = 1; r < f.MSFlexGrid1.rows(); ++r)
            if (f.MSFlexGrid1.textMatrix(r, 0) == value)
                f.MSFlexGrid1.setRow(r);
        // Shows that the value was found. Without this check a missing value would leave another
        // row current, and the delete would act on that one.
        ASSERT_EQ(f.MSFlexGrid1.text(), value);
    }
    // The lookup editor's delete of `value`, answered Yes.
    void deleteValue(const char* table, const char* query, const QString& value, const Between& meanwhile)
    {
        lookUp(table, query, [&](frmLookup& f) {
            selectValue(f, value);
            // Falls after the value is selected, so the editor still shows the value while the
            // table may no longer hold it.
            meanwhile();
            // The answer is queued before the click because the question is raised while the click
            // is being handled.
            boxes.answerNext(forms::vbYes);
            f.Command13.click();
        });
    }

    // The alert list, its row of `user` selected, where `act` acts.
    void alerts(const QString& user, const std::function<void(frmAlerts&)>& act)
    {
        modals.onNext<frmAlerts>([&](frmAlerts& w) {
            for (int r = 1; r < w.m1.rows(); ++r)
                if (w.m1.textMatrix(r, 1) == user)
                    w.m1.setRow(r);
            act(w);
            if (w.isLoaded())
                w.Command15.click();
        });
        ShowAlertConditions(forms::Picture());
    }

    // The report editor on `title`, where `act` acts.
    void reports(const QString& title, const std::function<void(frmRepEdit&)>& act)
    {
        modals.onNext<frmRepEdit>([&](frmRepEdit& w) {
            for (int i = 0; i < w.List1.listCount(); ++i)
                if (w.List1.list(i) == title)
                    w.List1.setListIndex(i);
            // Stops here if the title is not listed, since `act` would otherwise edit or delete
            // whichever report is current.
            ASSERT_EQ(w.List1.text(), title);
            act(w);
            if (w.isLoaded())
                w.Command5.click();
        });
        ShowReportEditor(forms::Picture());
    }

    // Same form of result as `rows`, but read from the site's security file, where gSecurity is,
    // instead of the contact database.
    QStringList securityRows(const QString& sql) { return testsupport::TempSite::rows(site.securityFile(), sql); }
};

// Shared by both report writers. It reads the field this user edits beside the one another user
// changes, so one row shows whether both changes were kept.
const char* const kReportRow = "SELECT RepSQL, MinAccess FROM Reports WHERE RepTitle = 'COMPANY LISTING'";
// Must stay free of commas, which rowsIn would take for a break between rows. The ReportEdit
// outcome repeats this text as a literal, so the two change together.
const char* const kReportSql = "SELECT Company_Name FROM Listing";

void deleteReport(OtherUserRecordTest& t)
{
    t.exec(QStringLiteral("DELETE FROM Reports WHERE RepTitle = 'COMPANY LISTING'"));
}

// The new report differs from the old in its SQL, THEIRS, so an edit or delete that matched on the
// title alone would show in the row.
void readdReport(OtherUserRecordTest& t)
{
    deleteReport(t);
    t.exec(QStringLiteral("INSERT INTO Reports (RepTitle, RepSQL, MinAccess) VALUES ('COMPANY LISTING', 'THEIRS', '1')"));
}

void deletePatsAlert(OtherUserRecordTest& t) { t.exec(QStringLiteral("DELETE FROM Alerts WHERE AlertUser = 'PAT CLERK'")); }

// A lookup value deleted by another user, and the same value added again.
void dropValue(OtherUserRecordTest& t, const char* table, const char* column, const char* value)
{
    // The value is bound as a parameter, but table and column names cannot be, so they are put
    // into the text and must come from fixed literals such as those below.
    t.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)), {QString::fromLatin1(value)});
}
// Deletes first, so that the table ends with one such value and not two.
void readdValue(OtherUserRecordTest& t, const char* table, const char* column, const char* value)
{
    dropValue(t, table, column, value);
    t.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(QLatin1String(table), QLatin1String(column)), {QString::fromLatin1(value)});
}
void dropOhio(OtherUserRecordTest& t) { dropValue(t, "gState", "State", "OHIO"); }
void readdOhio(OtherUserRecordTest& t) { readdValue(t, "gState", "State", "OHIO"); }
void dropSpare(OtherUserRecordTest& t) { dropValue(t, "Categories", "Category", "SPARE"); }
void readdSpare(OtherUserRecordTest& t) { readdValue(t, "Categories", "Category", "SPARE"); }

// An outcome left as {} is a change that does not apply: a lookup value has no other field to
// change, and most settings here have no delete. The 11 writers give 23 cases in all.
const Writer kWriters[] = {
    {"LookupDelete",
     [](OtherUserRecordTest& t, const Between& meanwhile) { t.deleteValue("gState", "qryState", QStringLiteral("OHIO"), meanwhile); },
     "SELECT State FROM gState ORDER BY State", false,
     {dropOhio,
      "TEXAS",
      {"Delete Item?: Are you sure you want to delete OHIO from the lookup?",
       "State Not Found: The state OHIO no longer exists. Another user has deleted it.\r\n\r\nNothing was deleted."}},
     {},
     {readdOhio,
      "TEXAS",
      {"Delete Item?: Are you sure you want to delete OHIO from the lookup?", "Successful: Entry Successfully Deleted."}}},
    {"CategoryDelete",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         // Both outcomes leave no SPARE row, so the boxes alone tell a delete that was done from
         // one that found nothing.
         t.deleteValue("Categories", "qryCategory", QStringLiteral("SPARE"), meanwhile);
     },
     "SELECT Category FROM Categories WHERE Category = 'SPARE'", false,
     {dropSpare,
      "",
      {"Delete Item?: Are you sure you want to delete SPARE from the lookup?",
       "Category Not Found: The category SPARE no longer exists. Another user has deleted it.\r\n\r\nNothing was deleted."}},
     {},
     {readdSpare,
      "",
      {"Delete Item?: Are you sure you want to delete SPARE from the lookup?", "Successful: Entry Successfully Deleted."}}},
    {"CategoryTransfer",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.modals.onNext<frmXFer>([&](frmXFer& transfer) {
             t.pick(transfer.Combo1, QStringLiteral("TOOLS"));
             t.pick(transfer.Combo2, QStringLiteral("SPARE"));
             // Both categories are already picked, so the window still offers SPARE after the
             // other user has deleted it.
             meanwhile();
             // The chart's handler has to be in place before Command2 is clicked, since the chart
             // would open during that click.
             t.modals.onNext<frmResource>([](frmResource& chart) { chart.Command5.click(); });
             transfer.Command2.click();
             if (transfer.isLoaded())
                 transfer.Command5.click();
         });
         LoadTransferCategories();
         forms::get<frmXFer>().show(forms::vbModal);
     },
     "SELECT Vendor_Number, Category FROM Listing WHERE Vendor_Number = 'T1'", false,
     {dropSpare,
      "T1|TOOLS",
      {"Category Not Found: The category SPARE no longer exists. Another user has deleted it.\r\n\r\nNothing was transferred."}},
     {},
     {readdSpare,
      "T1|SPARE",
      {"Success: Transfer successfully completed."}}},
    {"AlertDelete",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.alerts(QStringLiteral("PAT CLERK"), [&](frmAlerts& w) {
             // The list was read before this change. With the priority set to URGENT meanwhile,
             // the question still says HIGH and the delete succeeds: a changed field does not make
             // it a different alert.
             meanwhile();
             t.boxes.answerNext(forms::vbYes);
             w.Command13.click();
         });
     },
     "SELECT AlertUser, AlertType, AlertPr FROM Alerts ORDER BY AlertUser", false,
     {deletePatsAlert,
      "DEMO ADMINISTRATOR|EDITED|LOW",
      {"Delete Alert?: Delete the following alert:\r\nADDED - PAT CLERK - HIGH?",
       "Alert Not Found: The alert ADDED - PAT CLERK - HIGH no longer exists. Another user has deleted it.\r\n\r\n"
       "Nothing was deleted."}},
     {[](OtherUserRecordTest& t) { t.exec(QStringLiteral("UPDATE Alerts SET AlertPr = 'URGENT' WHERE AlertUser = 'PAT CLERK'")); },
      "DEMO ADMINISTRATOR|EDITED|LOW",
      {"Delete Alert?: Delete the following alert:\r\nADDED - PAT CLERK - HIGH?", "Success: Alert successfully deleted."}},
     {[](OtherUserRecordTest& t) {
          deletePatsAlert(t);
          // All three values equal those of the alert deleted, yet the write must report it gone
          // and leave this row. Comparing the visible fields is therefore not enough to recognise
          // an alert, unlike a lookup value.
          t.addAlert(QStringLiteral("PAT CLERK"), QStringLiteral("ADDED"), QStringLiteral("HIGH"));
      },
      "DEMO ADMINISTRATOR|EDITED|LOW,PAT CLERK|ADDED|HIGH",
      {"Delete Alert?: Delete the following alert:\r\nADDED - PAT CLERK - HIGH?",
       "Alert Not Found: The alert ADDED - PAT CLERK - HIGH no longer exists. Another user has deleted it.\r\n\r\n"
       "Nothing was deleted."}}},
    {"AlertEdit",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.alerts(QStringLiteral("PAT CLERK"), [&](frmAlerts& w) {
             // Registered inside the list's handler and before Command12 is clicked, because that
             // click opens the edit window.
             t.modals.onNext<frmAlertNew>([&](frmAlertNew& e) {
                 // The type is the one field this user changes. After the other user sets the
                 // priority to URGENT, the row must read DELETED|URGENT; a save of all loaded
                 // fields would put HIGH back.
                 t.pick(e.Combo2, QStringLiteral("DELETED"));
                 meanwhile();
                 e.Command16.click();
                 if (e.isLoaded() && e.visible())
                     e.Command15.click();
             });
             w.Command12.click();
         });
     },
     "SELECT AlertUser, AlertType, AlertPr FROM Alerts ORDER BY AlertUser", false,
     {deletePatsAlert,
      "DEMO ADMINISTRATOR|EDITED|LOW",
      {"Alert Not Found: The alert ADDED - PAT CLERK - HIGH no longer exists. Another user has deleted it.\r\n\r\n"
       "Nothing was saved."}},
     {[](OtherUserRecordTest& t) { t.exec(QStringLiteral("UPDATE Alerts SET AlertPr = 'URGENT' WHERE AlertUser = 'PAT CLERK'")); },
      "DEMO ADMINISTRATOR|EDITED|LOW,PAT CLERK|DELETED|URGENT",
      {}},
     {[](OtherUserRecordTest& t) {
          deletePatsAlert(t);
          t.addAlert(QStringLiteral("PAT CLERK"), QStringLiteral("ADDED"), QStringLiteral("HIGH"));
      },
      "DEMO ADMINISTRATOR|EDITED|LOW,PAT CLERK|ADDED|HIGH",
      {"Alert Not Found: The alert ADDED - PAT CLERK - HIGH no longer exists. Another user has deleted it.\r\n\r\n"
       "Nothing was saved."}}},
    {"ReportEdit",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.reports(QStringLiteral("COMPANY LISTING"), [&](frmRepEdit& w) {
             meanwhile();
             // The text is set after the other user's change, and MinAccess is not touched here,
             // so the expected row joins this user's SQL with the other user's access level 2.
             w.Text1.setText(QString::fromLatin1(kReportSql));
             w.Command17.click();
         });
     },
     kReportRow, false,
     {deleteReport,
      "",
      {"Report Not Found: The report COMPANY LISTING no longer exists. Another user has deleted it.\r\n\r\nNothing was saved."}},
     {[](OtherUserRecordTest& t) { t.exec(QStringLiteral("UPDATE Reports SET MinAccess = '2' WHERE RepTitle = 'COMPANY LISTING'")); },
      "SELECT Company_Name FROM Listing|2",
      {}},
     {readdReport,
      "THEIRS|1",
      {"Report Not Found: The report COMPANY LISTING no longer exists. Another user has deleted it.\r\n\r\nNothing was saved."}}},
    {"ReportDelete",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.reports(QStringLiteral("COMPANY LISTING"), [&](frmRepEdit& w) {
             meanwhile();
             // The question comes before the report is found missing, so the Deleted and ReAdded
             // cases expect both boxes.
             t.boxes.answerNext(forms::vbYes);
             w.Command13.click();
         });
     },
     kReportRow, false,
     {deleteReport,
      "",
      {"Delete Report: Are you sure you want to delete report: \r\nCOMPANY LISTING?",
       "Report Not Found: The report COMPANY LISTING no longer exists. Another user has deleted it.\r\n\r\nNothing was deleted."}},
     {[](OtherUserRecordTest& t) { t.exec(QStringLiteral("UPDATE Reports SET MinAccess = '2' WHERE RepTitle = 'COMPANY LISTING'")); },
      "",
      {"Delete Report: Are you sure you want to delete report: \r\nCOMPANY LISTING?", "Success: Report successfully deleted."}},
     {readdReport,
      "THEIRS|1",
      {"Delete Report: Are you sure you want to delete report: \r\nCOMPANY LISTING?",
       "Report Not Found: The report COMPANY LISTING no longer exists. Another user has deleted it.\r\n\r\nNothing was deleted."}}},
    // The screens of settings: one record each, never deleted; another administrator's change to
    // another setting, and the next code handed out meanwhile, stay.
    {"Administration",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.modals.onNext<frmAdmin>([&](frmAdmin& a) {
             meanwhile();
             // Turns RegAdd from 0 to 1, this user's one change. The expected 1|1|101 takes the
             // first value from here and the other two from the other administrator; writing back
             // everything loaded would give 1|0|100.
             t::click(a.Check7);
             a.Command16_Click();
         });
         ShowAdministration();
     },
     "SELECT RegAdd, DispInfo, NextNum FROM gSecurity", true,
     {},
     {[](OtherUserRecordTest& t) {
          t.setSecurity(QStringLiteral("DispInfo"), QStringLiteral("1"));
          // Stands for a code handed out while the screen was open. Putting 100 back would hand
          // the same number out again.
          t.setSecurity(QStringLiteral("NextNum"), QStringLiteral("101"));
      },
      "1|1|101",
      {"Success: Administrative options updated."}},
     {}},
    {"AttributeHeaders",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.modals.onNext<frmAddParamsHdr>([&](frmAddParamsHdr& h) {
             meanwhile();
             // When another user has deleted the ATTR1H row meanwhile, the save is expected to
             // store the key again and report success, where the record writers would say "Not
             // Found".
             t.typeInto(h.t1, QStringLiteral("Mine"));
             h.cmdSave.click();
         });
         ShowAttributeHeaderEditor();
     },
     "SELECT Key, Val FROM Keys WHERE Key IN ('ATTR1H', 'ATTR2H') ORDER BY Key", false,
     {[](OtherUserRecordTest& t) { t.exec(QStringLiteral("DELETE FROM Keys WHERE Key = 'ATTR1H'")); },
      "ATTR1H|Mine,ATTR2H|Contract #",
      {"Success: Attribute headers successfully updated."}},
     {[](OtherUserRecordTest& t) { t.setKey(QStringLiteral("ATTR2H"), QStringLiteral("Theirs")); },
      "ATTR1H|Mine,ATTR2H|Theirs",
      {"Success: Attribute headers successfully updated."}},
     {}},
    {"ReportHeader",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.modals.onNext<frmReports>([&](frmReports& w) {
             meanwhile();
             // Saves without changing a setting, so both of the other user's values must remain:
             // options that were merely loaded are not to be written.
             w.Command16.click();
         });
         OpenReportingOptions(forms::Picture());
     },
     "SELECT repHeader, RepImage FROM gSecurity", true,
     {},
     {[](OtherUserRecordTest& t) {
          t.setSecurity(QStringLiteral("repHeader"), QStringLiteral("1"));
          t.setSecurity(QStringLiteral("RepImage"), QStringLiteral("/PICS/THEIRS.JPG"));
      },
      "1|/PICS/THEIRS.JPG",
      {"Success: Reporting options successfully saved."}},
     {}},
    {"MailParameters",
     [](OtherUserRecordTest& t, const Between& meanwhile) {
         t.modals.onNext<frmMailConfig>([&](frmMailConfig& w) {
             meanwhile();
             // Sets MLDEFHTML to 1, while DISABLML is set to 1 by the other user; the expected
             // rows need both.
             t::click(w.Check5);
             w.cmdSave.click();
         });
         OpenMailConfig(forms::Picture(), forms::Picture());
     },
     "SELECT Key, Val FROM Keys WHERE Key IN ('DISABLML', 'MLDEFHTML') ORDER BY Key", false,
     {},
     {[](OtherUserRecordTest& t) { t.setKey(QStringLiteral("DISABLML"), QStringLiteral("1")); },
      "DISABLML|1,MLDEFHTML|1",
      {"Success: Notification parameters have been updated successfully."}},
     {}},
};

struct Case {
    // Points into kWriters, which lasts as long as the program, so cases can be copied freely.
    const Writer* writer;
    Meanwhile change;
};

// The changes' names in the cases' names, in the enum's order.
const char* nameOf(Meanwhile m) { return std::array{"Deleted", "OtherField", "ReAdded"}[static_cast<std::size_t>(m)]; }

// The reference returned leads into the writer and not into `c`, so it stays valid when allCases
// passes a temporary Case.
const Outcome& outcomeOf(const Case& c)
{
    switch (c.change) {
    case Meanwhile::Deleted: return c.writer->deleted;
    case Meanwhile::OtherField: return c.writer->otherField;
    case Meanwhile::ReAdded: return c.writer->reAdded;
    }
    // Not reached for the three enumerators; it gives the function a value to return after the
    // switch.
    return c.writer->deleted;
}

// GoogleTest finds this by its name and the argument's type, and prints a failing case as, for
// example, AlertEditReAdded instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.writer->name << nameOf(c.change); }

// Pairs each writer with each change and keeps the pairs whose outcome has a `theirs`.
// LookupDelete, for one, gives Deleted and ReAdded but no OtherField.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Writer& w : kWriters)
        for (Meanwhile m : {Meanwhile::Deleted, Meanwhile::OtherField, Meanwhile::ReAdded})
            if (outcomeOf({&w, m}).theirs)
                cases.push_back({&w, m});
    return cases;
}

// Skipping empty parts makes "" an empty list, equal to a SELECT without rows; a plain split would
// give a list of one empty string.
QStringList rowsIn(const char* rows) { return QString::fromLatin1(rows).split(QLatin1Char(','), Qt::SkipEmptyParts); }

// Kept apart from the fixture so that the TEST_F below can use OtherUserRecordTest without a
// parameter.
class EveryRecordWriteTest : public OtherUserRecordTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryRecordWriteTest, ReachesOnlyTheRecordSeenAndStoresOnlyWhatThisUserChanged)
{
    const Writer& w = *GetParam().writer;
    const Outcome& expected = outcomeOf(GetParam());
    // Drops boxes shown during the set-up, leaving those of the write to be compared.
    boxes.clear();
    bool changed = false;

    w.write(*this, [&] {
        expected.theirs(*this);
        // Records that the writer reached its `meanwhile`. Had its window not opened, the row
        // check could otherwise pass or fail for the wrong reason.
        changed = true;
    });

    ASSERT_TRUE(changed) << "the other user's change falls between the load and the write";
    const QString sql = QString::fromLatin1(w.stored);
    EXPECT_EQ(w.security ? securityRows(sql) : rows(sql), rowsIn(expected.rows));
    QStringList expectedBoxes;
    for (const char* box : expected.boxes)
        expectedBoxes << QString::fromLatin1(box);
    EXPECT_EQ(boxTexts(), expectedBoxes);
    // A window still open would mean that a writer's handler did not finish the dialogue it began.
    EXPECT_EQ(modals.leftOpen(), 0);
}

// Choosing a report another user deleted since the list was read: said so, and it leaves the list.
TEST_F(OtherUserRecordTest, ChoosingAReportAnotherUserDeletedSaysSoAndTakesItOut)
{
    const QString gone = QStringLiteral("CONTACT LISTING (NAMES ONLY)");
    boxes.clear();
    reports(QStringLiteral("COMPANY LISTING"), [&](frmRepEdit& w) {
        // Taken before the delete; the list and its count label are both expected to end one
        // lower.
        const int count = w.List1.listCount();
        exec(QStringLiteral("DELETE FROM Reports WHERE RepTitle = ?"), {gone});
        // The count is read again on each pass because choosing the missing report takes an entry
        // out of the list during the loop.
        for (int i = 0; i < w.List1.listCount(); ++i)
            if (w.List1.list(i) == gone)
                t::choose(w.List1, i);
        EXPECT_EQ(w.List1.listCount(), count - 1);
        EXPECT_THAT(entries(w.List1), ::testing::Not(::testing::Contains(gone)));
        EXPECT_EQ(w.Label4.caption(), QString::number(count - 1));
        EXPECT_TRUE(w.Text1.text().isEmpty());
        // Command17 is the button that saves in ReportEdit. With no report opened there is nothing
        // it could save to, so it has to be disabled.
        EXPECT_FALSE(w.Command17.enabled());
    });
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Report Not Found: The report CONTACT LISTING (NAMES ONLY) no longer "
                                                     "exists. Another user has deleted it.\r\n\r\nThe report was not opened.")});
}

INSTANTIATE_TEST_SUITE_P(Writers, EveryRecordWriteTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Joins the two names, giving for example ReportEditOtherField, so
                             // that one case can be picked by a test filter.
                             return std::string(info.param.writer->name) + nameOf(info.param.change);
                         });

}  // namespace
