#include "companies/company_write.h"

#include "common/settings.h"
#include "common/stored_text.h"
#include "companies/company_cascades.h"
#include "companies/company_codes.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "data/next_company_code.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QStringList>

namespace {

QString upperTrimmed(const QString& text) { return vb::UCase(vb::Trim(text)); }

// One column of the company's row with the value the save writes into it.
struct Column {
    const char* name;
    int size;  // Text(n); 0 for Memo
    QString value;
};

struct ColumnDef {
    const char* name;
    int size;
};
const ColumnDef kEntryColumns[] = {
    {"Company_Name", 75}, {"Address1", 120}, {"Address2", 120}, {"City", 50},     {"State", 50},
    {"ZipCode", 20},      {"Country", 50},   {"WebSite", 80},   {"EMail", 80},    {"Telephone", 30},
    {"Fax", 30},          {"Cell", 30},      {"AltPhone", 30},  {"Pager", 30},    {"Last_Update", 30},
    {"Last_By", 30},      {"Logo_Path", 255}, {"Category", 35}, {"Notes", 0},     {"xField1", 255},
    {"xField2", 255},     {"xField3", 255},  {"xField4", 255},  {"xField5", 255}, {"xField6", 255},
};
constexpr std::size_t kName = 0;
constexpr std::size_t kLogoPath = 16;
constexpr std::size_t kCategory = 17;

std::vector<Column> columnsOf(const std::vector<QString>& values)
{
    std::vector<Column> columns;
    for (std::size_t i = 0; i < std::size(kEntryColumns); ++i)
        columns.push_back({kEntryColumns[i].name, kEntryColumns[i].size, i < values.size() ? values[i] : QString()});
    return columns;
}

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

using Result = CompanySaveOutcome::Result;

// In an edit the company's own row does not count, and its code is not looked up; nor is a code the
// system assigns, which the write replaces should another user have taken it.
Result findDuplicate(dao::Database& db, const QString& code, const QString& name, bool edit, bool systemCode = false)
{
    if (!edit && !systemCode &&
        !db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"), {code}).eof())
        return Result::DuplicateCode;
    const dao::Recordset rs =
        edit ? db.openRecordset(
                   QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Company_Name = ? AND Vendor_Number <> ?"),
                   {name, code})
             : db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Company_Name = ?"), {name});
    return rs.eof() ? Result::Saved : Result::DuplicateName;
}

}  // namespace

CompanySaveOutcome WriteNewCompany(const CompanyInput& in, const QString& peopleOf)
{
    const QString& offeredCode = in.code;
    const QString name = in.values.at(kName);
    const bool systemCode = in.systemCode;
    std::vector<Column> row{{"Vendor_Number", 12, offeredCode}};
    for (Column& c : columnsOf(in.values))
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
    Result raced = Result::Saved;
    QString code;
    const bool stored = RunDatabaseOperation(
        QStringLiteral("PL307"), QStringLiteral("Unable to Save Entry"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            raced = Result::Saved;
            code = offeredCode;
            checkFits(row);
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            // gSecurity is found in the attached file, rivedor.mdb having no table of that name
            if (systemCode)
                AttachDatabaseFile(db, DataFile(QStringLiteral("gSecplg.mdb")), QStringLiteral("security"));
            db.beginExclusiveTrans();
            raced = findDuplicate(db, code, name, false, systemCode);
            if (raced != Result::Saved)
                return;
            // A system code another user took since it was offered: the system chooses the next free one.
            if (systemCode && !db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"),
                                                {code})
                                   .eof()) {
                const FreeCodeSearch search = SearchFreeCompanyCode(db, CodeAfter(code));
                if (search.exhausted) {
                    raced = Result::DuplicateCode;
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
    CompanySaveOutcome outcome;
    if (!stored)
        return outcome;
    outcome.result = raced;
    if (raced == Result::Saved)
        outcome.code = code;
    return outcome;
}

namespace {

// The edit's write: the row of its code as one change (the columns whose value differs from the
// values loaded, with the stamp).
CompanySaveOutcome writeChange(const CompanyInput& in)
{
    const QString& code = in.code;
    const QString name = in.values.at(kName);
    // Only the columns this user changed in the form, and the save's own stamp: what another user
    // saved meanwhile in any other column stays.
    const std::vector<Column> all = columnsOf(in.values);
    const std::vector<QString>& loaded = in.loadedValues;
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
    Result raced = Result::Saved;
    bool gone = false;
    QString stored;  // the company's name once written: another user may have renamed it meanwhile
    const bool updated = RunDatabaseOperation(
        QStringLiteral("PL331"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            raced = Result::Saved;
            checkFits(row);
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            gone = !CompanyExists(db, code);
            if (gone)
                return;
            raced = findDuplicate(db, code, name, true);
            if (raced != Result::Saved)
                return;
            db.execute(update, params);
            stored = upperTrimmed(db.openRecordset(QStringLiteral("SELECT Company_Name FROM Listing WHERE Vendor_Number = ?"),
                                                   {code})[QStringLiteral("Company_Name")]
                                      .textOrEmpty());
            // Committed with the new name: a cascade cut short after the commit is finished later.
            if (upperTrimmed(in.formerName) != name)
                QueueCompanyRename(db, in.formerName, name);
        });
    CompanySaveOutcome outcome;
    if (!updated)
        return outcome;
    outcome.result = gone ? Result::CompanyGone : raced;
    if (outcome.result == Result::Saved) {
        outcome.code = code;
        outcome.storedName = stored;
    }
    return outcome;
}

}  // namespace

const std::vector<const char*>& EntryColumns()
{
    static const std::vector<const char*> names = [] {
        std::vector<const char*> n;
        for (const ColumnDef& c : kEntryColumns)
            n.push_back(c.name);
        return n;
    }();
    return names;
}

CompanySaveOutcome SaveCompany(const CompanyInput& in, const CompanySaveSteps& steps)
{
    CompanySaveOutcome outcome;
    if (in.code.isEmpty()) {
        outcome.result = Result::MissingCode;
        return outcome;
    }
    if (in.values.at(kName).isEmpty()) {
        outcome.result = Result::MissingName;
        return outcome;
    }
    if (in.values.at(kCategory).isEmpty()) {
        outcome.result = Result::MissingCategory;
        return outcome;
    }
    if (in.values.at(kLogoPath).contains(QLatin1Char('\''))) {
        outcome.result = Result::LogoApostrophe;
        return outcome;
    }
    if (HoldsRefusedControlCharacter(in.code, false))
        outcome.field = QStringLiteral("Vendor_Number");
    for (std::size_t i = 0; i < std::size(kEntryColumns) && i < in.values.size() && outcome.field.isEmpty(); ++i)
        if (HoldsRefusedControlCharacter(in.values[i], kEntryColumns[i].size == 0))
            outcome.field = QString::fromLatin1(kEntryColumns[i].name);
    if (!outcome.field.isEmpty()) {
        outcome.result = Result::ControlCharacter;
        return outcome;
    }
    if (steps.accepted)
        steps.accepted();
    const QString name = in.values.at(kName);
    Result refusal = Result::Saved;
    const bool checked = RunDatabaseOperation(
        QStringLiteral("PL310"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            refusal = findDuplicate(s.open(DataFile(QStringLiteral("rivedor.mdb"))), in.code, name, in.edit, in.systemCode);
        });
    if (!checked)
        return outcome;
    if (refusal != Result::Saved) {
        outcome.result = refusal;
        return outcome;
    }
    if (in.edit)
        return writeChange(in);
    // The question comes before the write, so that no write lock is held while the user answers.
    const bool copyPeople = in.copy && steps.copyPeople && steps.copyPeople();
    return WriteNewCompany(in, copyPeople ? vb::Trim(in.shownCode) : QString());
}
