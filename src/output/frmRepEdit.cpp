/*
 * Lists the stored reports and lets an administrator view, save, delete and test-run them.
 * Choosing a title leads to loadSelectedReport, which fills the box and the options and keeps what
 * it found in seen_, loadedSql_ and loadedLevel_. Save and delete use seen_ to find the record
 * again, and save writes only what differs from the other two. The buttons follow two states set
 * by markChanged and setSaved, while loaded_ holds Save off until a read has succeeded. After a
 * delete, or a save that finds its record gone, LoadReportEditorTitles rebuilds the list.
 */
#include "output/frmRepEdit.h"

#include "browser/artwork.h"
#include "browser/frmDataZoom.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/registry_settings.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/frame.h"
#include "data/record_rows.h"
#include "output/frmOutput.h"
#include "output/frmRepDialogs.h"
#include "output/frmRepQuery.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/services.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <tuple>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRetrieval = QStringLiteral("Retrieval Error");
const QString kUpdateFailed = QStringLiteral("Update Failed");
const QString kCouldNotRetrieve = QStringLiteral("Could not retrieve data from database.");
const QString kCouldNotUpdate = QStringLiteral("Could not update database.");

// The editor's database operations all work on this file: the reads through open, the save and the
// delete through openLocked.
QString contacts() { return DataFile(QStringLiteral("rivedor.mdb")); }

// Reports are told apart by RepTitle alone. The load that fills seen_ and the save or delete that
// looks it up again must describe the table in the same way, so they share this one object, built
// on first use.
const RecordTable& reportRecords()
{
    static const RecordTable reports{QStringLiteral("Reports"), {QStringLiteral("RepTitle")}};
    return reports;
}

// The box's SQL as a save stores it.
QString storedForm(const QString& shown) { return vb::Trim(QString(shown).replace(QLatin1Char('\''), QLatin1Char('~'))); }

}  // namespace


