/*
 * Lists the stored alert conditions in a grid and leads to adding, editing and deleting them.
 * LoadAlerts reads the Alerts table twice, once into read_ as the records that edits and deletes
 * act on, and once through Data1 for display. SelectedAlert links the two by building a record key
 * from the current row's cells. Adding and editing happen in frmAlertNew, which is prepared here,
 * shown modally, and calls SetGrid and LoadAlerts after a save attempt. Deleting is done here and
 * ends with the same two calls.
 */
#include "admin/frmAlerts.h"

#include "common/header_band.h"
#include "admin/admin_settings.h"
#include "admin/admin_windows.h"
#include "admin/frmAlertNew.h"
#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <tuple>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString cell(const forms::FlexGrid& grid, int row, int col) { return grid.textMatrix(row, col); }

}  // namespace

frmAlerts::frmAlerts()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Picture2, Label1, m1, Command14, Command12, Command13,
                        Command15);
    setCaption(QStringLiteral("Alert Conditions"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    SetClientSize(*this, 5295, 4680);

    band::NavyTitleHeader(Shape1, Picture3, Picture1, picFade, 5295, QStringLiteral("ALERTS"), 4100, 330, 1125);
    Picture2.move(120, 1120, 345, 345);
    Picture2.setBorderStyle(forms::vbBSNoBorder);
    Picture2.setPicture(artwork::ButtonFace(QStringLiteral("!"), 23, 23, kHeaderNavy));
    Label1.move(550, 1155, 2400, 255);
    Label1.setBackStyle(forms::vbTransparent);
    Label1.setFontName(QStringLiteral("Arial"));
    Label1.setFontSize(8.25);
    Label1.setFontBold(true);
    Label1.setCaption(QStringLiteral("Active Alerts:"));

    m1.move(120, 1500, 5055, 2415);
    // The grid is bound to Data1, so refreshing Data1 is what puts rows in it; no code here adds
    // rows by hand.
    m1.setDataSource(&Data1);
    // The data control opens its database through OpenDatabaseFile. The second argument it offers
    // is not used.
    Data1.setOpener([](const QString& databaseName, const QString&) { return OpenDatabaseFile(databaseName); });

    const std::initializer_list<std::tuple<forms::CommandButton*, const char*, double, const char*>> buttons{
        {&Command14, "ADD", 120, "Click here to ADD a new alert."},
        {&Command12, "EDIT", 780, "Click here to EDIT the selected alert."},
        {&Command13, "DEL", 1440, "Click here to DELETE the selected alert."},
        {&Command15, "X", 4590, "Click to close the alert conditions screen."},
    };
    for (const auto& [button, glyph, left, tooltip] : buttons) {
        artwork::GlyphButton(*button, QString::fromLatin1(glyph), 33, 26);
        button->move(left, 4080, 580, 480);
        button->setToolTipText(QString::fromLatin1(tooltip));
    }
    Command15.setCancel(true);

    Load.connect(this, &frmAlerts::Form_Load);
    Command14.Click.connect(this, &frmAlerts::Command14_Click);
    Command12.Click.connect(this, &frmAlerts::Command12_Click);
    Command13.Click.connect(this, &frmAlerts::Command13_Click);
    Command15.Click.connect(this, &frmAlerts::Command15_Click);
    // Double-click and the keyboard lead to the same handlers as the buttons, so the row checks
    // are written once.
    m1.DblClick.connect(this, &frmAlerts::m1_DblClick);
    m1.KeyDown.connect(this, &frmAlerts::m1_KeyDown);
}

void frmAlerts::Form_Load()
{
    resume([&] { SetGrid(); });
    resume([&] { LoadAlerts(); });
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, scaleWidth() - Picture1.width() - 190, 360);
}

void frmAlerts::SetGrid()
{
    m1.setFixedCols(0);
    // Going down to one row discards the conditions shown and leaves the heading.
    m1.setRows(1);
    m1.setFixedRows(1);
    m1.setCols(3);
    const double widths[] = {1000, 1500, 2300};
    const char* const headings[] = {"Action", "Notify", "Priority"};
    for (int c = 0; c < 3; ++c) {
        m1.setColWidth(c, widths[c]);
        m1.setTextMatrix(0, c, QString::fromLatin1(headings[c]));
    }
    // The current row goes back to the heading, which EDIT and DEL take as nothing selected. Any
    // caller that still needs the selected row must read it before this method runs.
    m1.setRow(0);
    m1.setCol(0);
}

void frmAlerts::LoadAlerts()
{
    RunDatabaseOperation(QStringLiteral("PL385"), QStringLiteral("Retrieval Failed"),
                         QStringLiteral("Could not load alert listing."), [&](DbSession& s) {
                             // The records are read in the same operation as the grid's rows, so
                             // that SelectedAlert can find the record behind a row. Loading one
                             // without the other would let the two drift apart.
                             read_ = SeeEveryRecord(s.open(DataFile(QStringLiteral("rivedor.mdb"))), AlertRecords());
                             // The data control opens and closes the database itself, within this attempt.
                             Data1.setDatabaseName(DataFile(QStringLiteral("rivedor.mdb")));
                             // The column order is a contract: SetGrid's headings and the cell
                             // numbers used by SelectedAlert, EDIT and DEL all expect 0 for the
                             // action, 1 for the user and 2 for the priority.
                             Data1.setRecordSource(QStringLiteral(
                                 "SELECT Trim(AlertType) AS Action, Trim(AlertUser) AS Notify, Trim(AlertPR) AS Priority "
                                 "FROM Alerts"));
                             Data1.refresh();
                         });
}

