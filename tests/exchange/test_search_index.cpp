// The search by the file's index against the search that reads every row, on the same random rows:
// the same companies in the same order, whatever the text, the check boxes and the writes before.
#include "exchange_fixture.h"

#include "common/site_secrets.h"
#include "exchange/exchange_runs.h"
#include "exchange/frmSearch.h"

#include <QApplication>
#include <QRandomGenerator>
#include <gmock/gmock.h>

namespace {

// Letters whose upper case is tricky (Windows-1252 in both cases or in one, ı and ſ that UCase makes
// I and S, Greek and Cyrillic), the wildcards of LIKE, quotes, backticks for stored apostrophes.
const QString kAlphabet = QStringLiteral("aeisoxAEISOX019 ") + QString::fromUtf8("àéîõüçñÿßµƒšžœÀÉÎÕÜÇÑŸŠŽŒıſαΑаА") +
                          QStringLiteral("*?#[]%_`'\"-.@!");
const QString kBeyondThePlane = QString::fromUtf8("\xF0\x9D\x92\x9C");  // a letter of two UTF-16 units

class SearchIndexTest : public ExchangeTest {
protected:
    QRandomGenerator random{20261217};

    int below(int n) { return static_cast<int>(random.bounded(n)); }

    QString randomText(int maxLength)
    {
        QString s;
        const int n = below(maxLength + 1);
        for (int i = 0; i < n; ++i)
            s += below(50) == 0 ? kBeyondThePlane : QString(kAlphabet[below(static_cast<int>(kAlphabet.size()))]);
        return s;
    }

    // Null, empty or text.
    vb::Variant randomValue(int maxLength)
    {
        const int pick = below(12);
        if (pick == 0)
            return vb::Variant::null();
        if (pick == 1)
            return vb::Variant(QString());
        return vb::Variant(randomText(maxLength));
    }

    // The same text with the case of some letters turned, and i or s now and then as ı or ſ.
    QString scrambled(const QString& text)
    {
        QString out;
        for (const QChar c : text) {
            const int pick = below(6);
            if (pick == 0)
                out += c.toLower();
            else if (pick == 1)
                out += c.toUpper();
            else if (pick == 2 && c.toUpper() == QLatin1Char('I'))
                out += QChar(0x131);
            else if (pick == 2 && c.toUpper() == QLatin1Char('S'))
                out += QChar(0x17F);
            else
                out += c;
        }
        return out;
    }

    QStringList codes;
    std::vector<QString> stored;  // every text written, for queries that hit

    QString newCode()
    {
        QString code;
        do
            code = QStringLiteral("C") + randomText(5).left(10);
        while (codes.contains(code));
        codes << code;
        return code;
    }

    vb::Variant remember(vb::Variant v)
    {
        if (!v.isNull() && !v.toText().isEmpty())
            stored.push_back(v.toText());
        return v;
    }

    void insertCompany(dao::Database& db, const QString& code)
    {
        static const QStringList categories{QStringLiteral("GENERAL"), QStringLiteral("INACTIVE"), QStringLiteral("inactive"),
                                            QStringLiteral("Inactive"), QString(), QStringLiteral("VENDORS")};
        dao::Params values{vb::Variant(code), remember(randomValue(20))};
        for (int f = 0; f < 15; ++f)
            values << remember(randomValue(f == 13 ? 40 : 9));
        const QString category = categories[below(static_cast<int>(categories.size()))];
        values << (category.isNull() ? vb::Variant::null() : vb::Variant(category)) << remember(randomValue(12));
        db.execute(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name, Address1, Address2, City, State, "
                                  "ZipCode, Country, WebSite, EMail, Telephone, Fax, Cell, AltPhone, Pager, Notes, "
                                  "Logo_Path, Category, xField1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?)"),
                   values);
    }

    void insertPerson(dao::Database& db)
    {
        // Mostly a company's code, its case turned; now and then one no company has, or none.
        vb::Variant code = vb::Variant(scrambled(codes[below(static_cast<int>(codes.size()))]));
        if (below(10) == 0)
            code = randomValue(4);
        dao::Params values{code};
        for (int f = 0; f < 8; ++f)
            values << remember(randomValue(f == 7 ? 40 : 14));
        values << remember(randomValue(10));
        db.execute(QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], Notes, "
                                  "xField1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values);
    }

