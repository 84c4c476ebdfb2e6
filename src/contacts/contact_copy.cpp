#include "contacts/contact_copy.h"

#include "data/frame.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QSet>
#include <algorithm>

namespace {

struct SourcePerson {
    vb::Variant conNum;
    QString name;
};

// Statements take at most this many alternatives, well inside the engine's limits.
constexpr int kChunk = 100;

// The people of the source company in the order the database gives them. Of two people of one name
// the later one stays: copied one after the other, it would replace the first at every target.
std::vector<SourcePerson> readSources(dao::Database& db, const QString& code, const QString* name)
{
    dao::Recordset rs =
        name ? db.openRecordset(QStringLiteral("SELECT ConNum, Name FROM Dozudi_g WHERE VNum = ? AND Name = ?"), {code, *name})
             : db.openRecordset(QStringLiteral("SELECT ConNum, Name FROM Dozudi_g WHERE VNum = ?"), {code});
    std::vector<SourcePerson> people;
    for (; !rs.eof(); rs.moveNext())
        people.push_back({rs[QStringLiteral("ConNum")], rs[QStringLiteral("Name")].textOrEmpty()});
    std::vector<SourcePerson> kept;
    QSet<QString> seen;
    for (auto person = people.rbegin(); person != people.rend(); ++person) {
        const QString key = vb::UCase(person->name);
        if (!seen.contains(key)) {
            seen.insert(key);
            kept.push_back(*person);
        }
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

QString alternatives(const QString& column, qsizetype count)
{
    QStringList terms;
    for (qsizetype i = 0; i < count; ++i)
        terms << column + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" OR "));
}

// At one target: every person of a copied name goes, and a copy of each source person comes, with
// its values as stored (Null as empty text). Answers the number of people added.
long replacePeople(dao::Database& db, const QString& target, const std::vector<SourcePerson>& people)
{
    long added = 0;
    for (std::size_t from = 0; from < people.size(); from += kChunk) {
        const std::size_t to = std::min(people.size(), from + kChunk);
        dao::Params names;
        dao::Params rows{target};
        for (std::size_t i = from; i < to; ++i) {
            names << people[i].name;
            rows << people[i].conNum;
        }
        // Parameters in a parenthesised group are numbered before those outside it: with the group
        // first, that order is also the order of the text.
        db.execute(QStringLiteral("DELETE * FROM Dozudi_g WHERE (") + alternatives(QStringLiteral("Name"), names.size()) +
                       QStringLiteral(") AND VNum = ?"),
                   names + dao::Params{target});
        added += db.execute(QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], "
                                  "xField1, Notes) SELECT ?, Nz(Name, ''), Nz(Title, ''), Nz(Home, ''), Nz(Work, ''), "
                                  "Nz(Cellular, ''), Nz(Pager, ''), Nz([E-Mail], ''), Nz(xField1, ''), Nz(Notes, '') "
                                  "FROM Dozudi_g WHERE ") +
                       alternatives(QStringLiteral("ConNum"), rows.size() - 1),
                   rows);
    }
    return added;
}

}  // namespace

ContactCopyOutcome CopyContacts(const SeenCompany& source, const std::optional<QString>& person,
                                const std::vector<CopyTarget>& targets)
{
    ContactCopyOutcome outcome;
    outcome.stored = RunDatabaseOperation(
        QStringLiteral("PL387"), QStringLiteral("Update Failed"), QStringLiteral("Could not create contacts."),
        [&](DbSession& s) {
            outcome.copied.clear();
            outcome.skipped.clear();
            outcome.personGone = false;
            // Under the write lock, so that no company is deleted between its check and its rows.
            dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
            outcome.sourceGone = !IsSeenCompany(db, source);
            if (outcome.sourceGone)
                return;
            const std::vector<SourcePerson> people = readSources(db, source.code, person ? &*person : nullptr);
            if (people.empty()) {
                outcome.personGone = person.has_value();
                return;
            }
            QStringList names;
            for (const SourcePerson& one : people)
                names << vb::Trim(one.name);
            for (const CopyTarget& target : targets) {
                if (!IsSeenCompany(db, target.company)) {
                    outcome.skipped << target.name;
                    continue;
                }
                if (replacePeople(db, target.company.code, people) != static_cast<long>(people.size()))
                    throw vb::RuntimeError(QStringLiteral("DAO.Database"), dao::jet::ReservedError,
                                           QStringLiteral("Reserved error (not every contact was copied); there is no "
                                                          "message for this error."));
                outcome.copied.push_back({&target, StoredCompanyName(db, target.company), names});
            }
        });
    return outcome;
}
