#pragma once
#include "platform/forms/controls.h"

#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace forms {

// ---- Printing a document: the system's printers, or a test's stand-in ------------------------------
struct PrintJob {
    QString title;            // the document's name in the printer's queue
    bool showDialog = false;  // true: the print dialog first; false: straight to the default printer
};
// What goes to a printer: it draws its pages one after the other on the printer it is given.
class Printable {
public:
    virtual ~Printable() = default;
    virtual void printTo(QPagedPaintDevice& printer) const = 0;
};
class PrinterService {
public:
    virtual ~PrinterService() = default;
    // True when the document went to a printer; false when the dialog was cancelled or no printer
    // took it.
    virtual bool print(const Printable& document, const PrintJob& job, QWidget* parent) = 0;
    // Why the last job did not print, in the user's words; empty after a job that printed or a
    // dialog the user cancelled.
    QString lastFailure() const { return lastFailure_; }

protected:
    QString lastFailure_;
};
// The program's service: QPrinter on the default printer (CUPS), or on the one the dialog chooses.
class SystemPrinters : public PrinterService {
public:
    bool print(const Printable& document, const PrintJob& job, QWidget* parent) override;
};
std::shared_ptr<PrinterService> setPrinterService(std::shared_ptr<PrinterService> service);
PrinterService& printerService();
// What a printout to a file may not write over: given the file a print dialog chose, true when it is
// refused (the program shows why), and the job is then dropped as a cancelled dialog is. Unset: any
// file is written.
void setPrintFileCheck(std::function<bool(const QString& file)> refused);

// The browser's standard commands (ExecWB): print, with the browser's dialog or without it.
enum OleCommandId : int { OLECMDID_PRINT = 6 };
enum OleCommandOption : int {
    OLECMDEXECOPT_DODEFAULT = 0, OLECMDEXECOPT_PROMPTUSER = 1, OLECMDEXECOPT_DONTPROMPTUSER = 2,
};

// ---- WebBrowser: shows a local HTML page and prints it -----------------------------------------------
// The page is read from a local file, in the character set its <meta> names (Windows-1252 when it
// names none or another), and shown through QTextDocument. Pictures come from local files only,
// relative ones from the page's folder; nothing is fetched from the network. Loading, and laying out
// what is shown, is complete when navigate() returns.
// A long page is never laid out whole: it is cut between the rows of its tables into segments; the
// view holds two neighbouring segments and moves on to the next (or back) as it is scrolled near its
// end (or start), and printing lays out one segment at a time, with the pages and page numbers the
// whole page would have. Time and memory stay bounded whatever the page's length.
class WebBrowser : public Control {
public:
    explicit WebBrowser(Form* form);

    // A file path or a file: URL. A page that cannot be read shows empty, as a browser shows an
    // error page: no runtime error.
    void navigate(const QString& location);
    QString locationURL() const { return location_; }
    bool busy() const { return false; }
    QString documentText() const;  // the shown page as plain text
    const QTextDocument& document() const;

    // How a picture's path finds its file (for names that match without regard to case); unset,
    // the path is used as it is.
    void setFileResolver(std::function<QString(const QString&)> resolver);

    // ExecWB(OLECMDID_PRINT, option): the printer dialog unless the option is DONTPROMPTUSER. True
    // when the page went to a printer. Another command is runtime error 5.
    bool execWB(int command, int option);

    // A page longer than `bytes` is shown and printed in segments of about `segmentBytes` (tests and
    // benchmarks; the defaults suit every printout).
    static void setLongPage(qint64 bytes, qint64 segmentBytes);
    bool showsSegments() const;  // the page shown is a long one

private:
    class View;
    View* view() const;
    QString location_;
};

}  // namespace forms
