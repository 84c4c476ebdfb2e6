/*
 * Changes the Relatives and Listing rows of one database, with each public function handing its
 * whole work to RunDatabaseOperation as a single callback. An association is kept as two mirrored
 * rows, one per direction, so inserts and deletes come in pairs. The save rechecks each company
 * against Listing before touching its rows, and the category delete selects its victims through
 * Listing.
 */
#include "associations/association_writes.h"

#include "companies/last_update.h"
#include "data/frame.h"
#include "platform/vb/error.h"

namespace {

bool associated(dao::Database& db, const QString& parent, const QString& child)
{
    return !db.openRecordset(QStringLiteral("SELECT Parent FROM Relatives WHERE Parent = ? AND Child = ?"), {parent, child})
                .eof();
}

void associate(dao::Database& db, const QString& parent, const QString& child)
{
    // Looks at one direction only: if A to B is stored but B to A is not, the caller's second call
    // still adds the missing row.
    if (associated(db, parent, child))
        return;
    // Any count but one throws, which leaves the callback before the company is stamped.
    if (db.execute(QStringLiteral("Insert into Relatives (Parent, Child) values (?, ?)"), {parent, child}) != 1)
        throw vb::RuntimeError(QStringLiteral("DAO.Database"), dao::jet::ReservedError,
                               QStringLiteral("Reserved error (an association was not stored); there is no message for "
                                              "this error."));
}

}  // namespace

AssociationSaveOutcome SaveAssociations(const AssociationEdit& edit)
{
    AssociationSaveOutcome outcome;
    const QString code = edit.company.code;
    outcome.stored = RunDatabaseOperation(
        QStringLiteral("PL349"), QStringLiteral("Update Failed"), QStringLiteral("Could not update database."),
        [&](DbSession& s) {
            // Names are appended below, so the list starts empty each time this body runs.
            outcome.skipped.clear();
            // Under the write lock: no association names a company deleted between its check and the write.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            const qint64 row = SeenListingRow(db, edit.company);
            outcome.companyGone = row == 0;
            // Leaving here raises no error, so a caller must look at companyGone and not at stored
            // alone.
            if (outcome.companyGone)
                return;
            for (const PickedCompany& other : edit.unticked) {
                // Without this check, a code since taken by another company would lose that
                // company's association.
                if (!IsSeenCompany(db, other.company))
                    continue;
                db.execute(QStringLiteral("Delete * from Relatives where Parent = ? and Child = ?"), {code, other.company.code});
                db.execute(QStringLiteral("Delete * from Relatives where Parent = ? and Child = ?"), {other.company.code, code});
            }
            for (const PickedCompany& other : edit.ticked) {
                if (!IsSeenCompany(db, other.company)) {
                    outcome.skipped << other.name;
                    continue;
                }
                associate(db, code, other.company.code);
                associate(db, other.company.code, code);
            }
            // Rows naming no company (left by a company's removal outside the add-in) went with every
            // save before it wrote only the changes, and still do.
            db.execute(QStringLiteral("Delete * from Relatives where Parent = ? and (Child is Null or Child not in "
                                      "(SELECT Vendor_Number FROM Listing WHERE Vendor_Number is not Null))"),
                       {code});
            // The explicit Null tests matter: in SQL a Null is never "not in" a list, and one Null
            // among the listed codes would keep the condition from ever being true.
            db.execute(QStringLiteral("Delete * from Relatives where Child = ? and (Parent is Null or Parent not in "
                                      "(SELECT Vendor_Number FROM Listing WHERE Vendor_Number is not Null))"),
                       {code});
            StampCompanyRow(db, row);
        });
    return outcome;
}

bool DeleteCategoryCompanies(const QString& category)
{
    return RunDatabaseOperation(
        QStringLiteral("PL345"), QStringLiteral("Update Failed"), QStringLiteral("Could not successfully delete items."),
        [&](DbSession& s) {
            dao::Database& db = s.openForWrite(DataFile(QStringLiteral("rivedor.mdb")));
            // Each delete below finds its rows through this subquery, so Listing must be emptied
            // last; otherwise it would match nothing and the dependent rows would stay behind.
            const QString ofCategory = QStringLiteral("(SELECT Vendor_Number FROM Listing WHERE Category = ?)");
            db.execute(QStringLiteral("Delete * from Dozudi_g where VNum in ") + ofCategory, {category});
            db.execute(QStringLiteral("Delete * from Relatives where Parent in ") + ofCategory, {category});
            db.execute(QStringLiteral("Delete * from Relatives where Child in ") + ofCategory, {category});
            db.execute(QStringLiteral("Delete * from Listing where Category = ?"), {category});
        });
}