frmRepEdit::frmRepEdit()
{
    FORMS_NAME_CONTROLS(Picture1, picFade, Picture4, Label1, List1, Label4, Label2, Text1, Label3, Option1, Option2,
                        Option3, Command14, Command13, Command17, Command1, Command2, Command4, Command5);
    setCaption(QStringLiteral("Report Editor"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 10695, 6855);

    band::GreyHeader(Picture1, Picture4, picFade, 10815, QStringLiteral("REPORT EDITOR"), 193, 7560, 2895);

    const std::initializer_list<std::tuple<forms::Label*, const char*, double, double, double>> labels{
        {&Label1, "Available Reports:", 120, 1140, 3000},
        {&Label4, "0", 3480, 1140, 1000},
        {&Label2, "SQL Command:", 4680, 1140, 2000},
        {&Label3, "Min. Access Level:", 4680, 4620, 2000},
    };
    for (const auto& [label, caption, left, top, w] : labels) {
        label->move(left, top, w, 255);
        label->setBackStyle(forms::vbTransparent);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontBold(true);
        label->setCaption(QString::fromLatin1(caption));
    }
    Label4.setAlignment(forms::vbRightJustify);
    Label4.setToolTipText(QStringLiteral("Displays the number of reports."));
    List1.move(120, 1440, 4380, 4380);
    // The list sorts its titles, so an index says nothing about a report's place in the table; the
    // code looks reports up by their text.
    List1.setSorted(true);
    List1.setToolTipText(QStringLiteral("Report listing."));
    Text1.setMultiLine(true);
    Text1.setScrollBars(forms::vbVertical);
    Text1.move(4680, 1440, 5880, 3060);
    Text1.setFontName(QStringLiteral("Courier New"));
    Text1.setFontSize(9);
    Text1.setToolTipText(QStringLiteral("Report SQL command."));

    const std::initializer_list<std::tuple<forms::OptionButton*, const char*, const char*, double>> options{
        {&Option1, "Read-Only", "All users can run report.", 4680},
        {&Option2, "Regular", "Regular and SysAdmin accounts can run report.", 6480},
        {&Option3, "SysAdmin", "Only SysAdmin's can run report.", 8280},
    };
    for (const auto& [option, caption, tip, left] : options) {
        option->move(left, 4920, 1700, 255);
        option->setBackColor(forms::RGB(224, 224, 224));
        option->setCaption(QString::fromLatin1(caption));
        option->setToolTipText(QString::fromLatin1(tip));
    }
    // Set before the handlers are connected below, so this first choice does not reach
    // markChanged.
    Option2.setValue(true);

    const std::initializer_list<std::tuple<forms::CommandButton*, const char*, const char*, double>> buttons{
        {&Command14, "NEW", "Click here to create a new report.", 120},
        {&Command13, "DEL", "Click to delete the selected report.", 780},
        {&Command17, "SAVE", "Click to save report information.", 1440},
        {&Command1, "FLD", "View field mapping.", 4680},
        {&Command2, "VAR", "View available SQL variables.", 5340},
        {&Command4, "RUN", "Click to run selected report.", 9240},
        {&Command5, "X", "Click to close the report editor.", 9900},
    };
    for (const auto& [button, glyph, tip, left] : buttons) {
        button->move(left, 5940, 580, 480);
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 33, 26);
        button->setToolTipText(QString::fromLatin1(tip));
    }
    Command17.setEnabled(false);
    Command5.setCancel(true);

    Load.connect(this, &frmRepEdit::Form_Load);
    List1.Click.connect(this, &frmRepEdit::List1_Click);
    List1.KeyDown.connect(this, &frmRepEdit::List1_KeyDown);
    // Filling the box or the options from code can raise these events just as typing does.
    // loadSelectedReport allows for that by clearing loaded_ first and calling setSaved last.
    Text1.Change.connect(this, &frmRepEdit::markChanged);
    Option1.Click.connect(this, &frmRepEdit::markChanged);
    Option2.Click.connect(this, &frmRepEdit::markChanged);
    Option3.Click.connect(this, &frmRepEdit::markChanged);
    Label2.Click.connect(this, &frmRepEdit::Label2_Click);
    Command14.Click.connect(this, &frmRepEdit::Command14_Click);
    Command13.Click.connect(this, &frmRepEdit::Command13_Click);
    Command17.Click.connect(this, &frmRepEdit::Command17_Click);
    Command1.Click.connect(this, &frmRepEdit::Command1_Click);
    Command2.Click.connect(this, &frmRepEdit::Command2_Click);
    Command4.Click.connect(this, &frmRepEdit::Command4_Click);
    Command5.Click.connect(this, &frmRepEdit::Command5_Click);
}

void frmRepEdit::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture4, *this, width() - Picture4.width() - 190, 360);
}

// Any edit of the SQL or the level ends here. Save comes on only when a report was really read, so
// text put in the box during a load does not enable it. Run goes off because Command4_Click runs
// the SQL in the table, not the text in the box.
void frmRepEdit::markChanged()
{
    Command17.setEnabled(loaded_);
    Command4.setEnabled(false);
}

// The opposite of markChanged: the box and the table agree, so there is nothing to save and a run
// gives what the box shows.
void frmRepEdit::setSaved()
{
    Command17.setEnabled(false);
    Command4.setEnabled(true);
}

// Only access level 2 may change reports. It shows the refusal itself, so callers just return on
// false.
bool frmRepEdit::mayEdit()
{
    if (AccessLevelOf(Host().strAccessLevel) == 2)
        return true;
    forms::MsgBox(QStringLiteral("You do not have access to change reports."), forms::vbCritical,
                  QStringLiteral("Invalid Access"));
    return false;
}

void frmRepEdit::List1_Click() { loadSelectedReport(); }

QString frmRepEdit::levelShown() const
{
    // With none of the three options on, the result is "1", the same as for Option2.
    return Option1.value() ? QStringLiteral("0") : Option3.value() ? QStringLiteral("2") : QStringLiteral("1");
}

