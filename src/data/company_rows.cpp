/*
 * Ties what a window showed to the row a later write must reach. A lookup by code yields a
 * SeenCompany, a signed number plus the stored code, and SeenListingRow turns that pair back into
 * a rowid, or 0 once the two no longer match one row. The existence test and the stored-name
 * lookups rest on that function. Nothing here starts a transaction, so an answer holds only as
 * long as the caller keeps its lock. The remaining functions build message boxes.
 */
#include "data/company_rows.h"

#include "data/record_rows.h"
#include "data/upgrade_steps.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/variant.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("Company Not Found");

}  // namespace

bool CompanyExists(dao::Database& db, const QString& code)
{
    return !db.openRecordset(QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number = ?"), {vb::Trim(code)})
                .eof();
}

// A file made before CompanyRows (restored from an old backup, or another site's folder chosen, until
// the next start-up adds the table) numbers its companies by rowid alone, kept negative so that a number
// of either kind is never taken for the other.
SeenCompany SeeCompany(dao::Database& db, const QString& code)
{
    SeenCompany seen;
    // Both queries put the number in column 0 and the code in column 1, so the reading below is
    // the same for either kind of file.
    const bool numbered = db.tableExists(QString::fromLatin1(upgrade_steps::kCompanyRows));
    dao::Query q = db.prepareNative(
        numbered ? QStringLiteral("SELECT c.CompanyRow, l.Vendor_Number FROM Listing AS l JOIN CompanyRows AS c "
                                  "ON c.ListingRow = l.rowid WHERE l.Vendor_Number = ?1")
                 : QStringLiteral("SELECT -l.rowid, l.Vendor_Number FROM Listing AS l WHERE l.Vendor_Number = ?1"));
    q.run({vb::Trim(code)});
    if (q.next()) {
        seen.row = q.text(0).toLongLong();
        // Keeps the code as the row holds it, trimmed, not as the caller passed it, because
        // SeenListingRow compares this value with the row again.
        seen.code = vb::Trim(q.text(1));
    }
    return seen;
}

QHash<QString, SeenCompany> SeeEveryCompany(dao::Database& db)
{
    QHash<QString, SeenCompany> every;
    const bool numbered = db.tableExists(QString::fromLatin1(upgrade_steps::kCompanyRows));
    // The order by rowid decides which row counts as first when two codes differ only in case.
    dao::Query q = db.prepareNative(
        numbered ? QStringLiteral("SELECT c.CompanyRow, l.Vendor_Number FROM Listing AS l JOIN CompanyRows AS c "
                                  "ON c.ListingRow = l.rowid WHERE l.Vendor_Number IS NOT NULL ORDER BY l.rowid")
                 : QStringLiteral("SELECT -l.rowid, l.Vendor_Number FROM Listing AS l WHERE l.Vendor_Number IS NOT NULL "
                                  "ORDER BY l.rowid"));
    q.run();
    while (q.next()) {
        SeenCompany seen{vb::Trim(q.text(1)), q.text(0).toLongLong()};
        // Only the key is in upper case. With "ab1" in row 4 and "AB1" in row 9, key "AB1" leads
        // to row 4 and its code stays "ab1".
        const QString key = vb::UCase(seen.code);
        if (!every.contains(key))  // of two rows under one code, the first
            every.insert(key, std::move(seen));
    }
    return every;
}

qint64 SeenListingRow(dao::Database& db, const SeenCompany& seen)
{
    if (seen.empty())
        return 0;
    // A number from CompanyRows means nothing in a file without it (one restored from before it).
    if (seen.row > 0 && !db.tableExists(QString::fromLatin1(upgrade_steps::kCompanyRows)))
        return 0;
    // The sign picks the query: 12 looks for CompanyRow 12, while -12 is negated back to rowid 12.
    // The code must match too, so a number that now belongs to another code finds nothing.
    dao::Query q = db.prepareNative(
        seen.row > 0 ? QStringLiteral("SELECT l.rowid FROM CompanyRows AS c JOIN Listing AS l ON l.rowid = c.ListingRow "
                                      "WHERE c.CompanyRow = ?1 AND l.Vendor_Number = ?2")
                     : QStringLiteral("SELECT l.rowid FROM Listing AS l WHERE l.rowid = -?1 AND l.Vendor_Number = ?2"));
    // The number is bound as a double, which holds whole numbers exactly up to 2^53.
    q.run({static_cast<double>(seen.row), seen.code});
    return q.next() ? q.text(0).toLongLong() : 0;
}

bool IsSeenCompany(dao::Database& db, const SeenCompany& seen) { return SeenListingRow(db, seen) != 0; }

qint64 SeenListingRow(dao::Database& db, const SeenCompany& seen, QString& storedName)
{
    // Cleared first, so a name left from an earlier call cannot survive when the company is gone.
    storedName.clear();
    const qint64 row = SeenListingRow(db, seen);
    if (row == 0)
        return 0;
    dao::Query q = db.prepareNative(QStringLiteral("SELECT Company_Name FROM Listing WHERE rowid = ?1"));
    q.run({static_cast<double>(row)});
    if (q.next())
        storedName = vb::UCase(vb::Trim(q.text(0)));
    return row;
}

QString StoredCompanyName(dao::Database& db, const SeenCompany& seen)
{
    // An empty result can also mean that the stored name is blank; use IsSeenCompany to tell
    // whether the company is there.
    QString name;
    SeenListingRow(db, seen, name);
    return name;
}

void ShowCompanyGone(const QString& company, const QString& outcome)
{
    ShowRecordGone(QStringLiteral("company"), company, outcome);
}

void ShowPersonGone(const QString& person, const QString& outcome)
{
    ShowRecordGone(QStringLiteral("contact"), person, outcome);
}

void ShowCompaniesSkipped(const QString& heading, const QStringList& companies, const QString& outcome)
{
    forms::MsgBox(heading + kCrLf + kCrLf +
                      companies.join(kCrLf) + kCrLf + kCrLf + outcome,
                  forms::vbOKOnly | forms::vbExclamation, kTitle);
}
