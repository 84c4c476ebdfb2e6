/*
 * Replaces the installed printer service with one that prints each document to a PDF and records
 * the job. The PdfPrinter and the service share one Impl, so a setting made on the former holds
 * from the next print call. The destructor puts the previous service back.
 */
#include "platform/forms/print_testing.h"

#include <QDir>
#include <QPrinter>
#include <QTextDocument>

namespace forms::testing {

class PdfPrinter::Impl : public PrinterService {
public:
    bool print(const Printable& document, const PrintJob& job, QWidget*) override
    {
        Job done;
        lastFailure_ = noPrinter ? QStringLiteral("No printer is set up on this computer.") : QString();
        done.title = job.title;
        done.showDialog = job.showDialog;
        // The cancel waits for a job that shows a dialog; a job without one leaves it pending.
        const bool cancelled = job.showDialog && cancelNext;
        if (job.showDialog)
            cancelNext = false;
        if (!cancelled && !noPrinter) {
            // Numbered by the jobs recorded so far, failed ones included: after one cancelled job
            // the next file is print-2.pdf.
            done.file = QDir(folder).filePath(QStringLiteral("print-%1.pdf").arg(jobs.size() + 1));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(done.file);
            printer.setDocName(job.title);
            document.printTo(printer);
            done.printed = printer.printerState() != QPrinter::Error;
            if (!done.printed)
                done.file.clear();
        }
        jobs.push_back(done);
        return done.printed;
    }

    QString folder;
    bool cancelNext = false;
    bool noPrinter = false;
    std::vector<Job> jobs;
};

PdfPrinter::PdfPrinter(const QString& folder) : impl_(std::make_shared<Impl>())
{
    impl_->folder = folder;
    QDir().mkpath(folder);
    previous_ = setPrinterService(impl_);
}

PdfPrinter::~PdfPrinter() { setPrinterService(previous_); }

void PdfPrinter::cancelNextDialog() { impl_->cancelNext = true; }
void PdfPrinter::setNoPrinter(bool none) { impl_->noPrinter = none; }
const std::vector<PdfPrinter::Job>& PdfPrinter::jobs() const { return impl_->jobs; }

int PdfPrinter::printed() const
{
    int n = 0;
    for (const Job& job : impl_->jobs)
        n += job.printed ? 1 : 0;
    return n;
}

}  // namespace forms::testing
