/*
 * Moves the companies of one category into another. LoadTransferCategories fills both lists from
 * the Categories table before the dialog is shown, Command2_Click checks the two choices, and
 * TransferCategory rewrites the companies with a single update. After a success the dialog and the
 * chart window behind it are closed and the chart is built again from the new counts. If the
 * target category has gone, the lists are reloaded and the dialog stays open.
 */
#include "associations/frmXFer.h"

#include "common/header_band.h"
#include "associations/associations.h"
#include "associations/frmResource.h"
#include "associations/window_look.h"
#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/frame.h"
#include "data/record_rows.h"
#include "platform/vb/variant.h"

void LoadTransferCategories()
{
    frmXFer& dialog = forms::get<frmXFer>();
    RunDatabaseOperation(
        QStringLiteral("PL365"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            // Also runs when the lists are refilled after a failed transfer; without the clearing,
            // each category would then appear twice.
            dialog.Combo1.clear();
            dialog.Combo2.clear();
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from Categories Order by Category Asc"));
            for (; !rs.eof(); rs.moveNext()) {
                const QString category = vb::Trim(vb::UCase(rs[QStringLiteral("Category")].textOrEmpty()));
                dialog.Combo1.addItem(category);
                dialog.Combo2.addItem(category);
            }
        });
}

frmXFer::frmXFer()
{
    FORMS_NAME_CONTROLS(Shape1, Picture1, Picture2, picFade, Label2, Combo1, Label1, Combo2, Command2, Command5);
    setCaption(QStringLiteral("Category Transfer"));
    look::DialogWithoutCloseBox(*this);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 5280, 3360);

    band::Header(band::Look::White, Shape1, Picture1, Picture2, picFade, width(), QStringLiteral("TRANSFER"), 85, width() - 1600);
    look::Caption(Label2, QStringLiteral("Select the category you want to move entries FROM:"));
    Label2.move(120, 1140);
    look::Caption(Label1, QStringLiteral("Select the category for the items to be moved TO:"));
    Label1.move(120, 1800);
    // The drop-down list style accepts no typed text, so a choice is either a listed category or
    // empty.
    for (forms::ComboBox* combo : {&Combo1, &Combo2}) {
        combo->setStyle(forms::vbComboDropdownList);
        combo->setSorted(true);
    }
    Combo1.move(120, 1380, 4935, 315);
    Combo1.setToolTipText(QStringLiteral("FROM category."));
    Combo2.move(120, 2040, 4935, 315);
    Combo2.setToolTipText(QStringLiteral("TO category."));

    look::PictureButton(Command2, QStringLiteral("GO"), QStringLiteral("Click to perform transfer."));
    look::PictureButton(Command5, QStringLiteral("X"), QStringLiteral("Click to close transfer screen."));
    Command5.setCancel(true);
    Command2.move(3820, 2430);
    Command5.move(4475, 2430);

    Load.connect(this, &frmXFer::Form_Load);
    Combo1.KeyPress.connect(this, &frmXFer::Combo1_KeyPress);
    Combo2.KeyPress.connect(this, &frmXFer::Combo2_KeyPress);
    Command2.Click.connect(this, &frmXFer::Command2_Click);
    Command5.Click.connect(this, &frmXFer::Command5_Click);
}

void frmXFer::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, width() - 1400, 370);
    resume([&] { Combo1.setDropDownHeight(240); });
    resume([&] { Combo2.setDropDownHeight(240); });
}

void frmXFer::Combo1_KeyPress(int& KeyAscii)
{
    if (KeyAscii != 13)
        return;
    // Zero swallows the Enter key, so the list does not process it as well. Enter leads from FROM
    // to TO and from there to the GO button, which it focuses without pressing.
    KeyAscii = 0;
    resume([&] { Combo2.setFocus(); });
}

void frmXFer::Combo2_KeyPress(int& KeyAscii)
{
    if (KeyAscii != 13)
        return;
    KeyAscii = 0;
    resume([&] { Command2.setFocus(); });
}

void frmXFer::Command2_Click()
{
    if (vb::Trim(Combo1.text()).isEmpty()) {
        resume([&] { Combo1.setFocus(); });
        return;
    }
    if (vb::Trim(Combo2.text()).isEmpty()) {
        resume([&] { Combo2.setFocus(); });
        return;
    }
    // Plain equality is enough, because both lists were filled with the same trimmed, upper-case
    // texts.
    if (vb::Trim(Combo1.text()) == vb::Trim(Combo2.text())) {
        forms::MsgBox(QStringLiteral("Selected categories must be different before performing transfer."), forms::vbCritical,
                      QStringLiteral("Invalid Selections"));
        resume([&] { Combo2.setFocus(); });
        return;
    }
    TransferCategory();
}

void frmXFer::TransferCategory()
{
    // Both choices are copied before anything else, because reloading the lists or unloading the
    // dialog would take them away.
    const QString to = Combo2.text();
    const QString from = Combo1.text();
    // Set inside the lambda and read after it, since an early return from there cannot say why
    // nothing was moved.
    bool gone = false;
    const bool moved = RunDatabaseOperation(
        QStringLiteral("PL344"), QStringLiteral("Transfer Failed"), QStringLiteral("Could not complete category transfer."),
        [&](DbSession& s) {
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            // The companies go only into a category that is still listed: one another user deleted
            // since the dialog was filled would leave them in a category no list offers.
            const RecordTable categories{QStringLiteral("Categories"), {QStringLiteral("Category")}, true};
            // Checked on the same opened database as the update and directly before it. Only the
            // target is checked; a source category without companies simply leaves the update
            // nothing to change.
            gone = SeenRecordRows(db, categories, SeenRecord{categories.table, {to}, {}}).isEmpty();
            if (gone)
                return;
            // Moved companies take the target's name as the list shows it, in upper case. The
            // source matches companies stored in other letter case because the database compares
            // text without regard to case.
            db.execute(QStringLiteral("Update Listing set Category = ? where Category = ?"), {to, from});
        });
    // Tested before moved, so a vanished category gets its own message whatever the operation
    // returned.
    if (gone) {
        ShowRecordGone(QStringLiteral("category"), to, QStringLiteral("Nothing was transferred."));
        LoadTransferCategories();
        return;
    }
    if (!moved)
        return;
    WriteHostLog(QStringLiteral("Performed XFer: ") + from + QStringLiteral(" to ") + to);
    // The setting suppresses only this message; the log entry above is written either way.
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Transfer successfully completed."), forms::vbInformation, QStringLiteral("Success"));
    // Dialog and old chart are closed before the new chart is shown. That show is modal and runs
    // inside this click, so it has to remain the last step.
    unload();
    // peek can give null when there is no chart window, hence the test.
    if (frmResource* chart = forms::holder<frmResource>().peek())
        chart->unload();
    ShowCategoryBreakdown();
}

void frmXFer::Command5_Click()
{
    unload();
}
