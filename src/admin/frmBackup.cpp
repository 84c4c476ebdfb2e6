/*
 * Copies the active contact database to RIVEDOR.BAK in a backup folder, or puts that file back in
 * place of the active database. The opener writes the two folders into Label4 and Label5, and
 * those captions are the state from which Command1_Click builds both file names. Option1 then
 * decides between backup and restore. The copying itself is done by functions that throw on
 * failure; the form turns the exception into a log line and a message and stays open, while a
 * success closes it.
 */
#include "admin/frmBackup.h"

#include "common/header_band.h"
#include "admin/admin_windows.h"
#include "admin/database_files.h"
#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmDataZoom.h"
#include "browser/frmMain.h"
#include "common/file_names.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "data/paths.h"
#include "platform/vb/variant.h"

#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Upper-cased and trimmed to look like the folders typed in by hand.
QString programFolderShown() { return vb::UCase(vb::Trim(ProgramFolder())); }

// One trailing "/" goes, and the blanks before it.
void cutTrailingSeparator(forms::Label& label)
{
    // "/DATA /" becomes "/DATA", and "/DATA//" becomes "/DATA/" since one call removes one
    // separator. A lone "/" becomes empty, which still gives the root once "/RIVEDOR.MDB" is
    // added.
    const QString text = label.caption();
    if (text.endsWith(QLatin1Char('/')))
        label.setCaption(vb::Trim(text.chopped(1)));
}

}  // namespace

frmBackup::frmBackup()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Label3, Label4, Label2, Label5, Frame1, Option1, Option2,
                        Command1, Command15);
    setCaption(QStringLiteral("Backup / Restore Menu"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    SetClientSize(*this, 6000, 4440);

    band::NavyTitleHeader(Shape1, Picture3, Picture1, picFade, 6000, QStringLiteral("BACKUP / RESTORE"), 4200, 330, 1680);

    for (forms::Label* l : {&Label3, &Label4, &Label2, &Label5}) {
        l->setBackStyle(forms::vbTransparent);
        l->setFontName(QStringLiteral("Arial"));
        l->setFontSize(8.25);
    }
    for (forms::Label* heading : {&Label3, &Label2}) {
        heading->setFontBold(true);
        heading->setFontUnderline(true);
    }
    Label3.setCaption(QStringLiteral("Active Database Location:"));
    Label3.move(120, 1200, 5760, 210);
    // This caption and Label5's are replaced by the folder names in ShowBackupRestore before the
    // screen is shown.
    Label4.setCaption(QStringLiteral("Save to filename:"));
    Label4.setToolTipText(QStringLiteral("Active Database location."));
    Label4.move(120, 1440, 5760, 210);
    Label2.setCaption(QStringLiteral("Backup Database Location:"));
    Label2.move(120, 1800, 5760, 210);
    Label5.setCaption(QStringLiteral("Save to filename:"));
    Label5.setToolTipText(QStringLiteral("Backup database location."));
    Label5.move(120, 2040, 5760, 210);

    Frame1.setCaption(QStringLiteral(" Select an Activity "));
    Frame1.setFontName(QStringLiteral("Arial"));
    Frame1.setFontSize(8.25);
    Frame1.setFontBold(true);
    Frame1.setForeColor(kHeaderNavy);
    Frame1.setBackColor(forms::RGB(224, 224, 224));
    Frame1.move(120, 2400, 5760, 1035);
    for (forms::OptionButton* o : {&Option1, &Option2}) {
        // Placed in the frame before they are moved, because their positions count from the
        // frame's corner. The shared container also makes the two options exclude each other.
        o->setContainer(Frame1);
        o->setFontName(QStringLiteral("Arial"));
        o->setFontSize(8.25);
    }
    Option1.setCaption(QStringLiteral("BACKUP the active database."));
    Option1.setToolTipText(QStringLiteral("Select to backup your database."));
    Option1.move(240, 300, 5280, 255);
    Option2.setCaption(QStringLiteral("RESTORE database from backup location."));
    Option2.setToolTipText(QStringLiteral("Select to restore a backup database."));
    Option2.move(240, 630, 5280, 255);
    // Backup is the starting choice, so pressing GO straight away does not overwrite the active
    // database.
    Option1.setValue(true);

    artwork::GlyphButton(Command1, QStringLiteral("GO"), 33, 26);
    Command1.setToolTipText(QStringLiteral("Click to perform selected activity."));
    Command1.move(120, 3840, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 26);
    Command15.setToolTipText(QStringLiteral("Click to close the backup / restore screen."));
    Command15.setCancel(true);
    Command15.move(5300, 3840, 580, 480);

    Load.connect(this, &frmBackup::Form_Load);
    Command1.Click.connect(this, &frmBackup::Command1_Click);
    Command15.Click.connect(this, &frmBackup::Command15_Click);
    // A click on either folder opens it in the zoom window, where a path too long for the label
    // can be read in full.
    Label4.Click.connect(this, &frmBackup::Label4_Click);
    Label5.Click.connect(this, &frmBackup::Label5_Click);
}

void frmBackup::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, scaleWidth() - Picture1.width() - 190, 360);
}

void frmBackup::reportFailure(const QString& title, const QString& sentence, const std::exception& e)
{
    // The reason is kept in the shared retry state as well as shown. The log gets the title alone,
    // so the details are found in the message: the sentence, then the reason in brackets on a line
    // of its own.
    Retry().strLastError = FailureText(e);
    WriteHostLog(QStringLiteral("ERROR: ") + title);
    forms::MsgBox(sentence + kCrLf + QStringLiteral("(") + Retry().strLastError + QStringLiteral(")"),
                  forms::vbOKOnly | forms::vbCritical, title);
}

