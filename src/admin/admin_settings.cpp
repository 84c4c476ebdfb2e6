#include "admin/admin_settings.h"

#include "admin/frmAdmin.h"
#include "common/host_context.h"
#include "common/settings.h"
#include "data/frame.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <cmath>
#include <vector>

namespace {

bool ticked(const forms::CheckBox& box) { return box.value() == forms::vbChecked; }

struct FlagColumn {
    const char* column;
    forms::CheckBox frmAdmin::*box;
    uint8_t Settings::*variable;  // none for SysClose: the reload after the save sets it
};

}  // namespace

bool SaveAdminSettings()
{
    frmAdmin& screen = forms::get<frmAdmin>();
    const QString overridePath = vb::Trim(Host().strSiteOverridePath);
    const QString configFolder = overridePath.isEmpty() ? ProgramFolder() : overridePath;
    for (forms::TextBox* box : {&screen.Text6, &screen.Text2})
        if (box->text().endsWith(QLatin1Char('/')))
            box->setText(box->text().chopped(1));

    const bool automatic = screen.Option2.value();
    QString nextNumber;
    if (automatic) {
        double next = std::floor(vb::Val(screen.Text5.text()));
        if (next < 0) {
            screen.Text5.setText(QStringLiteral("0"));
            next = 0;
        }
        nextNumber = vb::Variant(next).toText();
    }
    static const FlagColumn flags[] = {
        {"SysClose", &frmAdmin::Check10, nullptr},
        {"DispInfo", &frmAdmin::Check2, &Settings::bytDispInfo},
        {"RegAdd", &frmAdmin::Check7, &Settings::bytRegAdd},
        {"RegEdit", &frmAdmin::Check8, &Settings::bytRegEdit},
        {"RegDel", &frmAdmin::Check6, &Settings::bytRegDel},
        {"Lookup", &frmAdmin::Check5, &Settings::bytLookup},
        {"ROPrint", &frmAdmin::Check3, &Settings::bytROPrint},
        {"AddNotes", &frmAdmin::Check9, &Settings::bytAddNotes},
        {"WebLinks", &frmAdmin::Check1, &Settings::bytWebLinks},
        {"MaxScreen", &frmAdmin::Check4, &Settings::bytMaxScreen},
        {"ConAssoc", &frmAdmin::Check14, &Settings::bytConAssoc},
        {"XLinks", &frmAdmin::Check12, &Settings::bytXLinks},
        {"CatBK", &frmAdmin::Check13, &Settings::bytCatBK},
        {"CatTrans", &frmAdmin::Check15, &Settings::bytCatTrans},
        {"PPreview", &frmAdmin::Check11, &Settings::bytPPreview},
        {"ModRate", &frmAdmin::Check16, &Settings::bytModRate},
        {"RepCreate", &frmAdmin::Check17, &Settings::bytRepCreate},
    };
    std::vector<bool> on;
    for (const FlagColumn& f : flags)
        on.push_back(ticked(screen.*f.box));
    const bool bypass = ticked(screen.Check18);
    const QString activeFolder = screen.Text6.text();
    const QString backupFolder = screen.Text2.text();

    // The three databases change together: each attempt writes all of them, and the frame commits
    // them only once every statement has run.
    const bool saved = RunDatabaseOperation(
        QStringLiteral("PL322"), QStringLiteral("Update Error"), QStringLiteral("Could not save administration data."),
        [&](DbSession& s) {
            dao::Database& config = s.openForWrite(JoinPath(configFolder, QStringLiteral("gConfig.mdb")));
            config.execute(QStringLiteral("Update gConfig SET DozudiPath = ?"), {activeFolder});
            config.execute(QStringLiteral("Update gConfig SET DozudiBackup = ?"), {backupFolder});

            dao::Database& security = s.openForWrite(DataFile(QStringLiteral("gSecplg.mdb")));
            security.execute(automatic ? QStringLiteral("Update gSecurity SET AutoInc = '1'")
                                       : QStringLiteral("Update gSecurity SET AutoInc = '0'"));
            if (automatic)
                security.execute(QStringLiteral("Update gSecurity SET NextNum = ?"), {nextNumber});
            for (size_t i = 0; i < std::size(flags); ++i)
                security.execute(QStringLiteral("Update gSecurity SET %1 = ?").arg(QString::fromLatin1(flags[i].column)),
                                 {on[i] ? QStringLiteral("1") : QStringLiteral("0")});

            dao::Database& contacts = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
            contacts.execute(bypass ? QStringLiteral("Update Keys Set [Val] = 1 where [Key] = 'BCONF'")
                                    : QStringLiteral("Update Keys Set [Val] = 0 where [Key] = 'BCONF'"));
        });
    if (!saved)
        return false;
    Settings& st = AppSettings();
    st.bytAutoInc = automatic ? 1 : 0;
    for (size_t i = 0; i < std::size(flags); ++i)
        if (flags[i].variable)
            st.*flags[i].variable = on[i] ? 1 : 0;
    st.blnBypassConfirm = bypass;
    return true;
}

AlertSaveResult SaveAlertCondition(const AlertCondition& alert, const std::optional<AlertCondition>& edited)
{
    // The edited condition's user reaches here upper-cased: a user is the same whatever the case,
    // here and in the look-up for a condition already there.
    const bool moved = edited && (vb::UCase(alert.user) != vb::UCase(edited->user) || alert.type != vb::UCase(edited->type));
    bool taken = false;
    const bool saved = RunDatabaseOperation(
        QStringLiteral("PL384"), QStringLiteral("Update Failed"), QStringLiteral("Could not create alert."),
        [&](DbSession& s) {
            taken = false;
            // Held from the look-up to the insert, so no one else stores the same pair in between.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            if (moved) {
                dao::Recordset rs = db.openRecordset(
                    QStringLiteral("SELECT * FROM Alerts WHERE Trim(Nz(AlertUser, '')) = ? AND Trim(Nz(AlertType, '')) = ?"),
                    {alert.user, alert.type});
                taken = !rs.eof();
                if (taken)
                    return;
            }
            if (edited)
                db.execute(QStringLiteral("DELETE * FROM Alerts WHERE Trim(Nz(AlertUser, '')) = ? AND "
                                          "Trim(Nz(AlertType, '')) = ?"),
                           {edited->user, edited->type});
            db.execute(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES (?, ?, ?)"),
                       {alert.user, alert.type, alert.priority});
        });
    if (taken)
        return AlertSaveResult::Taken;
    return saved ? AlertSaveResult::Stored : AlertSaveResult::Failed;
}
