// Text compared, sorted and matched as Jet does: letter case never counts, also for Windows-1252 letters.
#include "dao_test.h"

using namespace testing_dao;

namespace {

// Checks that text is compared, sorted, grouped and matched by Jet's rules, through SQL run on a
// one-field table. SetUp builds the empty table Names for every test, and insert fills it. The
// tests that walk through a list of cases empty the table before each one, so that a count or a
// sorted list reflects that case alone.
class DaoTextTest : public DaoTest {
protected:
    void SetUp() override
    {
        db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("Names"));
        t.createField(QStringLiteral("Name"), dao::dbText, 50).allowZeroLength = true;
        db.appendTableDef(t);
    }
    // The names travel as parameters, so apostrophes, backticks and wildcards in them reach the
    // table unchanged.
    void insert(const QStringList& names)
    {
        for (const QString& n : names)
            db.execute(QStringLiteral("INSERT INTO Names (Name) VALUES (?)"), {n});
    }
    dao::Database db;
};

struct Pair {
    QString a;
    QString b;
    bool equal;
};

TEST_F(DaoTextTest, EqualityFoldsWindows1252Letters)
{
    // The unequal pairs mark where folding stops: accents count, ß is not SS, a trailing blank
    // counts, and µ does not match the Greek capital that Unicode gives as its upper case. The ť
    // stays small on both sides of its pair because it is not a Windows-1252 letter.
    const Pair pairs[] = {
        {"abc", "ABC", true},   {"é", "É", true},       {"ñandú", "ÑANDÚ", true}, {"šťastný", "ŠťASTNÝ", true},
        {"œuvre", "ŒUVRE", true}, {"ÿ", "Ÿ", true},    {"žena", "ŽENA", true},   {"àøþ", "ÀØÞ", true},
        {"e", "é", false},      {"ß", "SS", false},     {"a", "a ", false},       {"µ", "Μ", false},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE((p.a + QLatin1String(" / ") + p.b).toStdString());
        db.execute(QStringLiteral("DELETE * FROM Names"));
        insert({p.a});
        // A column, literal text, a parameter and a function's result all compare alike.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Names WHERE Name = ?"), {p.b}).toLong(), p.equal ? 1 : 0);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Names WHERE ? = Name"), {p.b}).toLong(), p.equal ? 1 : 0);
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Names WHERE Trim(Name) = ?"), {p.b}).toLong(), p.equal ? 1 : 0);
        // No column takes part here, so the case-blind comparison cannot be inherited from a
        // field.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT IIf(Trim(?) = ?, 1, 0)"), {p.a, p.b}).toLong(), p.equal ? 1 : 0);
    }
}

TEST_F(DaoTextTest, SortingIgnoresCaseAndPutsAccentedLettersWithTheirBase)
{
    insert({"zebra", QStringLiteral("Éclair"), "eagle", "Apple", QStringLiteral("Ÿves"), "apricot", "ECLAIR", "bolt"});
    // ECLAIR and Éclair share their base letters, so the accent decides only between those two,
    // while eagle precedes both because a comes before c.
    const QStringList expected = {"Apple", "apricot", "bolt", "eagle", "ECLAIR", QStringLiteral("Éclair"),
                                  QStringLiteral("Ÿves"), "zebra"};
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Names ORDER BY Name")), expected);
    // Sorting by an expression must give the same order as sorting by the field itself.
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Names ORDER BY Trim(Name), Name")), expected);
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Names ORDER BY Name & '' DESC, Name DESC")).first(),
              QStringLiteral("zebra"));
    // By character codes ECLAIR would be the smallest here; min has to use the same order as ORDER
    // BY.
    EXPECT_EQ(column(db, QStringLiteral("SELECT min(Name) FROM Names WHERE Name > 'E'")), QStringList{"eagle"});
}

