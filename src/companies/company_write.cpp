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
#include <algorithm>
#include <stdexcept>

namespace {

QString upperTrimmed(const QString& text) { return vb::UCase(vb::Trim(text)); }

// One column of the company's row with the value the save writes into it.
struct Column {
    QString name;
    int size;  // Text(n); 0 for Memo
    QString value;
};

const QString kName = QStringLiteral("Company_Name");
const QString kCategory = QStringLiteral("Category");
const QString kLogoPath = QStringLiteral("Logo_Path");

QString valueOf(const CompanyValues& values, const QString& column)
{
    const auto it = values.find(column);
    return it == values.end() ? QString() : it->second;
}

// A value under a name no column of the table has would be lost without a word: refused instead.
void checkColumns(const CompanyValues& values)
{
    const std::vector<EntryColumn>& table = EntryTable();
    for (const auto& [name, value] : values)
        if (std::none_of(table.begin(), table.end(), [&](const EntryColumn& c) { return name == QLatin1String(c.name); }))
            throw std::invalid_argument("no company column " + name.toStdString());
}

// Every column of the table, in its order, with its value (empty when not given).
std::vector<Column> allColumns(const CompanyValues& values)
{
    std::vector<Column> columns;
    for (const EntryColumn& c : EntryTable()) {
        const QString name = QString::fromLatin1(c.name);
        columns.push_back({name, c.size, valueOf(values, name)});
    }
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

// A new company's code and name among those stored; a code the system assigns is not looked up, as the
// write replaces it should another user have taken it.
Result findDuplicate(dao::Database& db, const QString& code, const QString& name, bool systemCode)
{
    if (!systemCode &&
        !db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"), {code}).eof())
        return Result::DuplicateCode;
    const dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Company_Name = ?"), {name});
    return rs.eof() ? Result::Saved : Result::DuplicateName;
}

// An edited company's new name held by another company than its own row.
bool nameTakenByAnother(dao::Database& db, const QString& name, qint64 ownRow)
{
    return !db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Company_Name = ? AND rowid <> ?"),
                             {name, static_cast<double>(ownRow)})
                .eof();
}

// Whether the save writes the column as the user changed it: an edit is checked and written only
// for what differs from the form as loaded, so it is not refused for a value another user stored
// (a name taken since, a control character another program wrote).
bool changes(const CompanyInput& in, const QString& column)
{
    return in.values.count(column) > 0 &&
           (in.loadedValues.count(column) == 0 || valueOf(in.values, column) != valueOf(in.loadedValues, column));
}

bool renames(const CompanyInput& in) { return changes(in, kName); }

}  // namespace

CompanySaveOutcome WriteNewCompany(const CompanyInput& in, const SeenCompany& peopleOf)
{
    checkColumns(in.values);
    const QString& offeredCode = in.code;
    const QString name = valueOf(in.values, kName);
    const bool systemCode = in.systemCode;
    std::vector<Column> row{{QStringLiteral("Vendor_Number"), 12, offeredCode}};
    for (Column& c : allColumns(in.values))
        row.push_back(std::move(c));
    row.push_back({QStringLiteral("Rating"), 1, QStringLiteral("2")});
    QStringList names, marks;
    for (const Column& c : row) {
        names << c.name;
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
            raced = findDuplicate(db, code, name, systemCode);
            if (raced != Result::Saved)
                return;
            // the people of the company copied, not of one another user added under its code since
            if (!peopleOf.empty() && !IsSeenCompany(db, peopleOf)) {
                raced = Result::CompanyGone;
                return;
            }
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
            if (!peopleOf.empty()) {
                std::vector<dao::Params> people;
                for (dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Dozudi_g WHERE VNum = ?"), {peopleOf.code});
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

QString storedName(dao::Database& db, qint64 row)
{
    return upperTrimmed(db.openRecordset(QStringLiteral("SELECT Company_Name FROM Listing WHERE rowid = ?"),
                                         {static_cast<double>(row)})[kName]
                            .textOrEmpty());
}

// The edit's write: the row of the company the form loaded as one change (the columns whose value
// differs from the values loaded, with the stamp).
CompanySaveOutcome writeChange(const CompanyInput& in)
{
    const QString name = valueOf(in.values, kName);
    const bool renaming = renames(in);
    // Only the columns this user changed in the form, and the save's own stamp: what another user
    // saved meanwhile in any other column stays.
    std::vector<Column> row;
    for (const EntryColumn& c : EntryTable()) {
        const QString column = QString::fromLatin1(c.name);
        const auto value = in.values.find(column);
        if (value == in.values.end())
            continue;
        if (c.stamp || changes(in, column))
            row.push_back({column, c.size, value->second});
    }
    QStringList sets;
    for (const Column& c : row)
        sets << c.name + QStringLiteral(" = ?");
    const QString update = QStringLiteral("UPDATE Listing SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", ")));

    // One statement in one transaction: the row changes whole or not at all. The company and the name
    // are checked again under the write lock, against another user's delete or naming meanwhile.
    Result raced = Result::Saved;
    bool gone = false;
    QString stored;  // the company's name once written: another user may have renamed it meanwhile
    QString before;  // and before: the rename's cascade starts from the name the siblings hold
    QString former;  // the name stored before the write, renamed or not
    const bool updated = RunDatabaseOperation(
        QStringLiteral("PL331"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            raced = Result::Saved;
            before.clear();
            former.clear();
            checkFits(row);
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            const qint64 listingRow = SeenListingRow(db, in.seen);
            gone = listingRow == 0;
            if (gone)
                return;
            if (renaming && nameTakenByAnother(db, name, listingRow)) {
                raced = Result::DuplicateName;
                return;
            }
            const QString was = storedName(db, listingRow);
            former = was;
            dao::Params params = valuesOf(row);
            params << static_cast<double>(listingRow);
            db.execute(update, params);
            stored = storedName(db, listingRow);
            // Committed with the new name: a cascade cut short after the commit is finished later.
            if (renaming && was != stored) {
                QueueCompanyRename(db, was, stored);
                before = was;
            }
        });
    CompanySaveOutcome outcome;
    if (!updated)
        return outcome;
    outcome.result = gone ? Result::CompanyGone : raced;
    if (outcome.result == Result::Saved) {
        outcome.code = in.code;
        outcome.storedName = stored;
        outcome.renamedFrom = before;
        outcome.formerName = former;
    }
    return outcome;
}

}  // namespace

CompanySaveOutcome SaveCompany(const CompanyInput& in, const CompanySaveSteps& steps)
{
    checkColumns(in.values);
    CompanySaveOutcome outcome;
    if (in.code.isEmpty()) {
        outcome.result = Result::MissingCode;
        return outcome;
    }
    const QString name = valueOf(in.values, kName);
    if (name.isEmpty()) {
        outcome.result = Result::MissingName;
        return outcome;
    }
    if (valueOf(in.values, kCategory).isEmpty()) {
        outcome.result = Result::MissingCategory;
        return outcome;
    }
    if (valueOf(in.values, kLogoPath).contains(QLatin1Char('\''))) {
        outcome.result = Result::LogoApostrophe;
        return outcome;
    }
    if (!in.edit && HoldsRefusedControlCharacter(in.code, false))
        outcome.field = QStringLiteral("Vendor_Number");
    for (const EntryColumn& c : EntryTable()) {
        if (!outcome.field.isEmpty())
            break;
        const QString column = QString::fromLatin1(c.name);
        if (changes(in, column) && HoldsRefusedControlCharacter(valueOf(in.values, column), c.size == 0))
            outcome.field = column;
    }
    if (!outcome.field.isEmpty()) {
        outcome.result = Result::ControlCharacter;
        return outcome;
    }
    if (steps.accepted)
        steps.accepted();
    Result refusal = Result::Saved;
    const bool checked = RunDatabaseOperation(
        QStringLiteral("PL310"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            refusal = Result::Saved;
            if (!in.edit) {
                refusal = findDuplicate(db, in.code, name, in.systemCode);
            } else if (renames(in)) {
                // a company gone meanwhile is the write's to tell
                const qint64 own = SeenListingRow(db, in.seen);
                if (own != 0 && nameTakenByAnother(db, name, own))
                    refusal = Result::DuplicateName;
            }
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
    return WriteNewCompany(in, copyPeople ? in.seen : SeenCompany{});
}
