#include "browser/browser.h"
#include "browser/contact_detail.h"

#include "browser/frmMain.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "browser/access_rights.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "data/paths.h"
#include "common/host_log.h"
#include "integration/company_alerts.h"
#include "platform/vb/variant.h"

#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

frmMain& main() { return forms::get<frmMain>(); }

struct ContactDetail {
    QString picturePath;
    QString title;
    QString notes;
};

// Person `name` of company `code`, read through `db`, or through a connection of its own when `db` is
// null; nothing when the row or the database cannot be read.
std::optional<ContactDetail> ReadContactDetail(dao::Database* db, const QString& code, const QString& name)
{
    try {
        std::optional<dao::Database> own;
        if (!db || !db->isOpen())
            db = &own.emplace(OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb"))));
        dao::Recordset rs = db->openRecordset(
            QStringLiteral("SELECT xField1, Title, Notes from Dozudi_g where VNum = ? and Name = ?"), {code, name});
        if (rs.eof())
            return std::nullopt;
        return ContactDetail{vb::Trim(rs[QStringLiteral("xField1")].textOrEmpty()),
                             vb::Trim(rs[QStringLiteral("Title")].textOrEmpty()),
                             rs[QStringLiteral("Notes")].textOrEmpty()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The person's photo, shown only while the people list has the focus.
void ShowContactPhoto(const std::optional<ContactDetail>& person)
{
    frmMain& m = main();
    const QString path = person ? person->picturePath : QString();
    // The switch says the list has the focus; a window that took the focus without the list hearing
    // of it must not leave a portrait standing.
    const bool focusGone = Browser().intShowContactPhoto && !m.List1.hasFocus();
    if (path.isEmpty() || vb::UCase(path) == QLatin1String("NONE") || focusGone) {
        resume([&] { m.picImg.setVisible(false); });
    } else if (Browser().intShowContactPhoto) {
        try {
            m.Image5.setPicture(forms::LoadPicture(ResolvePathCaseInsensitive(path)));
            m.picImg.setVisible(true);
            m.Image5.setToolTipText(person->title);
        } catch (const std::exception&) {
            resume([&] { m.picImg.setVisible(false); });
        }
    }
}

}  // namespace

QString ContactNameOfLine(const QString& line)
{
    const QString text = vb::UCase(vb::Trim(line));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? text : vb::Trim(text.left(colon));
}

dao::Database*& CompanyLoadConnection()
{
    static dao::Database* connection = nullptr;
    return connection;
}

void LoadSelectedContactDetail()
{
    frmMain& m = main();
    const std::optional<ContactDetail> person = ReadContactDetail(
        CompanyLoadConnection(), vb::UCase(vb::Trim(m.Label22.caption())), ContactNameOfLine(m.List1.text()));
    ShowContactPhoto(person);
    resume([&] { m.picHasNotes.setVisible(person && !vb::Trim(person->notes).isEmpty()); });
}

void ShowMainPopupMenu(int16_t button, uint8_t fromList)
{
    frmMain& m = main();
    if (vb::Trim(m.Label22.caption()).isEmpty())
        return;
    if (!m.Command21.enabled() || button != forms::vbRightButton)
        return;
    const bool people = fromList == 1 && m.List1.listCount() > 0;
    m.menCopySelected.setEnabled(people && m.Command12.enabled());
    m.menCopyAllContacts.setEnabled(people && m.Command12.enabled());
    m.menDeleteFromAll.setEnabled(people && m.Command13.enabled());
    m.popupMenu(m.menPopup);
}

void DeleteContactFromAll()
{
    frmMain& m = main();
    const QString line = m.List1.text();
    const QString name = ContactNameOfLine(line);
    // The menu item follows the delete button; the right is tested again on every way here.
    if (!MayDeleteCompanies())
        return;
    // Without a selected person there is nobody to delete: a blank name would match every nameless row.
    if (name.isEmpty())
        return;
    const int answer = forms::MsgBox(QStringLiteral("Delete ") + name + QStringLiteral("?") + kCrLf + kCrLf +
                                         QStringLiteral("Are you sure you want to delete this contact from all companies?"),
                                     forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2,
                                     QStringLiteral("Bulk Deletion"));
    if (answer != forms::vbYes)
        return;

    const QString category = m.Combo1.text();
    const QString company = m.Combo2.text();
    for (forms::Control* c : std::initializer_list<forms::Control*>{&m.Combo1, &m.Combo2, &m.picMain, &m.Picture2, &m.Picture4})
        resume([&] { c->setVisible(false); });
    auto showAgain = [&] {
        for (forms::Control* c : std::initializer_list<forms::Control*>{&m.picMain, &m.Combo1, &m.Combo2, &m.Picture2, &m.Picture4})
            resume([&] { c->setVisible(true); });
    };

    // The person was chosen in the company the window loaded: when that company, or the person in it,
    // is gone, the choice no longer stands and nobody is deleted anywhere.
    const SeenCompany seen = Shown().seen;
    bool companyGone = false;
    bool personGone = false;
    QString stored;  // the company's name as stored, which another user may have changed
    const bool deleted = RunDatabaseOperation(
        QStringLiteral("PL377"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            personGone = false;
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            companyGone = SeenListingRow(db, seen, stored) == 0;
            if (companyGone)
                return;
            personGone = db.openRecordset(QStringLiteral("SELECT Name FROM Dozudi_g WHERE VNum = ? AND Name = ?"),
                                          {seen.code, name})
                             .eof();
            if (personGone)
                return;
            db.execute(QStringLiteral("DELETE * FROM Dozudi_g WHERE Name = ?"), {name});
        });
    if (!deleted) {
        showAgain();
        return;
    }
    if (companyGone) {
        showAgain();
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was deleted."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    }
    // Another user deleted the person from this company first: said so, and the list read again without it.
    if (personGone) {
        showAgain();
        ShowPersonGone(name, QStringLiteral("Nothing was deleted."));
        RefreshAfterCompanyChange(CompanyChange::peopleChangedOf(stored, company, category));
        return;
    }

    QString alerted = stored;
    RaiseCompanyAlert(1, alerted);
    WriteHostLog(QStringLiteral("Deleted All Contacts: ") + vb::UCase(line));
    resume([&] { m.picMain.setVisible(true); });
    RefreshAfterCompanyChange(CompanyChange::peopleChangedOf(stored, company, category));
    showAgain();
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Contact successfully deleted."), forms::vbInformation, QStringLiteral("Success"));
}