SeenRecord frmAlerts::SelectedAlert() const
{
    const int row = m1.row();
    // The key puts the user first, unlike the grid: the row EDITED, JANE, HIGH becomes the key
    // JANE, EDITED, HIGH. frmAlertNew relies on this order when it names a lost alert.
    const QStringList key{cell(m1, row, 1), cell(m1, row, 0), cell(m1, row, 2)};
    // A row with no entry in read_ still yields a record of the Alerts table with its key, but
    // with the last member empty.
    return read_.value(RecordKey(key), SeenRecord{QStringLiteral("Alerts"), key, {}});
}

void frmAlerts::Command14_Click()
{
    if (!RequireAdministrator())
        return;
    frmAlertNew& editor = forms::get<frmAlertNew>();
    resume([&] { editor.Picture3.setPicture(Picture3.picture()); });
    resume([&] { editor.picFade.setPicture(picFade.picture()); });
    // The mode has to be set on each opening, because the label keeps what the previous opening
    // left in it.
    resume([&] { editor.Label6.setCaption(QStringLiteral("0")); });
    // Drops the condition of an earlier edit, so the editor holds none while adding.
    editor.edited = SeenRecord{};
    resume([&] { editor.show(forms::vbModal); });
}

void frmAlerts::Command12_Click()
{
    // Nothing to edit on the heading or an empty row: as DELETE, and as the main window's EDIT with
    // no company shown, nothing happens.
    if (m1.row() == 0 || vb::Trim(cell(m1, m1.row(), 0)).isEmpty())
        return;
    // Asked after the row check, so a click with nothing selected does not bring up the
    // administrator check.
    if (!RequireAdministrator())
        return;
    frmAlertNew& editor = forms::get<frmAlertNew>();
    resume([&] { editor.Picture3.setPicture(Picture3.picture()); });
    resume([&] { editor.picFade.setPicture(picFade.picture()); });
    resume([&] { editor.Label6.setCaption(QStringLiteral("1")); });
    // Taken before the editor opens: its save resets this grid, after which the current row no
    // longer points at the condition being edited.
    editor.edited = SelectedAlert();
    resume([&] { editor.Label4.setCaption(vb::UCase(vb::Trim(cell(m1, m1.row(), 0)))); });
    resume([&] { editor.Label5.setCaption(vb::UCase(vb::Trim(cell(m1, m1.row(), 1)))); });
    // Reads the captions set just above, so the order matters. A value missing from its list
    // leaves that list without a choice.
    resume([&] { frmAlertNew::selectEntry(editor.Combo1, editor.Label5.caption()); });
    resume([&] { frmAlertNew::selectEntry(editor.Combo2, editor.Label4.caption()); });
    resume([&] { frmAlertNew::selectEntry(editor.Combo3, vb::UCase(vb::Trim(cell(m1, m1.row(), 2)))); });
    resume([&] { editor.show(forms::vbModal); });
}

void frmAlerts::Command13_Click()
{
    const int row = m1.row();
    if (row == 0 || vb::Trim(m1.text()).isEmpty())
        return;
    // Kept as text because the grid is rebuilt below, and a row that was already gone is named
    // after the question has been answered.
    const QString shown = cell(m1, row, 0) + QStringLiteral(" - ") + cell(m1, row, 1) + QStringLiteral(" - ") +
                          cell(m1, row, 2);
    // The second button is the default, so pressing Enter by reflex answers No.
    if (forms::MsgBox(QStringLiteral("Delete the following alert:") + kCrLf + shown + QStringLiteral("?"),
                      forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2,
                      QStringLiteral("Delete Alert?")) != forms::vbYes)
        return;
    // The record is looked up from the current row, so this has to come before SetGrid.
    const AlertDeleteResult result = DeleteAlertCondition(SelectedAlert());
    if (result == AlertDeleteResult::Gone)
        ShowRecordGone(QStringLiteral("alert"), shown, QStringLiteral("Nothing was deleted."));
    // Reloaded whatever the result was, so a condition that someone else removed also leaves the
    // grid.
    resume([&] { SetGrid(); });
    resume([&] { LoadAlerts(); });
    // The success box can be switched off in the settings; the question before the delete cannot.
    if (result == AlertDeleteResult::Deleted && !AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Alert successfully deleted."), forms::vbOKOnly | forms::vbInformation,
                      QStringLiteral("Success"));
}

void frmAlerts::Command15_Click() { unload(); }

void frmAlerts::m1_DblClick() { Command12_Click(); }

void frmAlerts::m1_KeyDown(int& KeyCode, int)
{
    // The Delete key respects a disabled DEL button. Both handlers ignore the heading row, so no
    // row check is needed here.
    if (KeyCode == forms::vbKeyDelete && Command13.enabled())
        Command13_Click();
    else if (KeyCode == forms::vbKeyReturn)
        Command12_Click();
}

void ShowAlertConditions(const forms::Picture& header)
{
    if (!RequireAdministrator())
        return;
    // The picture is set first because a modal show returns when the window has closed.
    resume([&] { forms::get<frmAlerts>().Picture3.setPicture(header); });
    resume([] { forms::get<frmAlerts>().show(forms::vbModal); });
}
