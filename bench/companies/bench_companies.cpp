// Company records on a large site: 100,000 companies in 20 categories of 5,000, a category of 50,
// 10,000 companies numbered 1000 to 10999, and 100,000 states; for the deletions 300,000 people and
// the four sibling add-ins with 100,000 rows in every table.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_companies
#include "associations/frmLookup.h"
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/retry_state.h"
#include "companies/company_codes.h"
#include "companies/company_delete.h"
#include "companies/entry_columns.h"
#include "companies/company_write.h"
#include "companies/frmAddEntry.h"
#include "companies/lookup_lists.h"
#include "companies/rating_texts.h"
#include "data/frame.h"
#include "data/settings_store.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCompanies = 100000;
constexpr int kCategories = 20;
constexpr int kSmall = 50;
constexpr int kNumbered = 10000;
constexpr int kStates = 100000;

struct Directory {
    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    forms::testing::ModalDriver modals;

    Directory()
    {
        std::vector<site::Company> companies;
        companies.reserve(kCompanies + kSmall + kNumbered);
        for (int i = 0; i < kCompanies; ++i)
            companies.push_back({.code = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')),
                                 .name = QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0')),
                                 .category = QStringLiteral("CATEGORY %1").arg(i % kCategories, 2, 10, QLatin1Char('0')),
                                 .address1 = QStringLiteral("%1 MAIN STREET").arg(i),
                                 .city = QStringLiteral("SPRINGFIELD")});
        for (int i = 0; i < kSmall; ++i)
            companies.push_back({.code = QStringLiteral("S%1").arg(i), .name = QStringLiteral("SMALL %1").arg(i),
                                 .category = QStringLiteral("SMALL")});
        for (int i = 0; i < kNumbered; ++i)
            companies.push_back({.code = QString::number(1000 + i), .name = QStringLiteral("NUMBERED %1").arg(i),
                                 .category = QStringLiteral("NUMBERED")});
        site.addCompanies(companies);
        testsupport::TempSite::exec(site.contactFile(),
                                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                                   "WHERE i < %1) INSERT INTO gState (State) SELECT 'STATE ' || i FROM n")
                                        .arg(kStates - 1));
        site.handOverHostContext();
        Retry().intRetryCount = 2;
        Retry().strDataPath = site.dataDir();
        RegisterWindowHooks();
        LoadSecuritySettings();
        LoadRatingTexts();
        ApplyAccessRights();
        LoadCategoryCombos();
        forms::get<frmMain>().show();
        QApplication::processEvents();
    }
    void setNextNum(const QString& value) const
    {
        testsupport::TempSite::exec(site.securityFile(), QStringLiteral("UPDATE gSecurity SET NextNum = ?"), {value});
    }
};

Directory& directory()
{
    static const auto instance = std::make_unique<Directory>();
    return *instance;
}

// The next system code when the 10,000 codes from NextNum on are taken: 11000 is offered.
void BM_AssignNextCodeAfter10000Taken(benchmark::State& state)
{
    Directory& d = directory();
    for (auto _ : state) {
        state.PauseTiming();
        d.setNextNum(QStringLiteral("1000"));
        state.ResumeTiming();
        AssignNextCompanyCode();
    }
    if (forms::get<frmAddEntry>().Text1.text() != QLatin1String("11000"))
        state.SkipWithError("the wrong code was offered");
    forms::get<frmAddEntry>().unload();
}
BENCHMARK(BM_AssignNextCodeAfter10000Taken)->Unit(benchmark::kMillisecond);

// A new company saved from the entry form, as the save button does it: the checks, the row and
// NextNum in one transaction, the settings reloaded, the alert, the main window's refresh and its
// selection of the new company. The company goes into a category of 50 (argument 0) or of 5,000 (1),
// whose list the main window loads three times.
void BM_SaveNewCompany(benchmark::State& state)
{
    Directory& d = directory();
    const QString category = state.range(0) == 0 ? QStringLiteral("SMALL") : QStringLiteral("CATEGORY 07");
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = QString::number(2000000 + i);
        const QString name = QStringLiteral("NEW COMPANY %1").arg(i++);
        frmAddEntry& f = forms::get<frmAddEntry>();
        LoadCategoryList();
        f.setCaption(QStringLiteral("Add Entry"));
        f.Text1.setText(code);
        f.Text2.setText(name);
        f.Text4.setText(QStringLiteral("1 NEW ROAD"));
        f.Combo3.setText(category);
        for (forms::Label* l : {&f.LH1, &f.LH2, &f.LH3, &f.LH4, &f.LH5, &f.LH6})
            l->setCaption(QStringLiteral(" "));
        f.show();
        state.ResumeTiming();

        f.Command16_Click();

        state.PauseTiming();
        if (forms::get<frmMain>().Combo2.text() != name)
            state.SkipWithError("the new company is not shown");
        testsupport::TempSite::exec(d.site.contactFile(), QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = ?"),
                                    {code});
        // the program's event loop destroys the closed entry form before the next action
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["boxes"] = d.boxes.count();
}
BENCHMARK(BM_SaveNewCompany)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The save's write alone: the code and the name looked up again under the write lock, the row
// inserted, NextNum stepped, both files committed.
void BM_WriteNewCompany(benchmark::State& state)
{
    Directory& d = directory();
    frmAddEntry& f = forms::get<frmAddEntry>();
    f.Text4.setText(QStringLiteral("1 NEW ROAD"));
    for (forms::Label* l : {&f.LH1, &f.LH2, &f.LH3, &f.LH4, &f.LH5, &f.LH6})
        l->setCaption(QStringLiteral(" "));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = QString::number(3000000 + i);
        f.Text1.setText(code);
        f.Text2.setText(QStringLiteral("WRITTEN COMPANY %1").arg(i++));
        state.ResumeTiming();

        CompanyInput input;
        input.systemCode = true;
        input.code = f.Text1.text();
        input.values = EntryValues(f);
        if (WriteNewCompany(input, SeenCompany{}).result != CompanySaveOutcome::Result::Saved)
            state.SkipWithError("not stored");

        state.PauseTiming();
        testsupport::TempSite::exec(d.site.contactFile(), QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = ?"),
                                    {code});
        state.ResumeTiming();
    }
    f.unload();
}
BENCHMARK(BM_WriteNewCompany)->Unit(benchmark::kMillisecond);

