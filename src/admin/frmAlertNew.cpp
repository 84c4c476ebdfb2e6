/*
 * Builds the editor for one alert condition: a user, a record action and a priority, each picked
 * from a drop-down list. Loading the form fills the three lists, and SAVE goes on to store the
 * condition once each list has a choice. The hidden Label6 and the `edited` record decide whether
 * that save adds or changes, so the opener has to set both before showing the form. After a save
 * attempt the list window rebuilds its grid, even when the editor stays open.
 */
#include "admin/frmAlertNew.h"

#include "common/header_band.h"
#include "admin/admin_settings.h"
#include "admin/admin_windows.h"
#include "admin/frmAlerts.h"
#include "browser/artwork.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "data/frame.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <tuple>

frmAlertNew::frmAlertNew()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Label1, Combo1, Label2, Combo2, Label3, Combo3, Label4,
                        Label5, Label6, Command16, Command15);
    setCaption(QStringLiteral("Alert Condition"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    SetClientSize(*this, 4440, 3840);

    band::NavyTitleHeader(Shape1, Picture3, Picture1, picFade, 4440, QStringLiteral("ALERT"), 3280, 360, 1035);

    // Each row holds a label, its list, caption, tooltip, top and list width. The list goes 240
    // below its label's top, so the first label at 1200 has its list at 1440, clear of the next
    // label at 1800.
    const std::initializer_list<std::tuple<forms::Label*, forms::ComboBox*, const char*, const char*, double, double>>
        rows{{&Label1, &Combo1, "Set an alert for:", "Select user.", 1200, 4215},
             {&Label2, &Combo2, "When a record is:", "Select type.", 1800, 3015},
             {&Label3, &Combo3, "Set Priority to:", "Select priority.", 2400, 3030}};
    for (const auto& [label, list, caption, tooltip, top, width] : rows) {
        label->setBackStyle(forms::vbTransparent);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontSize(8.25);
        label->setFontBold(true);
        label->setCaption(QString::fromLatin1(caption));
        label->move(120, top, 3000, 210);
        list->setStyle(forms::vbComboDropdownList);
        list->setSorted(true);
        list->setFontName(QStringLiteral("Arial"));
        list->setFontSize(8.25);
        list->setToolTipText(QString::fromLatin1(tooltip));
        list->move(120, top + 240, width, 330);
    }
    // These labels carry state between the two windows and are not meant to be seen. Of the three,
    // SaveAlert reads Label6, where any caption other than "1" means an add.
    for (forms::Label* hidden : {&Label4, &Label5, &Label6}) {
        hidden->setVisible(false);
        hidden->move(3600, 1200, 600, 210);
    }
    Label4.setCaption(QStringLiteral("--"));
    Label5.setCaption(QStringLiteral("--"));
    Label6.setCaption(QStringLiteral("0"));

    artwork::GlyphButton(Command16, QStringLiteral("SAVE"), 33, 26);
    Command16.setToolTipText(QStringLiteral("Save alert."));
    Command16.move(120, 3240, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 26);
    Command15.setToolTipText(QStringLiteral("Cancel."));
    Command15.setCancel(true);
    Command15.move(3750, 3240, 580, 480);

    Load.connect(this, &frmAlertNew::Form_Load);
    Command16.Click.connect(this, &frmAlertNew::Command16_Click);
    Command15.Click.connect(this, &frmAlertNew::Command15_Click);
}

void frmAlertNew::Form_Load()
{
    // Each list is filled in its own resume, so a failure with the users does not keep the types
    // and priorities from being filled.
    resume([&] { LoadAlertUsers(); });
    band::LargeFontsTitle(Picture1, *this, scaleWidth() - Picture1.width() - 190, 360);
    resume([&] {
        Combo2.clear();
        for (const char* type : {"ADDED", "DELETED", "EDITED"})
            Combo2.addItem(QString::fromLatin1(type));
    });
    resume([&] {
        Combo3.clear();
        for (const char* priority : {"URGENT", "HIGH", "MEDIUM", "LOW"})
            Combo3.addItem(QString::fromLatin1(priority));
    });
}

void frmAlertNew::LoadAlertUsers()
{
    RunDatabaseOperation(QStringLiteral("PL383"), QStringLiteral("Retrieval Error"),
                         QStringLiteral("Could not retrieve data from database."), [&](DbSession& s) {
                             // Cleared inside the operation and before the open: running the
                             // operation again cannot list a name twice, and a failed open leaves
                             // the list empty rather than stale.
                             Combo1.clear();
                             dao::Database& db = s.open(JoinPath(Host().strUserDbPath, QStringLiteral("hoststaff.mdb")));
                             dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT empName from EMPS"));
                             for (; !rs.eof(); rs.moveNext())
                                 Combo1.addItem(vb::Trim(rs[QStringLiteral("EmpName")].textOrEmpty()));
                         });
}

void frmAlertNew::selectEntry(forms::ComboBox& list, const QString& value)
{
    // Both sides are trimmed and upper-cased, so " jane " selects the entry "Jane".
    const QString wanted = vb::UCase(vb::Trim(value));
    for (int i = 0; i < list.listCount(); ++i) {
        if (vb::UCase(vb::Trim(list.list(i))) == wanted) {
            list.setListIndex(i);
            return;
        }
    }
    // Without a match the choice is emptied, so editing an alert for a user who has left the list
    // makes the administrator pick one before SAVE goes through.
    list.setListIndex(-1);
}

void frmAlertNew::SaveAlert()
{
    // The user keeps the case of the list entry, while type and priority are upper-cased.
    const QString user = vb::Trim(Combo1.text());
    const QString type = vb::UCase(vb::Trim(Combo2.text()));
    const QString priority = vb::UCase(vb::Trim(Combo3.text()));
    const bool editing = Label6.caption() == QStringLiteral("1");
    // Passing no record makes this an add. An edit passes the record as the list read it, which
    // lets a condition that has since disappeared come back as Gone.
    const AlertSaveResult result = SaveAlertCondition({user, type, priority}, editing ? std::optional(edited) : std::nullopt);
    if (result == AlertSaveResult::Gone) {
        // The key is ordered user, type, priority, so taking 1, 0, 2 gives the grid's order, such
        // as "EDITED - JANE - HIGH".
        ShowRecordGone(QStringLiteral("alert"), edited.key.value(1) + QStringLiteral(" - ") + edited.key.value(0) +
                                                    QStringLiteral(" - ") + edited.key.value(2),
                       QStringLiteral("Nothing was saved."));
        resume([&] { unload(); });
        return;
    }
    if (result == AlertSaveResult::Taken) {
        forms::MsgBox(QStringLiteral("An alert already exists for this user and type."),
                      forms::vbOKOnly | forms::vbCritical, QStringLiteral("Alert Exists"));
        return;
    }
    // Any result other than Stored that gets this far leaves the editor open with its choices
    // intact.
    if (result == AlertSaveResult::Stored)
        resume([&] { unload(); });
}

void frmAlertNew::Command16_Click()
{
    // The first list without a choice gets the focus, and nothing is stored or refreshed.
    for (forms::ComboBox* list : {&Combo1, &Combo2, &Combo3}) {
        if (vb::Trim(list->text()).isEmpty()) {
            resume([&] { list->setFocus(); });
            return;
        }
    }
    SaveAlert();
    // The grid is emptied before it is reloaded, also after a refused save, so a condition found
    // to be gone drops out of the list. Neither call touches this form, which may already be
    // unloaded.
    resume([] { forms::get<frmAlerts>().SetGrid(); });
    resume([] { forms::get<frmAlerts>().LoadAlerts(); });
}

void frmAlertNew::Command15_Click() { unload(); }
