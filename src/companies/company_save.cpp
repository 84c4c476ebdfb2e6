#include "companies/company_save.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/windows_helpers.h"
#include "companies/companies.h"
#include "companies/company_cascades.h"
#include "companies/company_codes.h"
#include "companies/frmAddEntry.h"
#include "companies/lookup_lists.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "data/settings_store.h"
#include "data/next_company_code.h"
#include "integration/company_alerts.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <vector>

namespace {

const QString kSuccess = QStringLiteral("Success");
const QString kCrLf = QStringLiteral("\r\n");

QString backticks(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1Char('`'));
    return t;
}

// Apostrophes to backticks, then trimmed, then upper case.
QString clean(const QString& text) { return vb::UCase(vb::Trim(backticks(text))); }

QString upperTrimmed(const QString& text) { return vb::UCase(vb::Trim(text)); }

// One column of the company's row with the value the save writes into it.
struct Column {
    const char* name;
    int size;  // Text(n); 0 for Memo
    QString value;
};

// Every value is checked against its column before anything is written, so a value too long leaves
// the row as it was; the error is the one the database gives for it.
void checkFits(const std::vector<Column>& columns)
{
    for (const Column& c : columns)
        if (c.size > 0 && c.value.size() > c.size)
            throw vb::RuntimeError(QStringLiteral("DAO.Database"), dao::jet::FieldTooSmall,
                                   QStringLiteral("The field is too small to accept the amount of data you attempted "
                                                  "to add.  Try inserting or pasting less data."));
}

dao::Params valuesOf(const std::vector<Column>& columns)
{
    dao::Params params;
    for (const Column& c : columns)
        params << c.value;
    return params;
}

QString today()
{
    return vb::Trim(FormatDateFixedLocale(QStringLiteral("MM/dd/yyyy"), QDateTime::currentDateTime(), 1033));
}

// The columns both the insert and the update write, from the entry form as the checks leave it (the
// boxes the save cleans are cleaned here too, which changes nothing once they are).
std::vector<Column> formColumns(const frmAddEntry& f)
{
    return {
        {"Company_Name", 75, clean(f.Text2.text())},
        {"Address1", 120, clean(f.Text4.text())},
        {"Address2", 120, clean(f.Text5.text())},
        {"City", 50, clean(f.Text6.text())},
        {"State", 50, upperTrimmed(f.Combo1.text())},
        {"ZipCode", 20, clean(f.Text8.text())},
        {"Country", 50, upperTrimmed(f.Combo2.text())},
        {"WebSite", 80, clean(f.Text15.text())},
        {"EMail", 80, clean(f.Text16.text())},
        {"Telephone", 30, clean(f.Text10.text())},
        {"Fax", 30, clean(f.Text12.text())},
        {"Cell", 30, clean(f.Text14.text())},
        {"AltPhone", 30, clean(f.Text11.text())},
        {"Pager", 30, clean(f.Text13.text())},
        {"Last_Update", 30, today()},
        {"Last_By", 30, upperTrimmed(Host().strUserFullName)},
        {"Logo_Path", 255, upperTrimmed(f.Text3.text())},
        {"Category", 35, upperTrimmed(f.Combo3.text())},
        {"Notes", 0, vb::Trim(backticks(f.Text7.text()))},
        {"xField1", 255, f.LH1.caption()},
        {"xField2", 255, f.LH2.caption()},
        {"xField3", 255, f.LH3.caption()},
        {"xField4", 255, f.LH4.caption()},
        {"xField5", 255, f.LH5.caption()},
        {"xField6", 255, f.LH6.caption()},
    };
}

enum class Refusal { None, DuplicateCode, DuplicateName };