// The shown company deleted as the delete button does it, once confirmed: its row, its three people
// and its associations in one transaction among 100,000 companies and 300,000 people, the log line,
// the alert, the list of its category of 50 reloaded and the neighbour shown.
void addPeopleOnce(Directory& d)
{
    static const bool peopleAdded = [&] {
        testsupport::TempSite::exec(
            d.site.contactFile(),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
                           "INSERT INTO Dozudi_g (VNum, Name) SELECT printf('C%06d', i % 100000), 'PERSON ' || i FROM n"));
        return true;
    }();
    (void)peopleAdded;
}

void BM_DeleteCompany(benchmark::State& state)
{
    Directory& d = directory();
    addPeopleOnce(d);
    frmMain& m = forms::get<frmMain>();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = QStringLiteral("D%1").arg(i);
        const QString name = QStringLiteral("SMALL DELETED %1").arg(i++);
        d.site.addCompanies({{.code = code, .name = name, .category = QStringLiteral("SMALL")}});
        d.site.addPeople({{.companyCode = code, .name = QStringLiteral("ANNA")},
                          {.companyCode = code, .name = QStringLiteral("BEN")},
                          {.companyCode = code, .name = QStringLiteral("CARL")}});
        d.site.addAssociation(code, QStringLiteral("C000001"));
        m.Combo1.setText(QStringLiteral("SMALL"));
        LoadCompanyList();
        m.Combo2.setText(name);
        d.boxes.answerNext(forms::vbYes);
        state.ResumeTiming();

        DeleteCompany();

        state.PauseTiming();
        if (m.Combo2.text() == name || !testsupport::TempSite::rows(d.site.contactFile(),
                                                                    QStringLiteral("SELECT Name FROM Dozudi_g WHERE VNum = ?"),
                                                                    {code})
                                             .isEmpty())
            state.SkipWithError("the company was not deleted");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteCompany)->Unit(benchmark::kMillisecond);

// The sibling add-ins' tables, 100,000 rows in each, naming the 100,000 companies.
struct SiblingTable {
    const char* file;
    const char* table;
    const char* rowOfI;  // the values of row i
};
constexpr SiblingTable kSiblingTables[] = {
    {"Tobrisk/assetreg.mdb", "Equip", "printf('E%06d', i), printf('COMPANY %06d', i)"},
    {"Kesmund/stockreg.mdb", "MfgVend", "printf('I%06d', i), printf('COMPANY %06d', i)"},
    {"Orlavex/jobplan.mdb", "JobPlan", "printf('P%06d', i), printf('COMPANY %06d', i)"},
    {"Orlavex/jobplan.mdb", "OpenWO",
     "printf('W%06d', i), printf('COMPANY %06d', i), printf('COMPANY %06d', i), CASE WHEN i % 2 = 0 THEN 'CONTACT' ELSE 'EQUIPMENT' END"},
    {"Orlavex/jobplan.mdb", "rTasks", "printf('T%06d', i), printf('COMPANY %06d', i), 'CONTACT'"},
    {"Orlavex/jobdone.mdb", "JobDone",
     "printf('D%06d', i), printf('COMPANY %06d', i), 'CONTACT', printf('COMPANY %06d', i)"},
    {"Fenwary/orderbook.mdb", "Header",
     "printf('PO%06d', i), printf('COMPANY %06d', i), 'DEMO SITE', printf('COMPANY %06d', i)"},
    {"Fenwary/orderbook.mdb", "DefBT", "printf('COMPANY %06d', i)"},
    {"Fenwary/orderbook.mdb", "DefST", "printf('COMPANY %06d', i)"},
};

QString siblingFile(const Directory& d, const char* file)
{
    return d.site.layout().siblingsDir + QLatin1Char('/') + QLatin1String(file);
}

