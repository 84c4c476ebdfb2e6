// A report over 100,000 companies: run into the output window, exported to CSV and to a workbook,
// written into the printout's page, previewed in the print window and printed from it into a PDF
// file (the time to the first page in sight; the process's peak resident size so far).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_reports
#include "common/host_context.h"
#include "common/retry_state.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"
#include "common/settings.h"
#include "output/frmOutput.h"
#include "output/frmPrint.h"
#include "output/frmRepQuery.h"
#include "output/printouts.h"
#include "platform/automation/excel_app.h"
#include "platform/forms/print_testing.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCompanies = 100000;
// No WHERE clause, so every company becomes a row. The names are padded to six digits, which makes
// their text order the same as their numeric order.
const QString kReport = QStringLiteral("SELECT COMPANY_NAME AS [COMPANY], VENDOR_NUMBER, ADDRESS1, CITY, NOTES FROM LISTING "
                                       "ORDER BY COMPANY_NAME ASC;");

struct Directory {
    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    forms::testing::ScriptedDialogs dialogs;
    QTemporaryDir out;

    Directory()
    {
        std::vector<site::Company> companies;
        companies.reserve(kCompanies);
        // Company 95 becomes C000095 at 95 MAIN STREET, SUITE 5, since 95 % 90 is 5. The comma in
        // each address puts the separator character inside a CSV field.
        for (int i = 0; i < kCompanies; ++i)
            companies.push_back({.code = QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')),
                                 .name = QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0')),
                                 .address1 = QStringLiteral("%1 MAIN STREET, SUITE %2").arg(i).arg(i % 90),
                                 .city = QStringLiteral("SPRINGFIELD"),
                                 .notes = QStringLiteral("Notes of company %1.").arg(i)});
        site.addCompanies(companies);
        site.handOverHostContext();
        Retry().intRetryCount = 2;
        Retry().strDataPath = site.dataDir();
        RegisterWindowHooks();
        // The callback answers true for any path and does nothing with it, so the workbook export
        // is not held up by an outside program.
        automation::RegisterExcelApplication(out.path(), [](const QString&) { return true; });
        QFile::copy(QStringLiteral(PELLORIN_BUILD_PROGRAM_DIR "/rptpnt.htm"),
                    QDir(site.programDir()).filePath(QStringLiteral("rptpnt.htm")));
    }
};

// Built on the first call, which main makes before any benchmark runs, and shared from then on.
Directory& directory()
{
    static const auto instance = std::make_unique<Directory>();
    return *instance;
}