// In an edit the company's own row does not count, and its code is not looked up; nor is a code the
// system assigns, which the write replaces should another user have taken it.
Refusal findDuplicate(dao::Database& db, const QString& code, const QString& name, bool edit, bool systemCode = false)
{
    if (!edit && !systemCode &&
        !db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"), {code}).eof())
        return Refusal::DuplicateCode;
    const dao::Recordset rs =
        edit ? db.openRecordset(
                   QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Company_Name = ? AND Vendor_Number <> ?"),
                   {name, code})
             : db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Company_Name = ?"), {name});
    return rs.eof() ? Refusal::None : Refusal::DuplicateName;
}

void showRefusal(frmAddEntry& f, Refusal refusal)
{
    if (refusal == Refusal::DuplicateCode) {
        if (AppSettings().bytAutoInc == 1) {
            forms::MsgBox(QStringLiteral("The assigned COMPANY CODE is currently being used by another record. Since "
                                         "company codes are being allocated by the system, you must contact your "
                                         "System Administrator to correct this problem."),
                          forms::vbCritical, QStringLiteral("Duplicate Company Code"));
        } else {
            forms::MsgBox(QStringLiteral("The assigned COMPANY CODE is already being used. You must enter a different "
                                         "company code."),
                          forms::vbCritical, QStringLiteral("Duplicate Company Code"));
            resume([&] { f.Text1.setFocus(); });
        }
    } else if (refusal == Refusal::DuplicateName) {
        forms::MsgBox(QStringLiteral("The assigned COMPANY NAME is currently being used by another record. You must "
                                     "change the COMPANY NAME field."),
                      forms::vbCritical, QStringLiteral("Duplicate Company Name"));
        resume([&] { f.Text2.setFocus(); });
    }
}

void refuseMissing(forms::Control& box, const char* text)
{
    forms::MsgBox(QString::fromLatin1(text), forms::vbExclamation, QStringLiteral("Missing Field"));
    resume([&] { box.setFocus(); });
}

}  // namespace

void frmAddEntry::Command16_Click()
{
    frmAddEntry& f = *this;
    const bool edit = f.Picture2.visible();
    const bool copy = !edit && f.caption() == QLatin1String("Add Entry (Copy)");

    // ---- Checks ----
    if (vb::Trim(f.Text1.text()).isEmpty()) {
        refuseMissing(f.Text1, "You must assign a company code to this entry.");
        return;
    }
    if (vb::Trim(f.Text2.text()).isEmpty()) {
        refuseMissing(f.Text2, "You must enter a Company Name.");
        return;
    }
    if (vb::Trim(f.Combo3.text()).isEmpty()) {
        forms::MsgBox(QStringLiteral("You assign this entry to a Category."), forms::vbExclamation,
                      QStringLiteral("Missing Field"));
        Command4_Click();
        return;
    }
    if (f.Text3.text().contains(QLatin1Char('\''))) {
        forms::MsgBox(QStringLiteral("Apostrophe marks are not allowed."), forms::vbCritical,
                      QStringLiteral("Invalid Character"));
        resume([&] { f.Text3.setFocus(); });
        return;
    }
    for (forms::TextBox* box : {&f.Text1, &f.Text2, &f.Text4, &f.Text5, &f.Text6, &f.Text8, &f.Text10, &f.Text11,
                                &f.Text12, &f.Text13, &f.Text14, &f.Text15, &f.Text16})
        resume([&] { box->setText(clean(box->text())); });
    const QString code = f.Text1.text();
    const QString name = f.Text2.text();

    Refusal refusal = Refusal::None;
    const bool checked = RunDatabaseOperation(
        QStringLiteral("PL310"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            refusal = findDuplicate(s.open(DataFile(QStringLiteral("rivedor.mdb"))), code, name, edit,
                                    AppSettings().bytAutoInc == 1);
        });
    if (!checked)
        return;
    if (refusal != Refusal::None) {
        showRefusal(f, refusal);
        return;
    }
    if (edit) {
        resume([] { UpdateCompany(); });
        return;
    }

    // ---- Writing a new or copied company ----
    // The question comes before the write, so that no write lock is held while the user answers.
    bool copyPeople = false;
    if (copy) {
        copyPeople = forms::MsgBox(QStringLiteral("Would you like to COPY the existing CONTACTS?"),
                                   forms::vbYesNo | forms::vbInformation) == forms::vbYes;
        forms::DoEvents();
    }
    frmMain& main = forms::get<frmMain>();
    const bool autoInc = AppSettings().bytAutoInc == 1;
    QString given;
    const NewCompanyWrite written =
        WriteNewCompany(f, copyPeople ? vb::Trim(main.Label22.caption()) : QString(), autoInc, &given);
    if (written == NewCompanyWrite::Failed)
        return;
    if (written != NewCompanyWrite::Stored) {
        showRefusal(f, written == NewCompanyWrite::DuplicateCode ? Refusal::DuplicateCode : Refusal::DuplicateName);
        return;
    }
    if (given != code) {
        resume([&] { f.Text1.setText(given); });
        forms::MsgBox(QStringLiteral("The company code ") + code +
                          QStringLiteral(" was taken by another user while this entry was open.") + kCrLf +
                          QStringLiteral("The company has been saved under the code ") + given + QStringLiteral("."),
                      forms::vbInformation, QStringLiteral("Company Code Assigned"));
    }

    if (autoInc)
        resume([] { LoadNextCompanyCode(); });
    resume([&] {
        QString added = name;
        RaiseCompanyAlert(0, added);
    });
    // The categories are not changed by a company's save: only its own entry in the list is.
    const bool selected = RefreshAfterCompanyChange(CompanyChange::added(name));

    // ---- Finishing ----
    resume([&] { ShowCategory(f.Combo3.text()); });
    // selecting the company shown already would load it again, to the same window
    if (!selected || main.Combo2.listIndex() < 0 || main.Combo2.text() != name)
        resume([&] { main.Combo2.setText(name); });
    WriteHostLog(QStringLiteral("Added Entry: ") + name);
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Record has been successfully added."), forms::vbInformation, kSuccess);
    if (f.Check1.value() != forms::vbChecked) {
        resume([&] { f.unload(); });
        return;
    }
    resume([] { AssignNextCompanyCode(); });
    resume([] { LoadStateList(); });
    resume([] { LoadCountryList(); });
    resume([] { LoadCategoryList(); });
    resume([&] { f.Combo3.setText(QStringLiteral("GENERAL")); });
    const QString country = AppSettings().strStCountry;
    if (!vb::Trim(country).isEmpty())
        resume([&] { f.Combo2.setText(country); });
    resume([&] { f.Text2.setFocus(); });
    resume([&] { f.Text1.setFocus(); });
}

