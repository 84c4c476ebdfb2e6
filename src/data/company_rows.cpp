#include "data/company_rows.h"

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

SeenCompany SeeCompany(dao::Database& db, const QString& code)
{
    SeenCompany seen;
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT rowid, Vendor_Number FROM Listing WHERE Vendor_Number = ?"),
                                         {vb::Trim(code)});
    if (!rs.eof()) {
        seen.row = static_cast<qint64>(rs[QStringLiteral("rowid")].toDouble());
        seen.code = vb::Trim(rs[QStringLiteral("Vendor_Number")].textOrEmpty());
    }
    return seen;
}

QHash<QString, SeenCompany> SeeEveryCompany(dao::Database& db)
{
    QHash<QString, SeenCompany> every;
    dao::Query q = db.prepareNative(QStringLiteral("SELECT rowid, Vendor_Number FROM Listing WHERE Vendor_Number IS NOT NULL"));
    q.run();
    while (q.next()) {
        SeenCompany seen{vb::Trim(q.text(1)), q.text(0).toLongLong()};
        const QString key = vb::UCase(seen.code);
        if (!every.contains(key))  // of two rows under one code, the one SeeCompany finds
            every.insert(key, std::move(seen));
    }
    return every;
}

bool IsSeenCompany(dao::Database& db, const SeenCompany& seen)
{
    return !seen.empty() && !db.openRecordset(QStringLiteral("SELECT rowid FROM Listing WHERE rowid = ? AND Vendor_Number = ?"),
                                              {static_cast<double>(seen.row), seen.code})
                                 .eof();
}

QString StoredCompanyName(dao::Database& db, const SeenCompany& seen)
{
    if (seen.empty())
        return {};
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Company_Name FROM Listing WHERE rowid = ? AND Vendor_Number = ?"),
                                         {static_cast<double>(seen.row), seen.code});
    return rs.eof() ? QString() : vb::UCase(vb::Trim(rs[QStringLiteral("Company_Name")].textOrEmpty()));
}

void ShowCompanyGone(const QString& company, const QString& outcome)
{
    forms::MsgBox(QStringLiteral("The company ") + vb::Trim(company) +
                      QStringLiteral(" no longer exists. Another user has deleted it.") + kCrLf + kCrLf + outcome,
                  forms::vbOKOnly | forms::vbExclamation, kTitle);
}

void ShowPersonGone(const QString& person, const QString& outcome)
{
    forms::MsgBox(QStringLiteral("The contact ") + vb::Trim(person) +
                      QStringLiteral(" no longer exists. Another user has deleted it.") + kCrLf + kCrLf + outcome,
                  forms::vbOKOnly | forms::vbExclamation, QStringLiteral("Contact Not Found"));
}

void ShowCompaniesSkipped(const QString& heading, const QStringList& companies, const QString& outcome)
{
    forms::MsgBox(heading + kCrLf + kCrLf +
                      companies.join(kCrLf) + kCrLf + kCrLf + outcome,
                  forms::vbOKOnly | forms::vbExclamation, kTitle);
}