bool frmRepEdit::loadSelectedReport()
{
    const QString title = List1.text();
    if (vb::Trim(title).isEmpty())
        return false;
    // Cleared before the box is touched: the changes below may call markChanged, which must find
    // no loaded report. It also stays false if the read fails.
    loaded_ = false;
    seen_ = SeenRecord{};
    Text1.setText(QString());
    bool gone = false;
    bool ok = RunDatabaseOperation(QStringLiteral("PL356"), kRetrieval, kCouldNotRetrieve, [&](DbSession& s) {
        dao::Database& db = s.open(contacts());
        // The record is noted in the same session that reads its SQL, so a later save or delete
        // has something to find it by.
        seen_ = SeeEveryRecord(db, reportRecords()).value(RecordKey({title}));
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("Select RepSQL, MinAccess from Reports where RepTitle = ?"), {title});
        // A missing row is not an error to RunDatabaseOperation, so it is noted apart from ok,
        // which is set to false further down.
        gone = rs.eof();
        if (gone)
            return;
        const QString sql = rs[QStringLiteral("RepSQL")].textOrEmpty();
        // The table holds apostrophes as tildes: a stored City = ~Rome~ is shown as City = 'Rome'.
        // SQL of blanks alone gives an empty box.
        Text1.setText(vb::Trim(sql).isEmpty() ? QString() : QString(sql).replace(QLatin1Char('~'), QLatin1Char('\'')));
        // A value other than these three leaves the options as they were. loadedLevel_ is then
        // read back from the options, so a save does not overwrite that value unless the user
        // picks another level.
        const QString level = rs[QStringLiteral("MinAccess")].textOrEmpty();
        if (level == QLatin1String("0"))
            Option1.setValue(true);
        else if (level == QLatin1String("1"))
            Option2.setValue(true);
        else if (level == QLatin1String("2"))
            Option3.setValue(true);
    });
    if (gone) {
        // Another user deleted it since the list was read: it leaves the list, and nothing is shown.
        ok = false;
        ShowRecordGone(QStringLiteral("report"), title, QStringLiteral("The report was not opened."));
        // Runs from the end so that a removal shifts only rows already checked: taking out row 3
        // moves row 4 to 3, and the loop goes on with 2.
        for (int i = List1.listCount() - 1; i >= 0; --i)
            if (List1.list(i) == title)
                resume([&] { List1.removeItem(i); });
        Label4.setCaption(QString::number(List1.listCount()));
    }
    loaded_ = ok;
    // Taken from the box and not from the row, in the form a save would write. Outer blanks in the
    // table therefore do not count as a change by the user.
    loadedSql_ = storedForm(Text1.text());
    loadedLevel_ = levelShown();
    if (ok)
        setSaved();
    else
        Command17.setEnabled(false);  // an empty box saved would wipe the stored SQL
    return ok;
}

void frmRepEdit::List1_KeyDown(int& keyCode, int)
{
    // 46 is the key code of Delete. The key does what the button does, including the access check
    // and the question.
    if (keyCode == 46 && Command13.enabled())
        Command13_Click();
}