// Jet's General sort order is Windows' word sort: symbols and blanks, then digits, then letters; a
// hyphen or apostrophe counts only between texts equal but for it, the text without it first. The
// backtick that a typed apostrophe becomes is a symbol like any other.
TEST_F(DaoTextTest, SortingIsWindowsWordSort)
{
    // Each list is written in its expected order. In the last one ß counts as ss, so ßa falls
    // between sam and STU, and œ counts as oe, so œuf follows Ødin.
    struct OrderCase {
        const char* name;
        QStringList sorted;
    } cases[] = {
        {"symbols, digits, letters",
         {" ALL CATEGORIES", "#1 TOOLS", "(NEW) ACME", "_UNDERSCORE", "~TILDE", "+PLUS", "1ST CHOICE", "2ND SOURCE", "ACME"}},
        {"backtick is a symbol, apostrophe is passed over",
         {"O`REILLY PARTS", "OAK HARDWARE", "OBRIEN SUPPLY", "ORCHARD", "OREILLY PARTS", "O'REILLY PARTS", "OTIS"}},
        {"hyphen is passed over", {"COB", "coop", "CO-OP", "COOPER", "CO-OPERATIVE", "COOPERS", "COP"}},
        {"letters Windows spells out",
         {"Nu", "ñu", "Ødin", "œuf", "Šal", "sam", "ßa", "STU", "ÿes", "Zed"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute(QStringLiteral("DELETE * FROM Names"));
        // Inserting back to front keeps a result that is merely in insertion order from passing.
        QStringList reversed(c.sorted.rbegin(), c.sorted.rend());
        insert(reversed);
        EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Names ORDER BY Name")), c.sorted);
        // The descending list is an exact mirror only because no two texts in a case compare
        // equal.
        EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM Names ORDER BY Name DESC")), reversed);
        // Texts that differ only by a word mark are still two texts.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT Name FROM Names)")).toLong(),
                  c.sorted.size());
    }
}

TEST_F(DaoTextTest, DistinctAndGroupingFoldCase)
{
    insert({"Smith", "SMITH", "smith", QStringLiteral("Ñu"), QStringLiteral("ñU")});
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT Name FROM Names)")).toLong(), 2);
    // The three spellings of Smith form one group and the two of Ñu another, giving counts of 3
    // and 2.
    EXPECT_EQ(column(db, QStringLiteral("SELECT count(*) FROM Names GROUP BY Name ORDER BY count(*)")),
              (QStringList{"2", "3"}));
}

struct LikeCase {
    QString text;
    QString pattern;
    bool matches;
};

TEST_F(DaoTextTest, LikeUsesJetWildcardsWithoutRegardToCase)
{
    // The characters % and _ are SQL's own wildcards but plain text in Jet, so 100% must not match
    // 1000. A bracket that is never closed stands for itself, and [*] matches a real asterisk.
    // Case folds but accents count: é* finds École, e* does not find ÉCOLE.
    const LikeCase cases[] = {
        {"ACME SUPPLY", "acme*", true},     {"ACME", "*ME", true},          {"ACME", "A?ME", true},
        {"ACME", "A?E", false},             {QStringLiteral("École"), QStringLiteral("é*"), true},
        {QStringLiteral("ÉCOLE"), "e*", false},  {QStringLiteral("ñandú"), QStringLiteral("Ñ?ND[Úu]"), true},
        {"A1B", "A#B", true},               {"AXB", "A#B", false},          {"b52", "[a-c]##", true},
        {"d52", "[a-c]##", false},          {"d52", "[!a-c]*", true},       {"a*c", "a[*]c", true},
        {"abc", "a[*]c", false},            {"100%", "100%", true},         {"1000", "100%", false},
        {"a_c", "a_c", true},               {"abc", "a_c", false},          {"", "*", true},
        {"abc", "", false},                 {"x[y", "x[y", true},
    };
    for (const LikeCase& c : cases) {
        SCOPED_TRACE((c.text + QLatin1String(" LIKE ") + c.pattern).toStdString());
        db.execute(QStringLiteral("DELETE * FROM Names"));
        insert({c.text});
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Names WHERE Name LIKE ?"), {c.pattern}).toLong(),
                  c.matches ? 1 : 0);
        // With no Null in the table, NOT LIKE must give the exact opposite for the single row.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Names WHERE Name NOT LIKE ?"), {c.pattern}).toLong(),
                  c.matches ? 0 : 1);
    }
}

TEST_F(DaoTextTest, UCaseAndLCaseFoldWindows1252Letters)
{
    // The two calls are each other's reverse over the same letters, ÿ and Ÿ included.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT UCase(?)"), {QStringLiteral("àéîõüñçÿœšž abc")}).toText(),
              QStringLiteral("ÀÉÎÕÜÑÇŸŒŠŽ ABC"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT LCase(?)"), {QStringLiteral("ÀÉÎÕÜÑÇŸŒŠŽ ABC")}).toText(),
              QStringLiteral("àéîõüñçÿœšž abc"));
    // Null passes through the function instead of becoming an empty text.
    EXPECT_TRUE(scalar(db, QStringLiteral("SELECT UCase(Null)")).isNull());
}

}  // namespace
