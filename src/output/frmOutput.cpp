/*
 * Shows a finished report in a grid and lets the user copy a cell, print the report, or export it
 * to a spreadsheet or a CSV file. The constructor places the controls and connects the events, and
 * each resize then works out the positions again from the window's size. Both exports read the
 * grid from row 0 and column 1 through one helper that flattens line breaks, so they agree on what
 * a cell holds. A failed export leaves its text in the shared retry state and a line in the host
 * log before the user is told. Printing goes out through a hook that another module sets.
 */
#include "output/frmOutput.h"

#include "common/header_band.h"
#include "data/settings_screens.h"
#include "browser/artwork.h"
#include "common/csv_cell.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "data/site_files.h"
#include "platform/automation/automation.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QSaveFile>
#include <QFileInfo>
#include <tuple>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A CR LF pair becomes one blank, so a cell with two lines "a" and "b" reads as "a b". A CR or LF
// standing alone stays in the text, which is why csvField still looks for both.
QString cellText(const forms::FlexGrid& grid, int row, int col)
{
    QString text = grid.textMatrix(row, col);
    text.replace(kCrLf, QStringLiteral(" "));
    return text;
}

QString csvField(QString text)
{
    // The guard goes in before the search for special characters. The apostrophe it adds belongs
    // to that set, so a guarded field is quoted as well: if =A1 needs the guard, it leaves as
    // "'=A1".
    if (csv::NeedsFormulaGuard(text))
        text.prepend(QLatin1Char('\''));
    static const QString special = QStringLiteral(",'\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: 5" pipe becomes "5"" pipe".
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

OutputWindowNeighbours& OutputWindowHooks()
{
    // Built on the first call, so a module can set its hook at start-up whatever the order in
    // which globals are initialised. The reference leads to the one shared object, so an
    // assignment through it lasts.
    static OutputWindowNeighbours hooks;
    return hooks;
}

// Builds the whole output in memory, line by line. In a grid of three columns, a row with 12 and
// x,y in columns 1 and 2 gives 12,"x,y", and CR LF, with a comma after the last field too. A grid
// without rows gives an empty array.
QByteArray ReportCsv(const forms::FlexGrid& grid)
{
    QByteArray out;
    const int rows = grid.rows();
    const int cols = grid.cols();
    QString line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        // Column 0 is left out here and in the spreadsheet export alike, so data put there reaches
        // neither.
        for (int c = 1; c < cols; ++c) {
            line += csvField(cellText(grid, r, c));
            line += QLatin1Char(',');
        }
        line += kCrLf;
        out += vb::toWindows1252(line);
    }
    return out;
}

frmOutput::frmOutput()
{
    FORMS_NAME_CONTROLS(Picture1, Picture2, Shape1, MFG1, Label1, Label2, Label3, Picture4, Command1, Command2,
                        Command3, Command10, Command5);
    setCaption(QStringLiteral("Report (Output)"));
    setBorderStyle(forms::vbFixedSingle);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 13050, 8235);

    // The band's strip is a shape the window stretches with its width.
    band::Logo(Picture1);
    band::TitlePicture(Picture2, 10350, 240, 2535, 495, QStringLiteral("REPORT OUTPUT"), 169, 33, forms::RGB(224, 224, 224));
    Shape1.move(-60, 930, 13250, 105);
    Shape1.setBackStyle(forms::vbOpaque);
    Shape1.setBackColor(forms::RGB(130, 78, 252));

    MFG1.move(0, 1080, 12960, 6000);
    MFG1.setToolTipText(QStringLiteral("Report output."));
    MFG1.setFontName(QStringLiteral("Arial"));
    MFG1.setFontSize(8.25);

    for (forms::Label* label : {&Label1, &Label2}) {
        label->setVisible(false);
        label->setAlignment(forms::vbCenter);
        label->setBackStyle(forms::vbTransparent);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontSize(21.75);
    }
    Label1.setCaption(QStringLiteral("Exporting Report to Excel... Please wait."));
    Label1.move(0, 3120, 13050, 495);
    Label2.setCaption(QStringLiteral("0%"));
    Label2.setForeColor(forms::RGB(255, 0, 0));
    Label2.move(0, 3600, 13050, 495);
    Label3.setVisible(false);
    Label3.setBackStyle(forms::vbTransparent);
    Label3.setFontName(QStringLiteral("Arial"));
    Label3.setCaption(QStringLiteral("Processing... please wait."));
    Picture4.setVisible(false);
    Picture4.setBorderStyle(forms::vbBSNoBorder);

    // The first four buttons stand 660 twips apart, 580 for the button and 80 for the gap.
    // Form_Resize later moves only the close button sideways, so these left positions stay in
    // force for the others.
    const std::initializer_list<std::tuple<forms::CommandButton*, const char*, const char*, double>> buttons{
        {&Command1, "XLS", "Click to export report to an excel spreadsheet.", 120},
        {&Command3, "CSV", "Click to export report to a CSV file.", 780},
        {&Command2, "COPY", "Click to copy selected cell information to your clipboard.", 1440},
        {&Command10, "PRINT", "Click to PRINT report.", 2100},
        {&Command5, "X", "Click to close the report output screen.", 12300},
    };
    for (const auto& [button, glyph, tip, left] : buttons) {
        button->move(left, 7185, 580, 480);
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 33, 26);
        button->setToolTipText(QString::fromLatin1(tip));
    }
    // Escape now presses the close button.
    Command5.setCancel(true);
    // Measured from Command10, so this has to follow the loop that puts the button at 7185: the
    // label lands at 7320 and the picture at 7275.
    Label3.move(2800, Command10.top() + 135, 3000, 255);
    Picture4.move(2760, Command10.top() + 90, 255, 255);

    Load.connect(this, &frmOutput::Form_Load);
    Resize.connect(this, &frmOutput::Form_Resize);
    MFG1.Click.connect(this, &frmOutput::MFG1_Click);
    Command1.Click.connect(this, &frmOutput::Command1_Click);
    Command2.Click.connect(this, &frmOutput::Command2_Click);
    Command3.Click.connect(this, &frmOutput::Command3_Click);
    Command5.Click.connect(this, &frmOutput::Command5_Click);
    Command10.Click.connect(this, &frmOutput::Command10_Click);
}