void frmRepEdit::Command17_Click()
{
    // loaded_ is tested first, so without a loaded report the access message does not appear.
    if (!loaded_ || !mayEdit())
        return;
    const QString title = List1.text();
    if (vb::Trim(title).isEmpty())
        return;
    const QString level = levelShown();
    // The box itself takes the stored form; a failed save leaves it showing the tildes.
    Text1.setText(QString(Text1.text()).replace(QLatin1Char('\''), QLatin1Char('~')));
    // Same form as storedForm gives, tildes and no outer blanks, so that it can be compared with
    // loadedSql_.
    const QString stored = vb::Trim(Text1.text());
    bool gone = false;
    const bool ok = RunDatabaseOperation(QStringLiteral("PL354"), kUpdateFailed, kCouldNotUpdate, [&](DbSession& s) {
        dao::Database& db = s.openLocked(contacts());
        // The rows are looked up and updated in one session, so the row numbers are used where
        // they were found. If the session fails before this, gone stays false and the test of ok
        // ends the save.
        const QList<qint64> rows = SeenRecordRows(db, reportRecords(), seen_);
        gone = rows.isEmpty();
        // Only what the user changed: another user's change to the rest of the report stays.
        for (const qint64 row : rows) {
            // If only the level went from "1" to "2", stored still equals loadedSql_ and only the
            // MinAccess update runs. The row number is passed as a double, which holds whole
            // numbers exactly up to 2^53.
            if (stored != loadedSql_)
                db.execute(QStringLiteral("Update Reports set RepSQL = ? where rowid = ?"), {stored, static_cast<double>(row)});
            if (level != loadedLevel_)
                db.execute(QStringLiteral("Update Reports set MinAccess = ? where rowid = ?"), {level, static_cast<double>(row)});
        }
    });
    // Tested before ok, because finding no row is not a failed operation. The reload then takes
    // the vanished title off the list.
    if (gone) {
        ShowRecordGone(QStringLiteral("report"), vb::UCase(vb::Trim(title)), QStringLiteral("Nothing was saved."));
        LoadReportEditorTitles();
        return;
    }
    if (!ok)
        return;
    setSaved();
    // Reads the report back, which turns the tildes in the box into apostrophes again and renews
    // seen_, loadedSql_ and loadedLevel_. Without it the next save would compare with the state
    // before this one.
    loadSelectedReport();
    WriteHostLog(QStringLiteral("Updated Report: ") + vb::UCase(vb::Trim(title)));
}

void frmRepEdit::Command13_Click()
{
    const QString title = vb::Trim(List1.text());
    if (title.isEmpty())
        return;
    if (!mayEdit())
        return;
    // The second button is the default, so pressing Enter at once answers No.
    if (forms::MsgBox(QStringLiteral("Are you sure you want to delete report: ") + kCrLf + title + QStringLiteral("?"),
                      forms::vbYesNo | forms::vbInformation | forms::vbDefaultButton2,
                      QStringLiteral("Delete Report")) != forms::vbYes)
        return;
    bool gone = false;
    const bool ok = RunDatabaseOperation(QStringLiteral("PL353"), kUpdateFailed, kCouldNotUpdate, [&](DbSession& s) {
        dao::Database& db = s.openLocked(contacts());
        // What is deleted is the record noted at the last load, not whatever now bears the title.
        const QList<qint64> rows = SeenRecordRows(db, reportRecords(), seen_);
        gone = rows.isEmpty();
        for (const qint64 row : rows)
            db.execute(QStringLiteral("Delete * from Reports where rowid = ?"), {static_cast<double>(row)});
    });
    if (gone) {
        ShowRecordGone(QStringLiteral("report"), title, QStringLiteral("Nothing was deleted."));
        LoadReportEditorTitles();
        return;
    }
    if (!ok)
        return;
    WriteHostLog(QStringLiteral("Deleted Report: ") + title);
    // The reload shows the first report with its own SQL, saved, so a Save cannot wipe it.
    LoadReportEditorTitles();
    // With an empty list LoadReportEditorTitles loads nothing, and the deleted report's SQL would
    // stay in the box. loaded_ is cleared first so that emptying the box cannot enable Save.
    if (List1.listCount() == 0) {
        loaded_ = false;
        Text1.setText(QString());
        setSaved();
        Command17.setEnabled(false);
    }
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Report successfully deleted."), forms::vbInformation, QStringLiteral("Success"));
}

