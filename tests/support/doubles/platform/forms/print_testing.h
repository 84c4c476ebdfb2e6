#pragma once
#include "platform/forms/web_browser.h"

#include <QString>
#include <memory>
#include <vector>

// A printer for tests: every job is written as a PDF file (QPrinter's PDF output) into a folder of
// the test's, and recorded. Installs itself while it lives and puts the previous service back.
namespace forms::testing {

class PdfPrinter {
public:
    struct Job {
        QString title;
        bool showDialog = false;
        bool printed = false;
        QString file;  // the PDF written, empty when nothing was printed
    };

    explicit PdfPrinter(const QString& folder);
    ~PdfPrinter();
    PdfPrinter(const PdfPrinter&) = delete;
    PdfPrinter& operator=(const PdfPrinter&) = delete;

    void cancelNextDialog();          // the user cancels the next print dialog
    void setNoPrinter(bool none);     // no printer at all: every job fails
    const std::vector<Job>& jobs() const;
    int printed() const;              // jobs that went to the "printer"

    class Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<PrinterService> previous_;
};

}  // namespace forms::testing