NewCompanyWrite WriteNewCompany(const frmAddEntry& f, const QString& peopleOf, bool systemCode, QString* codeGiven)
{
    const QString offeredCode = f.Text1.text();
    const QString name = f.Text2.text();
    std::vector<Column> row{{"Vendor_Number", 12, offeredCode}};
    for (Column& c : formColumns(f))
        row.push_back(std::move(c));
    row.push_back({"Rating", 1, QStringLiteral("2")});
    QStringList names, marks;
    for (const Column& c : row) {
        names << QString::fromLatin1(c.name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO Listing (%1) VALUES (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

    // The checks run again under the write lock: a company stored by another user since the save's
    // own checks is refused as theirs would be, and the row, the copied people and NextNum commit as
    // one: gSecplg.mdb is attached to the same transaction, so both files change or neither does.
    Refusal raced = Refusal::None;
    QString code;
    const bool stored = RunDatabaseOperation(
        QStringLiteral("PL307"), QStringLiteral("Unable to Save Entry"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            raced = Refusal::None;
            code = offeredCode;
            checkFits(row);
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            // gSecurity is found in the attached file, rivedor.mdb having no table of that name
            if (systemCode)
                AttachDatabaseFile(db, DataFile(QStringLiteral("gSecplg.mdb")), QStringLiteral("security"));
            db.beginExclusiveTrans();
            raced = findDuplicate(db, code, name, false, systemCode);
            if (raced != Refusal::None)
                return;
            // A system code another user took since it was offered: the system chooses the next free one.
            if (systemCode && !db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"),
                                                {code})
                                   .eof()) {
                const FreeCodeSearch search = SearchFreeCompanyCode(db, CodeAfter(code));
                if (search.exhausted) {
                    raced = Refusal::DuplicateCode;
                    return;
                }
                code = search.found;
            }
            dao::Params values = valuesOf(row);
            values[0] = code;
            if (db.execute(insert, values) != 1)
                throw vb::RuntimeError(QStringLiteral("DAO.Database"), dao::jet::ReservedError,
                                       QStringLiteral("Reserved error (the company was not added); there is no message "
                                                      "for this error."));
            if (!peopleOf.isEmpty()) {
                std::vector<dao::Params> people;
                for (dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Dozudi_g WHERE VNum = ?"), {peopleOf});
                     !rs.eof(); rs.moveNext()) {
                    dao::Params person{code};
                    for (const char* column : {"Name", "Title", "Home", "Work", "Cellular", "Pager", "E-Mail", "xField1", "Notes"})
                        person << rs[QString::fromLatin1(column)].textOrEmpty();
                    people.push_back(std::move(person));
                }
                for (const dao::Params& person : people)
                    db.execute(QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, "
                                              "[E-Mail], xField1, Notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               person);
            }
            if (systemCode &&
                db.execute(QStringLiteral("Update gSecurity set NextNum = ?"), {CodeAfter(code)}) != 1)
                throw vb::RuntimeError(QStringLiteral("DAO.Database"), dao::jet::NoCurrentRecord,
                                       QStringLiteral("No current record."));
        });
    if (!stored)
        return NewCompanyWrite::Failed;
    if (raced == Refusal::DuplicateCode)
        return NewCompanyWrite::DuplicateCode;
    if (raced == Refusal::DuplicateName)
        return NewCompanyWrite::DuplicateName;
    if (codeGiven)
        *codeGiven = code;
    return NewCompanyWrite::Stored;
}

std::vector<QString> EntryValues(const frmAddEntry& f)
{
    std::vector<QString> values;
    for (const Column& c : formColumns(f))
        values.push_back(c.value);
    return values;
}

void UpdateCompany()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    frmMain& main = forms::get<frmMain>();
    const QString code = upperTrimmed(f.Text1.text());
    const QString name = upperTrimmed(f.Text2.text());
    // Only the columns this user changed in the form, and the save's own stamp: what another user
    // saved meanwhile in any other column stays.
    const std::vector<Column> all = formColumns(f);
    const std::vector<QString>& loaded = f.loadedValues;
    std::vector<Column> row;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool stamp = qstrcmp(all[i].name, "Last_Update") == 0 || qstrcmp(all[i].name, "Last_By") == 0;
        if (stamp || loaded.size() != all.size() || all[i].value != loaded[i])
            row.push_back(all[i]);
    }
    QStringList sets;
    for (const Column& c : row)
        sets << QString::fromLatin1(c.name) + QStringLiteral(" = ?");
    const QString update =
        QStringLiteral("UPDATE Listing SET %1 WHERE Vendor_Number = ?").arg(sets.join(QStringLiteral(", ")));
    dao::Params params = valuesOf(row);
    params << code;

    // One statement in one transaction: the row changes whole or not at all. The company and the name
    // are checked again under the write lock, against another user's delete or naming meanwhile.
    Refusal raced = Refusal::None;
    bool gone = false;
    QString stored;  // the company's name once written: another user may have renamed it meanwhile
    const bool updated = RunDatabaseOperation(
        QStringLiteral("PL331"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            raced = Refusal::None;
            checkFits(row);
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            gone = !CompanyExists(db, code);
            if (gone)
                return;
            raced = findDuplicate(db, code, name, true);
            if (raced != Refusal::None)
                return;
            db.execute(update, params);
            stored = upperTrimmed(db.openRecordset(QStringLiteral("SELECT Company_Name FROM Listing WHERE Vendor_Number = ?"),
                                                   {code})[QStringLiteral("Company_Name")]
                                      .textOrEmpty());
            // Committed with the new name: a cascade cut short after the commit is finished later.
            if (upperTrimmed(f.lblOrgCo.caption()) != name)
                QueueCompanyRename(db, f.lblOrgCo.caption(), name);
        });
    if (!updated)
        return;
    if (gone) {
        ShowCompanyGone(f.lblOrgCo.caption(), QStringLiteral("Nothing was saved."));
        return;
    }
    if (raced != Refusal::None) {
        showRefusal(f, raced);
        return;
    }

    resume([&] {
        QString before = vb::Trim(main.Label2.caption());
        RaiseCompanyAlert(1, before);
    });
    RefreshAfterCompanyChange(CompanyChange::changed(stored, f.lblOrgCo.caption()));
    // Siblings left naming the old name have been reported; a plain success would hide that.
    bool siblingsDone = true;
    if (upperTrimmed(f.lblOrgCo.caption()) != name)
        resume([&] { siblingsDone = CompanyHooks().cascadeCompanyRename(); });
    resume([&] { main.Combo2.setText(stored); });
    WriteHostLog(QStringLiteral("Updated Entry: ") + stored);
    if (!AppSettings().blnBypassConfirm && siblingsDone)
        forms::MsgBox(QStringLiteral("Record has been successfully updated."), forms::vbInformation, kSuccess);
    resume([&] { f.unload(); });
}