// Runs the report as stored, read afresh from the table, and shows the result in the output
// window.
void frmRepEdit::Command4_Click()
{
    const QString title = List1.text();
    if (vb::Trim(title).isEmpty())
        return;
    QString stored;
    const bool read = RunDatabaseOperation(QStringLiteral("PL355"), kRetrieval, kCouldNotRetrieve, [&](DbSession& s) {
        dao::Recordset rs = s.open(contacts()).openRecordset(
            QStringLiteral("Select RepSQL from Reports where RepTitle = ?"), {title});
        // A report deleted in the meantime is raised as an error, so read becomes false and no
        // empty SQL is run.
        if (rs.eof())
            vb::raise(3021);
        stored = rs[QStringLiteral("RepSQL")].textOrEmpty();
    });
    // The same code goes with both steps, so a failure in reading the SQL and one in running it
    // are reported alike. RunReportSqlIntoOutput shows its own message.
    if (!read || !RunReportSqlIntoOutput(stored, QStringLiteral("PL355")))
        return;
    frmOutput& output = forms::get<frmOutput>();
    resume([&] { output.setCaption(QStringLiteral("Report (Output) - ") + title); });
    StyleReportGrid();
    resume([&] { output.Picture1.setPicture(Picture1.picture()); });
    resume([&] {
        GetRegistryValue(QStringLiteral("Software\\MorvConsole"), QStringLiteral("PL_RPMax"));
        // GetRegistryValue leaves its result in RegVars(). The leading "0" makes a missing value
        // count as 0, while "1" becomes "01" and still gives 1.
        if (vb::Val(QStringLiteral("0") + RegVars().varRegValue.textOrEmpty()) == 1)
            output.setWindowState(forms::vbMaximized);
    });
    output.show(forms::vbModal);
}

void frmRepEdit::Label2_Click()
{
    // The zoom window must be filled and unlocked before it is shown, since a modal show returns
    // only when the window closes.
    frmDataZoom& zoom = forms::get<frmDataZoom>();
    resume([&] { zoom.Text1.setText(Text1.text()); });
    resume([&] {
        zoom.Text1.setFontName(QStringLiteral("COURIER NEW"));
        zoom.Text1.setFontSize(9);
        zoom.Text1.setLocked(false);
    });
    resume([&] { zoom.Command17.setVisible(true); });
    zoom.show(forms::vbModal);
}

void frmRepEdit::Command14_Click()
{
    // Asked before the dialog opens, so a user without access does not type a name in vain.
    if (!mayEdit())
        return;
    ShowNewReportDialog();
}

void frmRepEdit::Command1_Click()
{
    ShowReportFields(Picture1.picture());
}

void frmRepEdit::Command2_Click()
{
    ShowReportVariables(Picture1.picture());
}

void frmRepEdit::Command5_Click() { unload(); }

void LoadReportEditorTitles()
{
    frmRepEdit& editor = forms::get<frmRepEdit>();
    RunDatabaseOperation(QStringLiteral("PL376"), kRetrieval, kCouldNotRetrieve, [&](DbSession& s) {
        // Cleared inside the operation, so after a failed read the list holds only the titles read
        // so far. The count below is taken from the list and stays true to it.
        editor.List1.clear();
        for (dao::Recordset rs = s.open(contacts()).openRecordset(QStringLiteral("Select RepTitle from Reports"));
             !rs.eof(); rs.moveNext())
            editor.List1.addItem(vb::UCase(vb::Trim(rs[QStringLiteral("RepTitle")].textOrEmpty())));
    });
    editor.Label4.setCaption(QString::number(editor.List1.listCount()));
    if (editor.List1.listCount() > 0) {
        // Moving the selection to the first row raises Click, which loads the report. If the first
        // row is already selected there is no move to rely on, so the load is called directly.
        if (editor.List1.listIndex() == 0)
            editor.loadSelectedReport();
        else
            editor.List1.setListIndex(0);
    }
}

void ShowReportEditor(const forms::Picture& header)
{
    // The list and its first report are in place before the window appears, because the modal show
    // holds control until it is closed.
    LoadReportEditorTitles();
    frmRepEdit& editor = forms::get<frmRepEdit>();
    resume([&] { editor.Picture1.setPicture(header); });
    editor.show(forms::vbModal);
}
