// Start-up of the add-in on a large site: from the host's start command to the main window shown,
// and the process's peak memory. The site (100,000 companies, 300,000 people) is made once, before
// anything is timed.
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/site_secrets.h"
#include "host/cls_main.h"
#include "host/startup.h"
#include "platform/dao/dao.h"
#include "platform/forms/testing.h"
#include "platform/win32/win32.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

namespace {

constexpr int kPeoplePerCompany = 3;

// 100,000 unless PELLORIN_BENCH_COMPANIES names another number (smaller runs while profiling).
int companyCount()
{
    // An unset variable, text such as "abc", 0 and negative numbers all fall back to 100,000.
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("PELLORIN_BENCH_COMPANIES", &ok);
    return ok && n > 0 ? n : 100000;
}
// Read during static initialization, before main, so the variable has to be in the environment
// when the program starts.
const int kCompanies = companyCount();

const char* const kCategories[] = {"CONTRACTORS", "GENERAL", "INACTIVE", "MANUFACTURERS", "SUPPLIERS", "UTILITIES"};

void fillSite(const testsupport::TempSite& site)
{
    dao::Database db = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    // One transaction covers all rows, 400,000 of them at the default count. Without it each
    // insert would be committed separately, which is far slower.
    db.beginTrans();
    // GENERAL is not inserted although every sixth company uses it: the new site is expected to
    // have that category already.
    for (const char* category : kCategories)
        if (QString::fromLatin1(category) != QLatin1String("GENERAL"))
            db.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES (?)"), {QString::fromLatin1(category)});
    const QString company = QStringLiteral(
        "INSERT INTO Listing (Vendor_Number, Company_Name, Address1, City, State, ZipCode, Country, Telephone, "
        "Category, Notes, Last_Update, Last_By, Logo_Path, Rating) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString person = QStringLiteral(
        "INSERT INTO Dozudi_g (VNum, Name, Title, Work, xField1) VALUES (?, ?, ?, ?, ?)");
    // For i = 7 the code is 100007, the name COMPANY 000007, and 7 % 6 = 1 gives category GENERAL
    // and rating 1. The values follow the column order of the statement above, and the 6 must
    // match the length of kCategories.
    for (int i = 0; i < kCompanies; ++i) {
        const QString code = QString::number(100000 + i);
        db.execute(company, {code, QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0')),
                             QStringLiteral("%1 MAIN STREET").arg(i), QStringLiteral("SPRINGFIELD"),
                             QStringLiteral("IL"), QStringLiteral("62701"), QStringLiteral("UNITED STATES"),
                             QStringLiteral("555-0100"), QString::fromLatin1(kCategories[i % 6]),
                             QStringLiteral("Notes of company %1.").arg(i), QStringLiteral("01/02/2026"),
                             QStringLiteral("BENCH"), QStringLiteral("NONE"), QString::number(i % 6)});
        for (int p = 0; p < kPeoplePerCompany; ++p)
            db.execute(person, {code, QStringLiteral("PERSON %1-%2").arg(i).arg(p), QStringLiteral("BUYER"),
                                QStringLiteral("555-0101"), QStringLiteral("NONE")});
    }
    db.commitTrans();
    db.close();
}

// The endProcess hook keeps a pointer to this object, so it must stay at one address and the hook
// must be cleared before it is destroyed; main does that.
struct Bench {
    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    int ends = 0;

    Bench()
    {
        fillSite(site);
        ClsMainHooks().endProcess = [this] { ++ends; };
        RegisterStartupHook();
        // Fixed screen size, resolution and date format, so that the machine's own settings do not
        // change what is measured.
        win32::setScreenOverride(win32::ScreenInfo{QSize(1280, 1024), 96, 96});
        win32::setRegionalShortDateOverride(QStringLiteral("M/d/yyyy"));
    }
};

// The holder is reachable on its own so that main can destroy the site at a chosen moment instead
// of leaving it to static destruction.
std::unique_ptr<Bench>& benchHolder()
{
    static std::unique_ptr<Bench> b;
    return b;
}

// Builds the site when the holder is empty. A call after main's reset would therefore make a whole
// new one.
Bench& bench()
{
    if (!benchHolder())
        benchHolder() = std::make_unique<Bench>();
    return *benchHolder();
}

// Linux gives ru_maxrss in kilobytes, hence the division by 1024 at the callers. It is a peak and
// never falls between iterations.
long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Host start to the main window shown, on the one thread, as the host would see it.
void BM_StartupToMainWindow(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        forms::discardAllForms();  // closing the main window ends the process: recorded, then forgotten
        QApplication::processEvents();
        // Cleared only after the old forms are gone and their events handled, since closing the
        // main window counts as an end and would fail the check below.
        b.ends = 0;
        ResetSettings();
        b.site.handOverHostContext();
        state.ResumeTiming();

        clsMain().M_Execute();
        frmMain& main = forms::get<frmMain>();
        // M_Execute returns before the start-up is complete. The rest hangs on Timer1, which can
        // fire only while this thread handles events, so the loop runs them until the timer is
        // disabled.
        while (main.Timer1.enabled())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);

        state.PauseTiming();
        // A start counts only if the main window is visible, no message box came up and nothing
        // asked for the process to end.
        if (!main.visible() || b.boxes.count() != 0 || b.ends != 0) {
            for (const forms::ShownBox& box : b.boxes.shown())
                std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
            state.SkipWithError("the start-up did not reach the main window");
            break;
        }
        // The label must show the plain number, such as 100000, so a start that leaves the list
        // partly filled is not taken for a fast one.
        if (main.Label35.caption() != QString::number(kCompanies)) {
            state.SkipWithError("the company list is not complete");
            break;
        }
        // The next pass begins with PauseTiming, which needs a running timer.
        state.ResumeTiming();
    }
    state.counters["companies"] = kCompanies;
    state.counters["maxRSS_MB"] = static_cast<double>(maxRssKb()) / 1024.0;
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QElapsedTimer made;
    made.start();
    // The site is made here, under its own clock, so no benchmark pays for it.
    bench();
    std::fprintf(stderr, "site of %d companies and %d people made in %.1f s\n", kCompanies,
                 kCompanies * kPeoplePerCompany, made.elapsed() / 1000.0);
    benchmark::RunSpecifiedBenchmarks();
    std::fprintf(stderr, "peak memory (max RSS): %.1f MB\n", static_cast<double>(maxRssKb()) / 1024.0);
    // The order matters: closing the forms may still call endProcess, which counts in the Bench
    // object. Then the hooks are cleared, and only then is the object they point to destroyed,
    // with the application still alive.
    forms::discardAllForms();
    ClsMainHooks().startup = nullptr;
    ClsMainHooks().endProcess = nullptr;
    benchHolder().reset();
    benchmark::Shutdown();
    return 0;
}