// The grid's font size the settings load set while the window was not built.
void frmOutput::Form_Load() { SettingsScreenHooks().output.pending.applyTo(OutputSettingsControls{MFG1}); }

// The offsets give back the constructor's layout at the design size: at 13050 by 8235 the buttons
// land at 7185 and the close button at 12300. Each step has its own resume, so one that fails does
// not hold up those after it.
void frmOutput::Form_Resize()
{
    const double w = width();
    const double h = height();
    resume([&] { Shape1.setWidth(w + 200); });
    // The buttons move first, because the grid's height and the print notice are measured from
    // their tops.
    for (forms::CommandButton* button : {&Command1, &Command2, &Command5, &Command10, &Command3})
        resume([&] { button->setTop(h - 1050); });
    resume([&] { Command5.setLeft(w - 750); });
    resume([&] { MFG1.setWidth(w - 90); });
    // The grid ends 100 twips above the buttons: 7185 - 1080 - 100 gives 6005. In a window lower
    // than 2230 twips the difference turns negative, and the floor of 0 keeps the height valid.
    resume([&] { MFG1.setHeight(std::max(0.0, Command1.top() - MFG1.top() - 100)); });
    resume([&] { Label1.setWidth(w); });
    resume([&] { Label2.setWidth(w); });
    // Label2 has to be placed before Label1, which sits 480 twips above it.
    resume([&] { Label2.setTop(h / 2); });
    resume([&] { Label1.setTop(Label2.top() - 480); });
    resume([&] {
        if (forms::twipsPerPixelX() == 12)
            Picture2.move(w - 2200, 350);
        else
            Picture2.setLeft(w - 2700);
        band::KeepTitleInside(Picture2, *this);
    });
    resume([&] { Label3.setTop(Command10.top() + 135); });
    resume([&] { Picture4.setTop(Command10.top() + 90); });
}