void BM_RunReport(benchmark::State& state)
{
    directory();
    for (auto _ : state)
        RunReportSqlIntoOutput(kReport);
    // The grid's heading row is taken off, so a grid of 100,001 rows counts as 100,000.
    state.counters["rows"] = forms::get<frmOutput>().MFG1.rows() - 1;
}
BENCHMARK(BM_RunReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvExport(benchmark::State& state)
{
    Directory& d = directory();
    // Each benchmark fills the output window itself, before its loop: the query stays out of the
    // timing, and the benchmark also works when a filter runs it alone.
    RunReportSqlIntoOutput(kReport);
    frmOutput& output = forms::get<frmOutput>();
    const QString file = d.out.filePath(QStringLiteral("bench.csv"));
    for (auto _ : state) {
        // The old file is removed so that each pass writes a new one, and the file name is set
        // before the click because the click opens the dialog that asks for it.
        QFile::remove(file);
        d.dialogs.chooseFile(file);
        output.Command3.click();
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpreadsheetExport(benchmark::State& state)
{
    directory();
    RunReportSqlIntoOutput(kReport);
    frmOutput& output = forms::get<frmOutput>();
    for (auto _ : state)
        output.Command1.click();
}
BENCHMARK(BM_SpreadsheetExport)->Unit(benchmark::kMillisecond)->Iterations(2);

// The print button's page: the shipped template with the record table of every row, as the print
// window then loads it.
void BM_ReportPage(benchmark::State& state)
{
    Directory& d = directory();
    RunReportSqlIntoOutput(kReport);
    frmOutput& output = forms::get<frmOutput>();
    const QString templ = QDir(d.site.programDir()).filePath(QStringLiteral("rptpnt.htm"));
    // Each pass times all three steps: collecting the printout from the output window, turning it
    // into tags and writing the page. The same file is written each time, so the size below is
    // that of the last pass.
    for (auto _ : state)
        WritePage(templ, PrintPagePath(), PrintoutTags(ReportPrintout(output)));
    state.counters["rows"] = output.MFG1.rows() - 1;
    state.counters["bytes"] = static_cast<double>(QFileInfo(PrintPagePath()).size());
}
BENCHMARK(BM_ReportPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The process's peak resident size so far, in MB (VmHWM).
double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line "VmHWM: 204800 kB" loses its label, is trimmed and split at the space, and 204800 /
    // 1024 gives 200 MB. The kernel's figure is a high-water mark, so it also includes the
    // benchmarks that ran earlier in this process.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    // Without the file or the line, as on systems other than Linux, the figure is 0.
    return 0;
}

// The print button to the preview in sight: the page written, its first segments laid out.
void BM_PrintPreviewFirstPage(benchmark::State& state)
{
    directory();
    RunReportSqlIntoOutput(kReport);
    frmOutput& output = forms::get<frmOutput>();
    // 0 selects the preview, without which the handler below would have no print window to answer.
    AppSettings().bytPPreview = 0;
    forms::testing::ModalDriver modals;
    for (auto _ : state) {
        QElapsedTimer timer;
        double shown = 0;
        // Runs inside the click on Command10, once the print window is up. The time is read before
        // anything else, so the click on Picture2 is not part of the figure.
        modals.onNext<frmPrint>([&](frmPrint& print) {
            shown = double(timer.nsecsElapsed()) / 1e6;
            forms::testing::click(print.Picture2);
        });
        // Started only after the handler is set, so the measured span begins with the button
        // click.
        timer.start();
        output.Command10.click();
        // The benchmark library wants seconds: 2,500,000,000 ns is 2,500 ms in shown and 2.5 here.
        // This time is used only because the registration below asks for manual time.
        state.SetIterationTime(shown / 1000.0);
    }
    state.counters["rows"] = output.MFG1.rows() - 1;
    state.counters["bytes"] = static_cast<double>(QFileInfo(PrintPagePath()).size());
    state.counters["peak_MB"] = peakResidentMB();
}
BENCHMARK(BM_PrintPreviewFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The preview's print button: every page into a PDF file.
void BM_PrintToPdf(benchmark::State& state)
{
    Directory& d = directory();
    RunReportSqlIntoOutput(kReport);
    frmOutput& output = forms::get<frmOutput>();
    AppSettings().bytPPreview = 0;
    forms::testing::ModalDriver modals;
    // Lives until the function ends, because its job list is read after the loop.
    forms::testing::PdfPrinter printer(d.out.filePath(QStringLiteral("printed")));
    for (auto _ : state) {
        modals.onNext<frmPrint>([&](frmPrint& print) { forms::testing::click(print.Picture3); });
        output.Command10.click();
    }
    state.counters["rows"] = output.MFG1.rows() - 1;
    // The size of the last job's file, or 0 when nothing was printed, as back() must not be called
    // on an empty list.
    state.counters["pdf_bytes"] = printer.jobs().empty() ? 0 : double(QFileInfo(printer.jobs().back().file).size());
    state.counters["peak_MB"] = peakResidentMB();
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which reads the platform when it is made. Offscreen is
    // only the default.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    directory();
    benchmark::RunSpecifiedBenchmarks();
    // Closing forms in the next line can call this hook. The empty one lets main carry on to its
    // own return.
    ClsMainHooks().endProcess = [] {};
    forms::discardAllForms();
    benchmark::Shutdown();
    return 0;
}
