/*
 * Opens the contact form for a new or a selected person, reads that person from the database into
 * it, and deletes the selected person. The openers put the mode, company and code into
 * ContactState before the form is shown modally, and the form's save later reads them from there.
 * LoadContact finds its person through the main window's selected line, so a caller that wants
 * another person must move the selection first. Messages and refreshes wait until
 * RunDatabaseOperation has returned.
 */
#include "contacts/contacts.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "contacts/contact_state.h"
#include "contacts/frmAddContact.h"
#include "contacts/frmCopyContacts.h"
#include "common/shown_company.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "data/paths.h"
#include "integration/company_alerts.h"
#include "platform/vb/variant.h"


namespace {

frmMain& main() { return forms::get<frmMain>(); }

// A person may be changed by an administrator, and by a regular user when AddNotes allows it.
void applyChangeRights(frmAddContact& form)
{
    // Command1 and Command2 change the picture and Command16 saves. The notes are locked rather
    // than disabled, so they can still be read and scrolled, and Stamp leaves a locked box alone.
    const bool change = MayChangePeople();
    resume([&] { form.Command1.setEnabled(change); });
    resume([&] { form.Command2.setEnabled(change); });
    resume([&] { form.Command16.setEnabled(change); });
    resume([&] { form.Text8.setLocked(!change); });
}

}  // namespace

// Every call returns the same object, so another module can fill a hook once and the form's
// buttons find it later.
ContactNeighbours& ContactHooks()
{
    static ContactNeighbours hooks;
    return hooks;
}

// Looks the person up by the shown company's code and the name in the selected line. Gone means
// the query worked but found no row, Failed that the database operation itself did not succeed.
ContactLoad LoadContact()
{
    frmAddContact& form = forms::get<frmAddContact>();
    ContactFormState& state = ContactState();
    const QString name = ContactNameOfLine(SelectedPersonLine());
    bool gone = false;
    const bool loaded = RunDatabaseOperation(
        QStringLiteral("PL334"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Dozudi_g WHERE VNum = ? AND Name = ?"),
                                                 {ShownCode(), name});
            // the form keeps what it showed: nothing of it belongs to another person
            gone = rs.eof();
            if (gone)
                return;
            auto upper = [&](const char* column) {
                return vb::UCase(vb::Trim(rs[QString::fromLatin1(column)].textOrEmpty()));
            };
            form.Text1.setText(upper("Name"));
            form.Text2.setText(upper("Title"));
            form.Text3.setText(upper("Home"));
            form.Text4.setText(upper("Work"));
            form.Text5.setText(upper("Cellular"));
            form.Text6.setText(upper("Pager"));
            form.Text7.setText(upper("E-Mail"));
            form.Text8.setText(vb::Trim(rs[QStringLiteral("Notes")].textOrEmpty()));

            // An empty path and "NONE" both mean no picture. The box is left empty for either, and
            // valuesToStore turns that back into "NONE".
            const QString path = vb::Trim(rs[QStringLiteral("xField1")].textOrEmpty());
            if (path.isEmpty() || path == QLatin1String("NONE")) {
                form.grafic.setText(QString());
                state.strContactImagePath.clear();
                form.imgPic.setPicture(form.Image1.picture());
            } else {
                form.grafic.setText(path);
                state.strContactImagePath = path;
                // A picture file that cannot be loaded changes only what is shown: Image2 takes
                // its place, while grafic and the state keep the path, so a later save does not
                // lose it.
                try {
                    form.imgPic.setPicture(forms::LoadPicture(ResolvePathCaseInsensitive(path)));
                } catch (const std::exception&) {
                    form.imgPic.setPicture(form.Image2.picture());
                }
            }
            // Set last, so a failure while the fields are read leaves the previous person's key
            // and name here. That is why blnLoadFailed has to block a change afterwards.
            state.strConNum = rs[QStringLiteral("ConNum")].toText();
            state.strLoadedName = name;
        });
    if (loaded && gone) {
        ShowPersonGone(name, QStringLiteral("The contact was not opened."));
        // the form closes rather than stand empty or over a list that no longer holds its person
        resume([&] { form.unload(); });
        RefreshAfterCompanyChange(CompanyChange::gone());
        return ContactLoad::Gone;
    }
    // The snapshot goes through the same conversion as the save. Without that, a stored O'NEIL
    // would differ from the O`NEIL built at save time and count as changed though nobody touched
    // it.
    state.blnLoadFailed = !loaded;
    state.loadedValues = loaded ? form.valuesToStore() : QStringList();
    return loaded ? ContactLoad::Loaded : ContactLoad::Failed;
}