void frmOutput::MFG1_Click()
{
    // The tooltip takes the current cell's text, so an entry too long for its column can still be
    // read.
    resume([&] { MFG1.setToolTipText(MFG1.text()); });
}

void frmOutput::Command2_Click()
{
    QString text;
    // A read that fails leaves the text empty, and the click then does nothing. The trim serves
    // only the test: the clipboard gets the text with its blanks.
    resume([&] { text = MFG1.text(); });
    if (vb::Trim(text).isEmpty())
        return;
    resume([&] {
        forms::clipboard().clear();
        forms::clipboard().setText(text);
    });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Selected entry has been copied to your clipboard."), forms::vbInformation,
                      QStringLiteral("Success"));
}

// Fills a new workbook cell by cell through automation while the progress labels stand in the
// grid's place. Success and failure both have to release the object and bring the grid back, so
// the catch block repeats those steps.
void frmOutput::Command1_Click()
{
    automation::ObjectPtr excel;
    try {
        Label1.setVisible(true);
        Label2.setVisible(true);
        MFG1.setVisible(false);
        excel = automation::CreateObject(QStringLiteral("Excel.application"));
        excel->call(QStringLiteral("Workbooks.Add"));
        const int rows = MFG1.rows();
        const int cols = MFG1.cols();
        for (int r = 0; r < rows; ++r) {
            for (int c = 1; c < cols; ++c) {
                const QString text = cellText(MFG1, r, c);
                const bool number = !text.isEmpty() && vb::Variant(text).isNumeric();
                // Excel counts from 1, so grid cell (0, 1) fills A1. A numeric text goes in bare
                // and can become a number. Other text, empty text included, gets a leading
                // apostrophe, Excel's mark for a text cell; without it an entry that begins with =
                // would be taken as a formula.
                excel->call(QStringLiteral("Cells.Value"), {int32_t(r + 1), int32_t(c),
                                                           number ? text : QStringLiteral("'") + text});
            }
            // Repainted only when the percentage moves: the same caption drawn again shows nothing new.
            const QString progress = QString::number(100LL * r / rows) + QStringLiteral("%");
            // The share counts the rows before this one: r = 5 of 250 shows 2%, and the last row
            // shows 99%.
            if (progress != Label2.caption()) {
                Label2.setCaption(progress);
                Label2.refresh();
            }
        }
        // Columns A to Z first get a width of 20; the next loop then fits the grid's own columns
        // to their contents.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            excel->call(QStringLiteral("Columns.ColumnWidth"),
                        {QStringLiteral("%1:%1").arg(QLatin1Char(letter)), 20.0});
        for (int i = 1; i < cols; ++i) {
            excel->call(QStringLiteral("Columns.AutoFit"), {int32_t(i)});
            const QString address = excel->call(QStringLiteral("Columns.AddressLocal"), {int32_t(20)}).textOrEmpty();
            excel->call(QStringLiteral("Range.AutoFormat"),
                        {QStringLiteral("a1"), vb::Right(address, 1) + QStringLiteral("20"), int32_t(0)});
        }
        excel->call(QStringLiteral("Range.Font.Bold"), {QStringLiteral("A1:BZ1"), true});
        excel->call(QStringLiteral("Range.Interior.Color"), {QStringLiteral("A1:BZ1"), int32_t(forms::RGB(130, 78, 252))});
        excel->call(QStringLiteral("Visible"), {true});
        // Where the workbook is, and whether a program shows it: the desktop may have none for it.
        QString file;
        bool shown = true;
        // Both queries need the object, so they come before its release. If the name cannot be
        // read it stays empty and the export ends without a message; if the visibility cannot be
        // read, the workbook counts as shown.
        resume([&] { file = excel->call(QStringLiteral("ActiveWorkbook.FullName")).textOrEmpty(); });
        if (!file.isEmpty())
            resume([&] { shown = excel->call(QStringLiteral("Visible")).toBool(); });
        excel.reset();
        Label1.setVisible(false);
        Label2.setVisible(false);
        MFG1.setVisible(true);
        if (file.isEmpty())
            return;
        if (!shown)
            forms::MsgBox(QStringLiteral("The report was exported to the file:") + kCrLf + file + kCrLf + kCrLf +
                              QStringLiteral("No program on this computer opens spreadsheet files, so it is not shown."),
                          forms::vbExclamation, QStringLiteral("Export to Excel"));
        else if (!AppSettings().blnBypassConfirm)
            forms::MsgBox(QStringLiteral("The report was exported to the file:") + kCrLf + file, forms::vbInformation,
                          QStringLiteral("Export to Excel"));
    } catch (const std::exception& e) {
        // The object is let go before the message box waits for the user. The controls are
        // restored inside resume, since an exception leaving this handler would skip the log line
        // and the message.
        excel.reset();
        resume([&] { Label1.setVisible(false); });
        resume([&] { Label2.setVisible(false); });
        resume([&] { MFG1.setVisible(true); });
        const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e);
        Retry().strLastError = runtime ? runtime->joined() : QString::fromLocal8Bit(e.what());
        WriteHostLog(QStringLiteral("ERROR: PL351 : Object Creation Error"));
        forms::MsgBox(QStringLiteral("Could not create an Excel object.") + kCrLf + QStringLiteral("(") +
                          Retry().strLastError + QStringLiteral(")"),
                      forms::vbCritical, QStringLiteral("PL351 : Object Creation Error"));
    }
}

