#include "contacts/contact_save.h"

#include "companies/last_update.h"
#include "common/stored_text.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <optional>

namespace {

void run(const std::function<void()>& step)
{
    if (step)
        step();
}

// Whether the save writes field `i`. A change writes only what this user changed in the form: what
// another user saved meanwhile in the person's other fields stays, and is not refused either.
// Updating every person of the name makes them all the form's, so it writes every field.
bool writesField(const ContactInput& in, qsizetype i)
{
    const bool onlyChanged = in.edit && !in.everyCompany && in.loadedValues.size() == in.values.size();
    return !onlyChanged || in.loadedValues[i] != in.values[i];
}

}  // namespace

ContactSaveOutcome SaveContact(const ContactInput& in, const ContactSaveSteps& steps)
{
    using Result = ContactSaveOutcome::Result;
    ContactSaveOutcome outcome;
    const QString name = in.values.value(0);
    if (name.isEmpty()) {
        outcome.result = Result::MissingName;
        return outcome;
    }
    if (in.edit && in.loadFailed) {
        // the row number still names the person loaded before, or nobody
        outcome.result = Result::NotLoaded;
        return outcome;
    }
    static const char* const kNames[] = {"Name", "Title", "Home", "Work", "Cellular", "Pager", "E-Mail", "xField1", "Notes"};
    for (qsizetype i = 0; i < in.values.size() && i < qsizetype(std::size(kNames)); ++i) {
        if (writesField(in, i) && HoldsRefusedControlCharacter(in.values[i], i == qsizetype(std::size(kNames)) - 1)) {
            outcome.result = Result::ControlCharacter;
            outcome.field = QString::fromLatin1(kNames[i]);
            return outcome;
        }
    }
    run(steps.accepted);
    const QString& code = in.companyCode;
    const QString& oldName = in.oldName;
    const bool everyCompany = in.edit && in.everyCompany;
    const vb::Variant conNum(in.conNum);

    // The company that already has a person of the name: empty for none, the shown one as "".
    std::optional<QString> duplicateAt;
    const bool checked = RunDatabaseOperation(
        QStringLiteral("PL308"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            duplicateAt.reset();
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            dao::Recordset here =
                in.edit ? db.openRecordset(QStringLiteral("SELECT ConNum FROM Dozudi_g WHERE VNum = ? AND Name = ? AND ConNum <> ?"),
                                           {code, name, conNum})
                        : db.openRecordset(QStringLiteral("SELECT ConNum FROM Dozudi_g WHERE VNum = ? AND Name = ?"), {code, name});
            if (!here.eof()) {
                duplicateAt = QString();
                return;
            }
            if (!everyCompany || name == oldName)
                return;
            // Renaming everybody of the old name must not give another company two people of the new one.
            dao::Recordset elsewhere = db.openRecordset(
                QStringLiteral("SELECT a.VNum FROM Dozudi_g AS a, Dozudi_g AS b WHERE a.Name = ? AND a.VNum <> ? "
                               "AND b.VNum = a.VNum AND b.Name = ?"),
                {name, code, oldName});
            if (elsewhere.eof())
                return;
            const QString other = vb::Trim(elsewhere[QStringLiteral("VNum")].textOrEmpty());
            dao::Recordset listing = db.openRecordset(
                QStringLiteral("SELECT Company_Name FROM Listing WHERE Vendor_Number = ?"), {other});
            duplicateAt = listing.eof() ? other : vb::UCase(vb::Trim(listing[QStringLiteral("Company_Name")].textOrEmpty()));
        });
    if (!checked)
        return outcome;
    if (duplicateAt) {
        outcome.result = Result::Duplicate;
        outcome.duplicateAt = *duplicateAt;
        return outcome;
    }

    run(steps.writing);
    static const char* const kColumns[] = {"Name", "Title", "Home", "Work", "Cellular", "Pager", "[E-Mail]", "xField1", "Notes"};
    dao::Params values;
    QStringList assigned;
    for (int i = 0; i < in.values.size(); ++i) {
        if (!writesField(in, i))
            continue;
        values << in.values[i];
        assigned << QString::fromLatin1(kColumns[i]) + QStringLiteral(" = ?");
    }
    const QString assignments = assigned.join(QStringLiteral(", "));
    bool gone = false;
    bool personGone = false;
    QString storedCompany;
    // The write of a save is made once.
    const bool written = RunDatabaseOperation(
        QStringLiteral("PL309"), QStringLiteral("Update Error"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            try {
                // Under the write lock: a person is stored only for the company the form was opened
                // for, never for one another user deleted meanwhile or added since under its code.
                dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
                const qint64 row = SeenListingRow(db, in.company);
                gone = row == 0;
                if (gone)
                    return;
                storedCompany = StoredCompanyName(db, in.company);
                if (!in.edit) {
                    if (db.execute(QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, "
                                                  "[E-Mail], xField1, Notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   dao::Params{code} + values) != 1)
                        throw vb::RuntimeError(QStringLiteral("DAO.Database"), dao::jet::ReservedError,
                                               QStringLiteral("Reserved error (no row was added); there is no message for this error."));
                } else {
                    // the person deleted by another user meanwhile: nothing is changed, and no success
                    personGone = db.openRecordset(QStringLiteral("SELECT ConNum FROM Dozudi_g WHERE VNum = ? AND ConNum = ?"),
                                                  {code, conNum})
                                     .eof();
                    if (personGone)
                        return;
                    if (everyCompany && !assignments.isEmpty())
                        db.execute(QStringLiteral("UPDATE Dozudi_g SET ") + assignments + QStringLiteral(" WHERE Name = ?"),
                                   values + dao::Params{oldName});
                    else if (!assignments.isEmpty())
                        db.execute(QStringLiteral("UPDATE Dozudi_g SET ") + assignments +
                                       QStringLiteral(" WHERE VNum = ? AND ConNum = ?"),
                                   values + dao::Params{code, conNum});
                }
                // the stamp commits with the person: a stamp of its own could fail after the person was stored
                StampCompanyRow(db, row);
            } catch (const std::exception&) {
                run(steps.writeFailed);
                throw;
            }
        },
        FailureReport::WithError, {}, 1);
    if (!written)
        return outcome;
    if (gone)
        outcome.result = Result::CompanyGone;
    else if (personGone)
        outcome.result = Result::PersonGone;
    else {
        outcome.result = Result::Saved;
        outcome.storedCompany = storedCompany;
    }
    return outcome;
}