void frmBackup::Command1_Click()
{
    // Must come before the names are built, because a "/" is added below: "/HOST/DATA/" is cut to
    // "/HOST/DATA" and gives "/HOST/DATA/RIVEDOR.MDB" with a single separator. The labels
    // themselves change, so the user sees the folder that is used.
    cutTrailingSeparator(Label4);
    cutTrailingSeparator(Label5);
    // Upper case as the labels show them; each name is found without regard to case.
    const QString database = ResolveFileName(Label4.caption() + QStringLiteral("/RIVEDOR.MDB"));
    const QString backupFile = ResolveFileName(Label5.caption() + QStringLiteral("/RIVEDOR.BAK"));
    // Both paths are passed in the same order, database first, whichever way the copy goes.
    if (Option1.value())
        backup(database, backupFile);
    else
        restore(database, backupFile);
}

void frmBackup::backup(const QString& database, const QString& backupFile)
{
    // Asked before the attempt, so that the failure message speaks of a backup that was there
    // beforehand and not of something the attempt left behind.
    const bool earlier = QFileInfo::exists(backupFile);
    try {
        BackupContactDatabase(database, backupFile);
    } catch (const std::exception& e) {
        reportFailure(QStringLiteral("Backup Failed"),
                      QStringLiteral("The backup could not be performed.") +
                          (earlier ? kCrLf + QStringLiteral("The last backup \"%1\" is kept as it was.").arg(backupFile)
                                   : QString()),
                      e);
        // The screen stays open, so the user can try again without going through the
        // administration screen.
        return;
    }
    WriteHostLog(QStringLiteral("Performed database backup."));
    forms::MsgBox(QStringLiteral("Backup has been completed."), forms::vbOKOnly | forms::vbInformation,
                  QStringLiteral("Success"));
    resume([&] { unload(); });
}

void frmBackup::restore(const QString& database, const QString& backupFile)
{
    const QFileInfo found(backupFile);
    // A missing file, a folder of that name and a hidden file are all refused before the active
    // database is touched. The name is compared in upper case because the resolved file may be
    // spelled "rivedor.bak" on disk.
    if (!found.isFile() || found.isHidden() || vb::UCase(vb::Trim(found.fileName())) != QStringLiteral("RIVEDOR.BAK")) {
        forms::MsgBox(QStringLiteral("The backup path does not contain a RIVEDOR.BAK database.") + kCrLf + kCrLf +
                          QStringLiteral("Restoring your database could not be performed."),
                      forms::vbOKOnly | forms::vbCritical, QStringLiteral("No Database Found"));
        return;
    }
    // Receives the name under which the replaced database was kept. It is empty when there is no
    // such file, and the success message then leaves that sentence out.
    QString kept;
    try {
        // Source first, then target, as in the backup call, so the two files change places.
        kept = RestoreContactDatabase(backupFile, database);
    } catch (const std::exception& e) {
        reportFailure(QStringLiteral("Restoration Failed"), QStringLiteral("Restoring your database could not be performed."),
                      e);
        return;
    }
    // The settings in memory stay as they were until they are next loaded.
    RefreshAfterCompanyChange(CompanyChange::dataReplaced());
    // Logged after the refresh and outside the try block, so the line stands for a restoration
    // that went through.
    WriteHostLog(QStringLiteral("Performed database restoration."));
    forms::MsgBox(QStringLiteral("Restoration has been completed.") +
                      (kept.isEmpty() ? QString()
                                      : kCrLf + QStringLiteral("The database it replaced is kept as \"%1\".").arg(kept)),
                  forms::vbOKOnly | forms::vbInformation, QStringLiteral("Success"));
    resume([&] { unload(); });
}

void frmBackup::Command15_Click() { unload(); }

void frmBackup::Label4_Click()
{
    // The zoom window gets a copy of the caption and nothing is read back here, so typing there
    // does not change the folder used.
    resume([&] { forms::get<frmDataZoom>().Text1.setText(Label4.caption()); });
    resume([] { forms::get<frmDataZoom>().show(forms::vbModal); });
}

void frmBackup::Label5_Click()
{
    resume([&] { forms::get<frmDataZoom>().Text1.setText(Label5.caption()); });
    resume([] { forms::get<frmDataZoom>().show(forms::vbModal); });
}

void ShowBackupRestore(const forms::Picture& header, const QString& activeBox, const QString& backupBox)
{
    // Checked before the screen is fetched, so a refused user leaves its labels as they were.
    if (!RequireAdministrator())
        return;
    frmBackup& screen = forms::get<frmBackup>();
    resume([&] {
        // " $app " and "$APP" both mean the program folder, since the comparison is made on
        // trimmed, upper-cased text. Any other text is taken as the folder itself.
        const QString active = vb::UCase(vb::Trim(activeBox));
        screen.Label4.setCaption(active == QStringLiteral("$APP") ? programFolderShown() : active);
    });
    resume([&] {
        // The marker is recognised the same way for the backup folder. If both boxes hold it, the
        // backup lands beside the active database, told apart by its .BAK ending.
        screen.Label5.setCaption(vb::UCase(vb::Trim(backupBox)) == QStringLiteral("$APP") ? programFolderShown()
                                                                                           : vb::UCase(backupBox));
    });
    resume([&] { screen.Picture3.setPicture(header); });
    // Comes last because the modal show returns when the screen has closed; the folders have to be
    // in the labels by then for GO to use them.
    resume([&] { screen.show(forms::vbModal); });
}
