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
