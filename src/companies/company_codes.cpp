#include "companies/company_codes.h"

#include "common/resume.h"
#include "common/settings.h"
#include "companies/companies.h"
#include "companies/frmAddEntry.h"
#include "data/company_rows.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

constexpr long kLastCode = 999999;
constexpr long kProbeLimit = 1000000;  // one turn of the code space, then the first code again
constexpr long kRun = 4096;            // consecutive candidates looked up in one statement

// A stored or stepped number above the code space is offered as "0".
QString offered(const QString& text) { return vb::Val(text) > kLastCode ? QStringLiteral("0") : text; }

// The number after a taken code, as NextNum stores it.
QString after(const QString& code) { return vb::Variant(vb::Val(code) + 1).toText(); }

// A code as the stepping writes it: digits without a leading zero, inside the code space.
bool isPlainNumber(const QString& code)
{
    if (code.isEmpty() || code.size() > 6 || (code.size() > 1 && code.front() == QLatin1Char('0')))
        return false;
    for (const QChar ch : code)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// Which of the plain numbers first .. last (of one length, so that their text order is their
// numeric order) companies hold: one range over the code index instead of a look-up each.
QSet<long> takenBetween(dao::Database& db, long first, long last)
{
    QSet<long> taken;
    const int digits = static_cast<int>(QString::number(first).size());
    for (dao::Recordset rs = db.openRecordset(
             QStringLiteral("SELECT Vendor_Number FROM Listing WHERE Vendor_Number BETWEEN ? AND ?"),
             {QString::number(first), QString::number(last)});
         !rs.eof(); rs.moveNext()) {
        const QString code = rs.field(0).textOrEmpty();
        if (code.size() == digits && isPlainNumber(code))
            taken.insert(code.toLong());
    }
    return taken;
}

void emptyTheOtherBoxes(frmAddEntry& f)
{
    for (forms::TextBox* box : {&f.Text3, &f.Text4, &f.Text5, &f.Text6, &f.Text8, &f.Text10, &f.Text11, &f.Text12,
                                &f.Text13, &f.Text14, &f.Text15, &f.Text16})
        resume([&] { box->setText(QString()); });
    for (forms::Label* value : {&f.LH1, &f.LH2, &f.LH3, &f.LH4, &f.LH5, &f.LH6})
        resume([&] { value->setCaption(QStringLiteral(" ")); });
}

}  // namespace

QString CodeAfter(const QString& code) { return after(code); }

FreeCodeSearch SearchFreeCompanyCode(dao::Database& contacts, const QString& first)
{
    FreeCodeSearch search;
    QString candidate = offered(first);
    long probes = 0;
    // one candidate: free ends the search, taken steps past it
    auto probe = [&](const QString& c, bool taken) {
        if (!taken) {
            search.found = c;
            return;
        }
        search.lastTaken = c;
        search.exhausted = ++probes > kProbeLimit;
    };
    while (search.found.isEmpty() && !search.exhausted) {
        if (!isPlainNumber(candidate)) {
            probe(candidate, CompanyExists(contacts, candidate));
            candidate = offered(after(candidate));
            continue;
        }
        const long from = candidate.toLong();
        const long sameLength = static_cast<long>(std::pow(10, candidate.size())) - 1;
        const long last = std::min({from + kRun - 1, sameLength, kLastCode});
        const QSet<long> taken = takenBetween(contacts, from, last);
        for (long n = from; n <= last && search.found.isEmpty() && !search.exhausted; ++n)
            probe(QString::number(n), taken.contains(n));
        candidate = offered(after(QString::number(last)));
    }
    return search;
}

void AssignNextCompanyCode()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    if (AppSettings().bytAutoInc == 0) {
        resume([&] { f.Text1.setText(QString()); });
        resume([&] { f.Text2.setText(QString()); });
        resume([&] { f.Text1.setLocked(false); });
        emptyTheOtherBoxes(f);
        return;
    }

    // Candidates follow each other as stepping NextNum past a taken code gives them; they are looked up
    // a run at a time, and NextNum is written once, past the last taken one, when the search ends.
    bool exhausted = false;
    const bool searched = RunDatabaseOperation(
        QStringLiteral("PL323"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            exhausted = false;
            dao::Database& security = s.open(DataFile(QStringLiteral("gSecplg.mdb")));
            QString stored;
            {
                dao::Recordset rs = security.openRecordset(QStringLiteral("SELECT * from gSecurity"));
                stored = rs[QStringLiteral("NextNum")].toText();  // Null: runtime error 94
            }
            f.Text1.setText(stored);
            f.Text1.setLocked(true);
            f.Text2.setText(QString());
            QString candidate = offered(f.Text1.text());
            if (candidate != f.Text1.text())
                f.Text1.setText(candidate);

            dao::Database& contacts = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            const FreeCodeSearch search = SearchFreeCompanyCode(contacts, candidate);
            exhausted = search.exhausted;
            if (!search.lastTaken.isEmpty()) {
                security.execute(QStringLiteral("Update gSecurity set NextNum = ?"), {after(search.lastTaken)});
                f.Text1.setText(exhausted ? search.lastTaken : search.found);
            }
        });
    if (!searched)
        return;
    if (exhausted) {
        resume([] {
            forms::MsgBox(QStringLiteral("All system assigned numbers have been exhausted."), forms::vbCritical,
                          QStringLiteral("System Error"));
        });
        Companies().bytCodesExhausted = 1;
        return;
    }
    emptyTheOtherBoxes(f);
}
