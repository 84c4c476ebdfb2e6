/*
 * Refills three drop-down lists of the entry form from lookup tables, all through one helper. Each
 * public function supplies its statement, column and combo box and runs the helper inside
 * RunDatabaseOperation, under its own failure code.
 */
#include "companies/lookup_lists.h"

#include "common/resume.h"
#include "companies/frmAddEntry.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <vector>

namespace {

const QString kSentence = QStringLiteral("Could not retrieve data from database.");

// Refills the lists from one lookup column: each list is read and emptied, gets every value trimmed
// and in upper case in the statement's order, and is set back to its own text where it still can be.
void refill(DbSession& s, const QString& sql, const QString& column, const std::vector<forms::ComboBox*>& lists)
{
    dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
    // The query is opened before any list is emptied, so a statement that fails leaves the old
    // entries in place.
    dao::Recordset rs = db.openRecordset(sql);
    std::vector<QString> shown;
    // Texts are kept by position, shown[i] for lists[i], and are read before clear can take them
    // away.
    for (forms::ComboBox* list : lists) {
        shown.push_back(list->text());
        list->clear();
    }
    // Rows keep the order of the stored values, before trimming and upper-casing. A Null reads as
    // empty text and still adds an entry, and repeated values are not merged.
    for (; !rs.eof(); rs.moveNext()) {
        const QString value = vb::UCase(vb::Trim(rs[column].textOrEmpty()));
        for (forms::ComboBox* list : lists)
            list->addItem(value);
    }
    // Done after the filling, when the entries to match are there again.
    for (size_t i = 0; i < lists.size(); ++i)
        resume([&] { lists[i]->setText(shown[i]); });
}

}  // namespace

void LoadStateList()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    RunDatabaseOperation(
        QStringLiteral("PL328"), QStringLiteral("Retrieval Error"), kSentence,
        [&](DbSession& s) {
            refill(s, QStringLiteral("SELECT State FROM gState order by State ASC"), QStringLiteral("State"), {&f.Combo1});
        },
        FailureReport::SentenceOnly);
}

void LoadCountryList()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    RunDatabaseOperation(QStringLiteral("PL329"), QStringLiteral("Retrieval Error"), kSentence, [&](DbSession& s) {
        refill(s, QStringLiteral("SELECT Country FROM gCountry order by Country ASC"), QStringLiteral("Country"), {&f.Combo2});
    });
}

void LoadCategoryList()
{
    frmAddEntry& f = forms::get<frmAddEntry>();
    RunDatabaseOperation(QStringLiteral("PL330"), QStringLiteral("Retrieval Error"), kSentence, [&](DbSession& s) {
        refill(s, QStringLiteral("SELECT Category FROM Categories order by Category ASC"), QStringLiteral("Category"),
               {&f.Combo3});
    });
}