    dao::Database openContacts() { return dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString()); }

    void fill(int companies, int peoplePerCompany)
    {
        dao::Database db = openContacts();
        db.beginTrans();
        for (int i = 0; i < companies; ++i)
            insertCompany(db, newCode());
        for (int i = 0; i < companies * peoplePerCompany; ++i)
            insertPerson(db);
        db.commitTrans();
    }

    // Texts that hit (pieces of what was written, their case turned) and texts that mostly miss.
    QStringList queries(int count)
    {
        QStringList out{QStringLiteral("***"), QStringLiteral("[a]"), QStringLiteral("%_%"), QStringLiteral("'s "),
                        QStringLiteral("`S"), QStringLiteral("iss"), QString::fromUtf8("ıSS"), QString::fromUtf8("ſſı"),
                        QStringLiteral("\"\""), QStringLiteral("\"x\""), QStringLiteral(" - {Country} : x"),
                        QStringLiteral("usa"), QString::fromUtf8("µÿœ"), QString::fromUtf8("ŸŒ"), kBeyondThePlane + "a",
                        QStringLiteral("a"), QStringLiteral("ab"), QString()};
        while (out.size() < count) {
            if (below(4) == 0) {
                out << randomText(5);
            } else {
                const QString& s = stored[static_cast<size_t>(below(static_cast<int>(stored.size())))];
                const int from = below(static_cast<int>(s.size()));
                out << scrambled(s.mid(from, 1 + below(6)));
            }
        }
        return out;
    }

    struct Outcome {
        bool done = false;
        QStringList found;
        bool operator==(const Outcome&) const = default;
    };
    static Outcome search(const SearchRun& run, bool byIndex)
    {
        SetSearchIndexUse(byIndex);
        Outcome out;
        out.done = RunSearch(run, out.found, {});
        SetSearchIndexUse(true);
        return out;
    }

    // Every text with each setting of the two check boxes: the index gives what reading every row gives.
    void expectTheSameAsTheScan(const QStringList& texts, int* found = nullptr)
    {
        for (const QString& text : texts)
            for (int flags = 0; flags < 4; ++flags) {
                const SearchRun run{text, (flags & 1) != 0, (flags & 2) != 0};
                const Outcome scanned = search(run, false);
                const Outcome indexed = search(run, true);
                SetSearchRowsPerPart(7);  // the rows the index gives checked in many parts
                const Outcome parted = search(run, true);
                SetSearchRowsPerPart(10000);
                ASSERT_TRUE(scanned.done);
                EXPECT_EQ(indexed.done, scanned.done);
                EXPECT_EQ(indexed.found, scanned.found) << "text '" << text.toStdString() << "' flags " << flags;
                EXPECT_EQ(parted.found, scanned.found) << "text '" << text.toStdString() << "' flags " << flags;
                if (found)
                    *found += static_cast<int>(scanned.found.size());
            }
    }
};

TEST_F(SearchIndexTest, GivesTheScansCompaniesInItsOrderThroughWritesAndCompaction)
{
    fill(150, 3);
    addCompany({.code = "NDL", .name = "THE NEEDLE WORKS"});
    startBrowsing();
    int found = 0;
    expectTheSameAsTheScan(queries(70), &found);
    EXPECT_GT(found, 500);  // the texts hit, not only miss

    // Edits, renamed codes, deletions of single rows and of a whole category, new rows.
    {
        dao::Database db = openContacts();
        for (int i = 0; i < 40; ++i) {
            const QString code = codes[below(static_cast<int>(codes.size()))];
            db.execute(QStringLiteral("UPDATE Listing SET City = ?, Notes = ?, Category = ? WHERE Vendor_Number = ?"),
                       {remember(randomValue(16)), remember(randomValue(40)), vb::Variant(QStringLiteral("GENERAL")), code});
        }
        for (int i = 0; i < 10; ++i) {
            const QString from = codes[below(static_cast<int>(codes.size()))];
            const QString to = newCode();
            db.execute(QStringLiteral("UPDATE Listing SET Vendor_Number = ? WHERE Vendor_Number = ?"), {to, from});
            db.execute(QStringLiteral("UPDATE Dozudi_g SET VNum = ? WHERE VNum = ?"), {to, from});
        }
        db.execute(QStringLiteral("UPDATE Dozudi_g SET Title = ? WHERE ConNum < 40"), {remember(vb::Variant(QStringLiteral("ÀÉÎ 'SS' ı")))});
        for (int i = 0; i < 15; ++i) {
            const QString code = codes.takeAt(below(static_cast<int>(codes.size())));
            db.execute(QStringLiteral("DELETE * FROM Listing WHERE Vendor_Number = ?"), {code});
            db.execute(QStringLiteral("DELETE * FROM Dozudi_g WHERE VNum = ?"), {code});
        }
        db.execute(QStringLiteral("DELETE * FROM Listing WHERE Category = 'VENDORS'"));
        db.beginTrans();
        for (int i = 0; i < 20; ++i)
            insertCompany(db, newCode());
        for (int i = 0; i < 30; ++i)
            insertPerson(db);
        db.commitTrans();
        db.beginTrans();
        insertCompany(db, QStringLiteral("ROLLED BACK"));
        db.rollback();
    }
    expectTheSameAsTheScan(queries(50));

    // Compaction writes a new file; the index must still name the same rows.
    {
        dao::SoleUse original(site.contactFile());
        dao::SoleUse copy(site.contactFile() + QStringLiteral(".compact"));
        dao::Engine::compactDatabase(original, copy, site_secrets::connectString());
        original.replaceWith(copy);
    }
    expectTheSameAsTheScan(queries(40));

    // The comparisons above read the index: emptied, it finds nothing the scan finds.
    openContacts().executeNative(QStringLiteral("INSERT INTO Listing_search(Listing_search) VALUES ('delete-all')"));
    const SearchRun needle{QStringLiteral("needle"), true, false};
    EXPECT_EQ(search(needle, false).found, QStringList{"THE NEEDLE WORKS"});
    EXPECT_TRUE(search(needle, true).found.isEmpty());
}

}  // namespace