const QStringList& siblingFolders(Directory& d)
{
    static const QStringList folders = [&] {
        const QStringList made = d.site.addSiblings();
        for (const SiblingTable& t : kSiblingTables)
            testsupport::TempSite::exec(
                siblingFile(d, t.file),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                               "INSERT INTO %1 SELECT %2 FROM n")
                    .arg(QLatin1String(t.table), QLatin1String(t.rowOfI)));
        return made;
    }();
    return folders;
}

// As BM_DeleteCompany, with all four sibling add-ins installed and 100,000 rows in each of their
// tables: the delete cascade asks each for its folder, opens its files and runs its statements, and the
// deleted company's inventory brings the notice. With the name columns indexed (argument 1), as the
// stand-in siblings make their files, and without (0, the indexes dropped).
void BM_DeleteCompanyWithSiblings(benchmark::State& state)
{
    Directory& d = directory();
    addPeopleOnce(d);
    const testsupport::FakeSiblings siblings(siblingFolders(d));
    if (state.range(0) == 0) {
        for (const SiblingTable& t : kSiblingTables) {
            const QString file = siblingFile(d, t.file);
            for (const QString& index : testsupport::TempSite::rows(
                     file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"),
                     {QString::fromLatin1(t.table)}))
                testsupport::TempSite::exec(file, QStringLiteral("DROP INDEX ") + index);
        }
    }
    frmMain& m = forms::get<frmMain>();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = QStringLiteral("DS%1").arg(i);
        const QString name = QStringLiteral("SMALL SIBLING %1").arg(i++);
        d.site.addCompanies({{.code = code, .name = name, .category = QStringLiteral("SMALL")}});
        d.site.addPeople({{.companyCode = code, .name = QStringLiteral("ANNA")},
                          {.companyCode = code, .name = QStringLiteral("BEN")},
                          {.companyCode = code, .name = QStringLiteral("CARL")}});
        d.site.addAssociation(code, QStringLiteral("C000001"));
        testsupport::TempSite::exec(siblingFile(d, "Tobrisk/assetreg.mdb"),
                                    QStringLiteral("INSERT INTO Equip VALUES (?, ?)"), {code, name});
        testsupport::TempSite::exec(siblingFile(d, "Kesmund/stockreg.mdb"),
                                    QStringLiteral("INSERT INTO MfgVend VALUES (?, ?)"), {code, name});
        testsupport::TempSite::exec(siblingFile(d, "Orlavex/jobplan.mdb"),
                                    QStringLiteral("INSERT INTO OpenWO VALUES (?, '', ?, 'CONTACT')"), {code, name});
        m.Combo1.setText(QStringLiteral("SMALL"));
        LoadCompanyList();
        m.Combo2.setText(name);
        d.boxes.clear();
        d.boxes.answerNext(forms::vbYes);
        state.ResumeTiming();

        DeleteCompany();

        state.PauseTiming();
        if (m.Combo2.text() == name || d.boxes.count() != 3 ||
            d.boxes.asked(1).title != QLatin1String("Important Notice") ||
            !testsupport::TempSite::rows(siblingFile(d, "Kesmund/stockreg.mdb"),
                                         QStringLiteral("SELECT ItemID FROM MfgVend WHERE CompName = ?"), {name})
                 .isEmpty())
            state.SkipWithError("the company was not deleted from every sibling");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteCompanyWithSiblings)->ArgName("indexed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The lookup editor opened on a table of 100,000 states, as the entry form's state lookup opens it,
// and closed again.
void BM_OpenLookupOf100000(benchmark::State& state)
{
    Directory& d = directory();
    int shown = 0;
    for (auto _ : state) {
        d.modals.onNext<frmLookup>([&](frmLookup& f) {
            shown = f.MSFlexGrid1.rows() - 1;
            f.Command1.click();
        });
        ShowLookupEditor(QStringLiteral("qryState"));
    }
    state.counters["rows"] = shown;
}
BENCHMARK(BM_OpenLookupOf100000)->Unit(benchmark::kMillisecond);

// Its data control's refresh alone: the query read and the grid filled.
void BM_RefreshLookupOf100000(benchmark::State& state)
{
    directory();
    frmLookup& f = forms::get<frmLookup>();
    f.Data1.setDatabaseName(DataFile(QStringLiteral("rivedor.mdb")));
    f.Data1.setRecordSource(QStringLiteral("qryState"));
    for (auto _ : state)
        f.Data1.refresh();
    state.counters["rows"] = f.MSFlexGrid1.rows() - 1;
    f.unload();
}
BENCHMARK(BM_RefreshLookupOf100000)->Unit(benchmark::kMillisecond);

// The stored query read alone, as the data control reads it.
void BM_ReadLookupQueryOf100000(benchmark::State& state)
{
    directory();
    for (auto _ : state) {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
        dao::Recordset rs = db.openRecordset(QStringLiteral("qryState"));
        benchmark::DoNotOptimize(rs.recordCount());
    }
}
BENCHMARK(BM_ReadLookupQueryOf100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    directory();
    benchmark::RunSpecifiedBenchmarks();
    ClsMainHooks().endProcess = [] {};  // closing the main window would end the process before the report
    forms::discardAllForms();
    benchmark::Shutdown();
    return 0;
}