void frmOutput::Command3_Click()
{
    // The pattern doubles as the sign that no name was chosen: if it comes back unchanged, in any
    // letter case, or the name is blank, nothing is saved.
    CD1.setFileName(QStringLiteral("*.csv"));
    CD1.setFilter(QStringLiteral("CSV File (*.csv)|*.csv"));
    CD1.setInitDir(QStringLiteral("/"));
    CD1.setDialogTitle(QStringLiteral("Select location and filename to save file"));
    const QString file = CD1.showSave();
    if (vb::UCase(vb::Trim(file)) == QLatin1String("*.CSV") || vb::Trim(file).isEmpty())
        return;
    // Comes before the question about replacing, so a refused target is neither asked about nor
    // opened.
    if (RefuseProtectedTarget(file))
        return;
    if (QFileInfo::exists(file)
        && forms::MsgBox(QStringLiteral("The file \"%1\" already exists. Do you want to replace it?").arg(file),
                         forms::vbYesNo | forms::vbExclamation, QStringLiteral("Save As")) != forms::vbYes)
        return;
    try {
        // A file replaced only once the new one is whole: a failed export keeps the old one.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw vb::RuntimeError(QStringLiteral("Pellorin"), 75,
                                   QStringLiteral("Path/File access error: %1").arg(out.errorString()));
        const QByteArray bytes = ReportCsv(MFG1);
        // A short write stops before the commit. Without a commit, QSaveFile discards its
        // temporary file when it goes out of scope, which also happens when the exception leaves
        // this block.
        if (out.write(bytes) != bytes.size() || !out.commit())
            throw vb::RuntimeError(QStringLiteral("Pellorin"), 57,
                                   QStringLiteral("Device I/O error: %1").arg(out.errorString()));
    } catch (const vb::RuntimeError& e) {
        Retry().strLastError = e.joined();
        WriteHostLog(QStringLiteral("ERROR: PL388 : File Error"));
        forms::MsgBox(QStringLiteral("Could not export data to file.") + kCrLf + QStringLiteral("(") + e.joined() +
                          QStringLiteral(")"),
                      forms::vbCritical, QStringLiteral("PL388 : File Error"));
        // Leaves here so that the success message below appears only after a commit.
        return;
    }
    forms::MsgBox(QStringLiteral("Data successfully exported."), forms::vbInformation, QStringLiteral("Success"));
}

void frmOutput::Command5_Click() { unload(); }

void frmOutput::Command10_Click() { OutputWindowHooks().printReport(*this); }
