// People on a large directory: 100,000 companies in 20 categories with 300,000 people. Opening a
// person, saving one, and copying 20 people to 1,000 companies. The host library is the stand-in
// host's plugin (log lines and alerts written to the site's host folders); BENCH_RECORDING_HOST=1
// uses the in-memory recording one instead.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_contacts
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "companies/rating_texts.h"
#include "contacts/frmAddContact.h"
#include "contacts/frmCopyContacts.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"
#include "platform/automation/automation.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>

namespace {

const int kCompanies = qEnvironmentVariableIntValue("BENCH_COMPANIES") > 0 ? qEnvironmentVariableIntValue("BENCH_COMPANIES") : 100000;
constexpr int kCategories = 20;
constexpr int kPeoplePerCompany = 3;
constexpr int kSourcePeople = 20;
constexpr int kTargets = 1000;

using Clock = std::chrono::steady_clock;

struct Directory {
    testsupport::TempSite site;
    std::optional<testsupport::RecordingHost> recording;
    forms::testing::ScriptedBoxes boxes;
    forms::testing::ModalDriver modals;
    forms::testing::PopupMenus popups;

    Directory()
    {
        if (qEnvironmentVariableIsSet("BENCH_RECORDING_HOST"))
            recording.emplace();
        else
            automation::setPluginPath({QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR)});
        std::vector<site::Company> companies;
        std::vector<site::Person> people;
        companies.reserve(kCompanies + 1);
        people.reserve(kCompanies * kPeoplePerCompany + kSourcePeople);
        for (int i = 0; i < kCompanies; ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
            companies.push_back({.code = code,
                                 .name = QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0')),
                                 .category = QStringLiteral("CATEGORY %1").arg(i % kCategories, 2, 10, QLatin1Char('0'))});
            for (int p = 0; p < kPeoplePerCompany; ++p)
                people.push_back({.companyCode = code,
                                  .name = QStringLiteral("PERSON %1-%2").arg(i).arg(p),
                                  .title = QStringLiteral("BUYER")});
        }
        // the source of the copies: 20 people, the first companies of the list as their targets
        companies.push_back({.code = QStringLiteral("SRC"), .name = QStringLiteral("AAA SOURCE"),
                             .category = QStringLiteral("CATEGORY 00")});
        for (int p = 0; p < kSourcePeople; ++p)
            people.push_back({.companyCode = QStringLiteral("SRC"), .name = QStringLiteral("SOURCE PERSON %1").arg(p, 2, 10, QLatin1Char('0')),
                              .title = QStringLiteral("FITTER"), .work = QStringLiteral("X%1").arg(p),
                              .email = QStringLiteral("P%1@SOURCE.EXAMPLE").arg(p)});
        site.addCompanies(companies);
        site.addPeople(people);
        testsupport::TempSite::exec(site.contactFile(),
                                    QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES ('JDOE', 'EDITED', 'HIGH')"));
        site.handOverHostContext();
        Retry().intRetryCount = 10;
        Retry().strDataPath = site.dataDir();
        RegisterWindowHooks();
        LoadRatingTexts();
        ApplyAccessRights();
        LoadCategoryCombos();
        main().show();
        QApplication::processEvents();
    }
    static frmMain& main() { return forms::get<frmMain>(); }

