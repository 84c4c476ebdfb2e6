// Printing: the company sheet's page written from the shipped template, and a bulk print of 1,000
// companies, each printed at once into a PDF file (the printer of the tests).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_print
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "companies/rating_texts.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"
#include "output/frmBulkPrint.h"
#include "output/printouts.h"
#include "platform/forms/print_testing.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Both the number of companies made and the number the bulk print must reach. Codes and names pad
// it to four digits, so they keep one width for up to 10,000 companies.
constexpr int kCompanies = 1000;

// Everything the print benchmarks share. Members are destroyed in reverse order, so the printer
// goes first and the site, under whose root it prints, goes last. The printer is a pointer because
// it is made late in the constructor, once the site and the hooks are in place.
struct PrintSite {
    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    std::unique_ptr<forms::testing::PdfPrinter> printer;

    PrintSite()
    {
        for (const char* name : {"tblpnt.htm", "cntpnt.htm", "rptpnt.htm", "cmp.jpg"})
            QFile::copy(QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR "/") + QLatin1String(name),
                        QDir(site.programDir()).filePath(QLatin1String(name)));
        // One logo shared by every company, so each page loads a picture as a real sheet does.
        QImage logo(240, 160, QImage::Format_RGB32);
        logo.fill(QColor(0x3E, 0x5C, 0x76));
        const QString logoFile = QDir(site.root()).filePath(QStringLiteral("logo.png"));
        logo.save(logoFile);

        std::vector<site::Company> companies;
        std::vector<site::Person> people;
        // Company 7 becomes code C0007, COMPANY 0007 & SONS, telephone 555-0007 and people PERSON
        // 7-0 to PERSON 7-2. The ampersand in the name and the line break in the notes are text
        // that HTML treats specially, so the pages carry more than plain words.
        for (int i = 0; i < kCompanies; ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
            companies.push_back({.code = code,
                                 .name = QStringLiteral("COMPANY %1 & SONS").arg(i, 4, 10, QLatin1Char('0')),
                                 .address1 = QStringLiteral("%1 MAIN STREET").arg(i),
                                 .city = QStringLiteral("SPRINGFIELD"),
                                 .telephone = QStringLiteral("555-%1").arg(i, 4, 10, QLatin1Char('0')),
                                 .email = QStringLiteral("INFO@C%1.EXAMPLE").arg(i),
                                 .notes = QStringLiteral("Notes of company %1.\r\nSecond line.").arg(i),
                                 .logoPath = logoFile});
            for (int p = 0; p < 3; ++p)
                people.push_back({.companyCode = code, .name = QStringLiteral("PERSON %1-%2").arg(i).arg(p),
                                  .title = QStringLiteral("BUYER")});
        }
        site.addCompanies(companies);
        site.addPeople(people);
        site.handOverHostContext();
        Retry().intRetryCount = 2;
        Retry().strDataPath = site.dataDir();
        // An empty hook, so that a form asking for the process to end leaves the benchmarks
        // running.
        ClsMainHooks().endProcess = [] {};
        RegisterWindowHooks();
        printer = std::make_unique<forms::testing::PdfPrinter>(QDir(site.root()).filePath(QStringLiteral("printed")));
        LoadRatingTexts();
        ApplyAccessRights();
        LoadCategoryCombos();
        forms::get<frmMain>().show();
        QApplication::processEvents();
    }
};

// The first call builds the site and later ones return the same object, so jobs printed by one
// benchmark are still in the printer's list when the next one starts.
PrintSite& printSite()
{
    static const auto instance = std::make_unique<PrintSite>();
    return *instance;
}

// The company sheet's page written for the shown company, as the e-mail send has it written.
void BM_WriteCompanySheet(benchmark::State& state)
{
    printSite();
    // Set for this benchmark alone and cleared after the loop, because the flag is shared and the
    // benchmarks that follow print through the same functions.
    Printing().blnMailRender = true;
    for (auto _ : state) {
        const PrintoutResult result = PrintCompanySheet();
        if (!result.pageWritten)
            state.SkipWithError("no page written");
    }
    Printing().blnMailRender = false;
}
BENCHMARK(BM_WriteCompanySheet)->Unit(benchmark::kMillisecond);

// One company sheet printed at once into a PDF file: page, print window and printer.
void BM_PrintCompanySheet(benchmark::State& state)
{
    printSite();
    // With 1 the sheet goes straight to the printer, without a preview waiting to be answered. It
    // is put back to 0 after the loop.
    AppSettings().bytPPreview = 1;
    for (auto _ : state)
        PrintCompanySheet();
    AppSettings().bytPPreview = 0;
}
BENCHMARK(BM_PrintCompanySheet)->Unit(benchmark::kMillisecond);

// Every one of the 1,000 companies ticked and printed from the bulk print window.
void BM_BulkPrint1000(benchmark::State& state)
{
    PrintSite& s = printSite();
    forms::testing::ModalDriver modals;
    std::size_t printed = 0;
    for (auto _ : state) {
        // The job list keeps growing over the whole run, so only the difference counts: with 40
        // jobs from the benchmark before, a full bulk print ends at 1,040 and gives 1,000.
        const std::size_t before = s.printer->jobs().size();
        // The handler has to be in place before Command3 is clicked below, as it answers the
        // window which that click opens. Its own clicks keep their order: the companies must be
        // ticked before they are printed.
        modals.onNext<frmBulkPrint>([&](frmBulkPrint& form) {
            form.Command4.click();
            form.Command10.click();
            form.Command5.click();
        });
        forms::get<frmMain>().Command3.click();
        printed = s.printer->jobs().size() - before;
    }
    state.counters["printed"] = double(printed);
    if (printed != kCompanies)
        state.SkipWithError("not every company was printed");
}
// One pass already prints 1,000 files, and wall-clock time is reported instead of the thread's CPU
// time.
BENCHMARK(BM_BulkPrint1000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is made, so this must come first. A value
    // already set is written back unchanged.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the site here so that its cost stays out of the first benchmark.
    printSite();
    benchmark::RunSpecifiedBenchmarks();
    // The forms must go while the QApplication still exists, since widgets cannot outlive it.
    forms::discardAllForms();
    benchmark::Shutdown();
    return 0;
}