void DeleteContact()
{
    if (!MayChangePeople())
        return;
    frmMain& m = main();
    // These stay hidden while the deletion runs, so each way out has to bring them back: showAgain
    // is called directly when the company or person is gone, and is handed to RunDatabaseOperation
    // for a failure.
    const std::initializer_list<forms::Control*> hidden{&m.Combo1, &m.Combo2, &m.picMain, &m.Picture2, &m.Picture4};
    auto showAgain = [&] {
        for (forms::Control* c : {static_cast<forms::Control*>(&m.picMain), static_cast<forms::Control*>(&m.Combo1),
                                  static_cast<forms::Control*>(&m.Combo2), static_cast<forms::Control*>(&m.Picture2),
                                  static_cast<forms::Control*>(&m.Picture4)})
            resume([&] { c->setVisible(true); });
    };
    QString category, company, line;
    const SeenCompany seen = Shown().seen;
    bool companyGone = false;
    long removed = 0;
    QString stored;  // the company's name as stored, which another user may have changed
    const bool deleted = RunDatabaseOperation(
        QStringLiteral("PL333"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            for (forms::Control* c : hidden)
                c->setVisible(false);
            // Kept for after the operation: the refresh needs the category and company, and the
            // messages and the log take the person from the line.
            category = FilterCategory();
            company = SelectedCompany();
            line = SelectedPersonLine();
            // Under the write lock: the person of the company the window loaded, not of one added
            // since under its code.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            companyGone = SeenListingRow(db, seen, stored) == 0;
            if (companyGone)
                return;
            // The match is by name within the company, not by row number. A count of 0 means
            // nobody of that name was left to delete.
            removed = db.execute(QStringLiteral("DELETE * FROM Dozudi_g WHERE VNum = ? AND Name = ?"),
                                 {seen.code, ContactNameOfLine(line)});
        },
        FailureReport::WithError, showAgain);
    if (!deleted)
        return;
    if (companyGone) {
        showAgain();
        ShowCompanyGone(ShownName(), QStringLiteral("Nothing was deleted."));
        RefreshAfterCompanyChange(CompanyChange::gone());
        return;
    }
    // Another user deleted the person first: said so, and the list read again without it.
    if (removed == 0) {
        showAgain();
        ShowPersonGone(ContactNameOfLine(line), QStringLiteral("Nothing was deleted."));
        RefreshAfterCompanyChange(CompanyChange::peopleChangedOf(stored, company, category));
        return;
    }

    QString alerted = stored;
    RaiseCompanyAlert(1, alerted);
    // Logged before the refresh, which may change what ShownName returns.
    WriteHostLog(QStringLiteral("Deleted Contact: ") + vb::UCase(line) + QStringLiteral(" - ") + ShownName());
    resume([&] { m.picMain.setVisible(true); });
    RefreshAfterCompanyChange(CompanyChange::peopleChangedOf(stored, company, category));
    for (forms::Control* c : std::initializer_list<forms::Control*>{&m.Combo1, &m.Combo2, &m.Picture2, &m.Picture4})
        resume([&] { c->setVisible(true); });
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Contact successfully deleted."), forms::vbInformation, QStringLiteral("Success"));
}

void OpenNewContact()
{
    ContactFormState& state = ContactState();
    // With 0 here SetBrowseButtons keeps both browse buttons off, since a new person has no place
    // in the list.
    state.bytContactFromList = 0;
    if (ShownCode().isEmpty())
        return;
    frmAddContact& form = forms::get<frmAddContact>();
    for (forms::TextBox* box : {&form.Text1, &form.Text2, &form.Text3, &form.Text4, &form.Text5, &form.Text6,
                                &form.Text7, &form.grafic})
        resume([&] { box->setText(QString()); });
    // Mode 1 makes the save an insert. The loadedValues of an earlier person may stay, because
    // SaveContact compares them only for an edit.
    state.bytContactMode = 1;
    state.blnLoadFailed = false;
    state.company = Shown().seen;
    state.strCompanyCode = ShownCode();
    state.strCompanyName = ShownName();
    applyChangeRights(form);
    band::CopyLogo<frmMain>(form.Picture1);
    state.strContactImagePath.clear();
    resume([&] { form.Label10.setCaption(ShownName()); });
    // A modal show returns only once the form is closed, so whatever the form reads has to be set
    // before this line.
    resume([&] { form.show(forms::vbModal); });
}

void OpenSelectedContact()
{
    if (vb::Trim(SelectedPersonLine()).isEmpty())
        return;
    ContactFormState& state = ContactState();
    state.bytContactFromList = 1;
    state.company = Shown().seen;
    state.strCompanyCode = ShownCode();
    state.strCompanyName = ShownName();
    ContactLoad load = ContactLoad::Failed;
    // When LoadContact answers Failed the form still opens, but blnLoadFailed is then set and
    // SaveContact writes nothing.
    resume([&] { load = LoadContact(); });
    // no empty form for a person another user deleted
    if (load == ContactLoad::Gone)
        return;
    // valuesToStore trims the notes only in mode 2, yet the snapshot taken before this line comes
    // out the same, because LoadContact puts the notes in already trimmed.
    state.bytContactMode = 2;
    frmAddContact& form = forms::get<frmAddContact>();
    applyChangeRights(form);
    band::CopyLogo<frmMain>(form.Picture1);
    resume([&] {
        // Printing is off only when the access level is 0 and bytROPrint is 0 as well.
        const bool print = AppSettings().bytROPrint != 0 || AccessLevelOf(Host().strAccessLevel) != 0;
        form.Command10.setEnabled(print);
    });
    resume([&] { form.Label10.setCaption(ShownName()); });
    resume([&] { form.Check1.setVisible(false); });
    resume([&] { form.show(forms::vbModal); });
}

void OpenCopyContacts(const QString& type)
{
    resume([&] {
        frmCopyContacts& dialog = forms::get<frmCopyContacts>();
        dialog.lblType.setCaption(type);
        dialog.show(forms::vbModal);
    });
}

std::optional<ShownContactForm> ShownContact()
{
    frmAddContact* form = forms::holder<frmAddContact>().peek();
    // The null test has to come first, as there may be no form to ask. The result points at the
    // form's own controls, so it is good only while the form exists.
    if (!form || !form->isLoaded() || !form->visible())
        return std::nullopt;
    return ShownContactForm{&form->Text8, &form->imgPic, ContactState().strContactImagePath};
}