    // The shown company's first person selected.
    void showPerson(const QString& category, const QString& company)
    {
        main().Combo1.setText(category);
        main().Combo2.setText(company);
        main().List1.setListIndex(0);
    }
};

// Between two user actions the program is back in its event loop, which destroys the windows closed
// meanwhile: the benchmark, which runs no loop, does that step itself, untimed. Left alone, every
// closed contact form stayed, and each modal window shown or closed after it took longer.
void backInTheEventLoop() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

Directory& directory()
{
    static const auto instance = std::make_unique<Directory>();
    return *instance;
}

// Enter on a person: the person read and the contact form built and shown; it is closed untimed.
void BM_OpenPerson(benchmark::State& state)
{
    Directory& d = directory();
    d.showPerson(QStringLiteral("CATEGORY 00"), QStringLiteral("COMPANY 000020"));
    for (auto _ : state) {
        Clock::time_point shown;
        d.modals.onNext<frmAddContact>([&](frmAddContact& f) {
            shown = Clock::now();
            f.Command5.click();
        });
        const Clock::time_point start = Clock::now();
        forms::testing::pressKey(d.main().List1, forms::vbKeyReturn);
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        backInTheEventLoop();
    }
}
BENCHMARK(BM_OpenPerson)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the program does once back in its event loop after a user's action: the events the action
// posted (the refreshes, the repaints of the window the user then sees), a few rounds, as they may
// post more.
void drainEventLoop()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The save of a changed person, from the click to the main window the user sees after it: check,
// write, alert, the form closed, the main window's refresh, the stamp, the log, and what the save
// posted to the event loop.
// Arg 0: the company shown in a category of 5,000; arg 1: in " ALL CATEGORIES" (100,001 entries).
void BM_SavePerson(benchmark::State& state)
{
    Directory& d = directory();
    d.showPerson(state.range(0) == 0 ? QStringLiteral("CATEGORY 00") : QStringLiteral(" ALL CATEGORIES"),
                 QStringLiteral("COMPANY 000040"));
    drainEventLoop();
    int i = 0;
    for (auto _ : state) {
        Clock::time_point start;
        d.modals.onNext<frmAddContact>([&](frmAddContact& f) {
            f.Text2.setText(QStringLiteral("TITLE %1").arg(i++));
            start = Clock::now();
            f.Command16.click();
        });
        forms::testing::pressKey(d.main().List1, forms::vbKeyReturn);
        drainEventLoop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        backInTheEventLoop();
    }
}
BENCHMARK(BM_SavePerson)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The copy dialog opened: every active company but the shown one listed.
void BM_LoadCopyTargets(benchmark::State& state)
{
    Directory& d = directory();
    d.showPerson(QStringLiteral("CATEGORY 00"), QStringLiteral("AAA SOURCE"));
    int targets = 0;
    for (auto _ : state) {
        Clock::time_point shown;
        d.modals.onNext<frmCopyContacts>([&](frmCopyContacts& dialog) {
            shown = Clock::now();
            targets = dialog.List1.listCount();
            dialog.Command5.click();
        });
        const Clock::time_point start = Clock::now();
        PeopleListHooks().copyContacts(QStringLiteral("1"));
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        backInTheEventLoop();
    }
    state.counters["targets"] = targets;
}
BENCHMARK(BM_LoadCopyTargets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The copy button: 20 people to 1,000 ticked companies, with their log lines and alerts.
void BM_CopyTwentyToThousand(benchmark::State& state)
{
    Directory& d = directory();
    d.showPerson(QStringLiteral("CATEGORY 00"), QStringLiteral("AAA SOURCE"));
    for (auto _ : state) {
        double seconds = 0;
        bool closed = false;
        d.modals.onNext<frmCopyContacts>([&](frmCopyContacts& dialog) {
            for (int i = 0; i < kTargets; ++i)
                dialog.List1.setSelected(i, true);
            const Clock::time_point start = Clock::now();
            dialog.Command1.click();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            closed = !dialog.isLoaded();
        });
        PeopleListHooks().copyContacts(QStringLiteral("1"));
        if (!closed)
            state.SkipWithError("the copy did not finish");
        state.SetIterationTime(seconds);
        backInTheEventLoop();
    }
    state.counters["copies"] = kSourcePeople * kTargets;
}
BENCHMARK(BM_CopyTwentyToThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// What the save runs of the main window, alone: the rights, the category and company lists reloaded
// and the shown category and company chosen again. Args as for the save.
void BM_SaveRefreshAlone(benchmark::State& state)
{
    Directory& d = directory();
    const QString category = state.range(0) == 0 ? QStringLiteral("CATEGORY 00") : QStringLiteral(" ALL CATEGORIES");
    d.showPerson(category, QStringLiteral("COMPANY 000040"));
    for (auto _ : state) {
        ApplyAccessRights();
        LoadCategoryCombos();
        LoadCompanyList();
        d.main().Combo1.setText(category);
        d.main().Combo2.setText(QStringLiteral("COMPANY 000040"));
    }
}
BENCHMARK(BM_SaveRefreshAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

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
