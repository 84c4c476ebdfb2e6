#include "associations/frmContactListing.h"

#include "common/header_band.h"
#include "associations/associations.h"
#include "associations/window_look.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "companies/last_update.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

frmContactListing::frmContactListing()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Label1, List1, Command17, Command5);
    setCaption(QStringLiteral("Company Listing"));
    look::MaximiseBoxOnly(*this, false);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    look::SetInnerSize(*this, 9435, 8730);

    band::Header(band::Look::White, Shape1, Picture3, Picture1, picFade, width(), QStringLiteral("COMPANIES"), 170, width() - 2830);
    Shape1.setWidth(width() + 800);
    look::Caption(Label1, QStringLiteral("Select all companies associated with the current company:"));
    Label1.move(120, 1140);
    List1.setStyle(forms::vbListBoxCheckbox);
    List1.move(120, 1380, width() - 330, height() - 2450);
    List1.setToolTipText(QStringLiteral("Company listing."));

    look::PictureButton(Command17, QStringLiteral("SAVE"), QStringLiteral("Click to save associations."));
    look::PictureButton(Command5, QStringLiteral("X"), QStringLiteral("Close the company listing screen."));
    Command5.setCancel(true);
    Command17.move(120, height() - 1060);
    Command5.move(width() - 800, height() - 1060);

    Load.connect(this, &frmContactListing::Form_Load);
    Resize.connect(this, &frmContactListing::Form_Resize);
    Command17.Click.connect(this, &frmContactListing::Command17_Click);
    Command5.Click.connect(this, &frmContactListing::Command5_Click);
}

void frmContactListing::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
}

void frmContactListing::Form_Resize()
{
    const double W = width();
    const double H = height();
    resume([&] { List1.setWidth(W - 330); });
    resume([&] { List1.setHeight(H - 2450); });
    resume([&] { Shape1.setWidth(W + 800); });
    resume([&] {
        if (look::LargeFonts())
            Picture1.move(W - 2390, 350);
        else
            Picture1.setLeft(W - 2830);
    });
    resume([&] { Command17.setTop(H - 1060); });
    resume([&] { Command5.setTop(H - 1060); });
    resume([&] { Command5.setLeft(W - 800); });
}

// The shown company's associations are rewritten as a whole, both directions of each, or not at all.
void frmContactListing::Command17_Click()
{
    const QString code = ShownCode();
    QStringList ticked;
    for (int i = 0; i < List1.listCount(); ++i)
        if (List1.selected(i))
            ticked << List1.list(i);
    bool gone = false;
    QStringList skipped;  // ticked companies deleted or renamed by another user since the list was read
    const bool saved = RunDatabaseOperation(
        QStringLiteral("PL349"), QStringLiteral("Update Failed"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            skipped.clear();
            // Under the write lock: no association names a company deleted between its check and the write.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            gone = !CompanyExists(db, code);
            if (gone)
                return;
            db.execute(QStringLiteral("Delete * from Relatives where Parent = ?"), {code});
            db.execute(QStringLiteral("Delete * from Relatives where Child = ?"), {code});
            for (const QString& name : std::as_const(ticked)) {
                dao::Recordset rs =
                    db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Company_Name = ?"), {name});
                if (rs.eof()) {
                    skipped << name;
                    continue;
                }
                const QString other = vb::Trim(rs[QStringLiteral("Vendor_Number")].textOrEmpty());
                rs.close();
                if (db.execute(QStringLiteral("Insert into Relatives (Parent, Child) values (?, ?)"), {code, other}) +
                        db.execute(QStringLiteral("Insert into Relatives (Parent, Child) values (?, ?)"), {other, code}) !=
                    2)
                    throw vb::RuntimeError(QStringLiteral("DAO.Database"), dao::jet::ReservedError,
                                           QStringLiteral("Reserved error (an association was not stored); there is no "
                                                          "message for this error."));
            }
        });
    if (!saved)
        return;
    if (gone) {
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was saved."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    }
    if (!skipped.isEmpty())
        ShowCompaniesSkipped(QStringLiteral("These companies are no longer found under these names. Another user has "
                                            "deleted or renamed them:"),
                             skipped, QStringLiteral("They were not associated. The other associations were saved."));
    resume([] { LoadAssociatedCompanies(); });
    resume([] { StampLastUpdate(); });
    resume([&] { WriteHostLog(QStringLiteral("Updated associations: ") + ShownName()); });
    resume([&] { unload(); });
}

void frmContactListing::Command5_Click()
{
    unload();
}
