// Jet's SQL dialect: each case runs and its result is checked.
#include "dao_test.h"

#include <QDate>

using namespace testing_dao;

namespace {

// Checks Jet's SQL dialect in two ways. The tests on this class run statements against a small
// Scores table and compare the rows that come back, covering expressions, dates, functions,
// deletes and TOP. The DaoTranslateJetSql tests at the end need no database: they call
// translateJetSql directly and compare the SQL text it produces or the error it raises. SetUp
// refills the table for each test, so a test may delete rows freely.
class DaoJetSqlTest : public DaoTest {
protected:
    void SetUp() override
    {
        db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("Scores"));
        t.createField(QStringLiteral("Name"), dao::dbText, 20).allowZeroLength = true;
        t.createField(QStringLiteral("Score"), dao::dbLong);
        t.createField(QStringLiteral("Active"), dao::dbBoolean);
        t.createField(QStringLiteral("Seen"), dao::dbDate);
        // The name holds a blank and a #, which also opens a date literal, so queries must bracket
        // it and the brackets must win.
        t.createField(QStringLiteral("PAGER #"), dao::dbText, 10).allowZeroLength = true;
        db.appendTableDef(t);
        const QString insert = QStringLiteral("INSERT INTO Scores VALUES (?, ?, ?, ?, ?)");
        const QDateTime seen(QDate(2006, 12, 31), QTime(0, 0));
        // The rows are chosen for their edges: Bravo and charlie tie at 9, the pager is Null in
        // one and empty in the other, and delta has no date. INSERT without a column list relies
        // on the order of the fields above.
        db.execute(insert, {"alpha", 10, true, seen, "555"});
        db.execute(insert, {"Bravo", 9, false, seen.addDays(1), vb::Variant::null()});
        db.execute(insert, {"charlie", 9, true, seen.addDays(-1), ""});
        db.execute(insert, {"delta", 8, false, vb::Variant::null(), "777"});
    }
    dao::Database db;
};

struct ValueCase {
    const char* jet;
    const char* expected;  // the first column of the first row as text; "<Null>" for Null
};

TEST_F(DaoJetSqlTest, ExpressionsGiveJetResults)
{
    const int year = QDate::currentDate().year();
    // Some results need working out. Plus binds tighter than &, so Score + 1 is joined as 11.
    // InStr finds C at 3 without regard to case, A at 4 when starting from 4, and gives 0 for z,
    // hence 340. True is -1. A time without a date falls on 30 December 1899, so Year(#10:30#) is
    // 1899. Year 2006 plus month 12 makes 2018. Null joined to text counts as empty, but Null &
    // Null stays Null; that is why two pagers equal '' after the join, the empty one and the Null
    // one.
    const ValueCase cases[] = {
        // & is Null-safe, and numbers join as text
        {"SELECT 'a' & Null & 'b'", "ab"},
        {"SELECT Null & Null", "<Null>"},
        {"SELECT 1 & 2 & 1.5", "121.5"},
        {"SELECT Name & ' (' & Score + 1 & ')' FROM Scores WHERE Score = 10", "alpha (11)"},
        {"SELECT [PAGER #] & '/' & Name FROM Scores WHERE Score = 10", "555/alpha"},
        {"SELECT count(*) FROM Scores WHERE [PAGER #] & '' = ''", "2"},
        // literals and names
        {"SELECT \"it's \"\"quoted\"\"\"", "it's \"quoted\""},
        {"SELECT '[x] & #1/1/2000# True * ? \"y\"'", "[x] & #1/1/2000# True * ? \"y\""},
        {"SELECT [Name]FROM Scores WHERE [Score]=8", "delta"},
        {"SELECT True, False", "-1"},
        {"SELECT count(*) FROM Scores WHERE Active = True", "2"},
        {"SELECT count(*) FROM Scores WHERE Active <> False", "2"},
        {"SELECT count(*) FROM Scores WHERE Name <> 'ALPHA'", "3"},
        // dates
        {"SELECT Name FROM Scores WHERE Seen = #12/31/2006#", "alpha"},
        {"SELECT Name FROM Scores WHERE Seen > #2006-12-31#", "Bravo"},
        {"SELECT count(*) FROM Scores WHERE Seen BETWEEN #30-Dec-2006# AND #Dec 31, 2006#", "2"},
        {"SELECT Month(#12/31/2006 10:30:00 PM#) & '-' & Day(#12/31/06#) & '-' & Year(#10:30#)", "12-31-1899"},
        {"SELECT Format(#12/31/2006 10:30:00 PM#, 'mm/dd/yyyy hh:nn')", "12/31/2006 22:30"},
        {"SELECT Year('12/31/2006') + Month(Seen) FROM Scores WHERE Name = 'alpha'", "2018"},
        {"SELECT Year(Now()) = Year(Date()) AND Date() <= Now() AND Now() < Date() + 1", "-1"},
        // functions
        {"SELECT UCase(Name) FROM Scores WHERE Score = 10", "ALPHA"},
        {"SELECT LCase('ABC')", "abc"},
        {"SELECT '[' & Trim('  a b  ') & '|' & LTrim('  a ') & '|' & RTrim(' a  ') & ']'", "[a b|a | a]"},
        {"SELECT Left('abcdef', 2) & Right('abcdef', 2) & Mid('abcdef', 2, 3) & Mid('abcdef', 5)", "abefbcdef"},
        {"SELECT Len('abc') + Len('')", "3"},
        {"SELECT InStr('abcABC', 'C') & InStr(4, 'abcabc', 'A') & InStr('abc', 'z')", "340"},
        {"SELECT IIf(Score > 9, 'high', 'low') FROM Scores WHERE Name = 'Bravo'", "low"},
        {"SELECT Nz(Null, 'none') & Nz(Null) & Nz('x', 'y')", "nonex"},
        {"SELECT Val('12.5pt') * 2", "25"},
        {"SELECT CStr(12.5) & CStr(3)", "12.53"},
        {"SELECT Format(1234.5, '0,000.00')", "1,234.50"},
        {"SELECT Name FROM Scores WHERE UCase(Name) = 'bravo'", "Bravo"},
        {"SELECT Name FROM Scores WHERE Left(Name, 1) IN ('C')", "charlie"},
        // LIKE wildcards
        {"SELECT count(*) FROM Scores WHERE Name LIKE '*a'", "2"},
        {"SELECT Name FROM Scores WHERE Name LIKE 'B?AVO'", "Bravo"},
        {"SELECT count(*) FROM Scores WHERE [PAGER #] LIKE '###'", "2"},
        {"SELECT count(*) FROM Scores WHERE Name LIKE \"[a-c]*\"", "3"},
        // subqueries keep their own rewrites
        {"SELECT (SELECT UCase(Name) FROM Scores WHERE Score = 8) & '!'", "DELTA!"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.jet);
        const QStringList got = column(db, QString::fromUtf8(c.jet));
        // Stops the test before first() is called on an empty list, which Qt does not allow.
        ASSERT_FALSE(got.isEmpty());
        // On a mismatch the translated SQL is printed, which shows whether the translation or the
        // execution went astray.
        EXPECT_EQ(got.first(), QString::fromUtf8(c.expected)) << dao::translateJetSql(QString::fromUtf8(c.jet)).toStdString();
    }
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Year(Now())")).toLong(), year);
}

TEST_F(DaoJetSqlTest, DeleteStarAndParameters)
{
    EXPECT_EQ(db.execute(QStringLiteral("DELETE * from Scores where Name = ?"), {"ALPHA"}), 1);
    // The table name before the star and the closing semicolon are accepted as well. Score 9
    // removes Bravo and charlie, and with alpha gone delta is the one row left for the statements
    // below.
    EXPECT_EQ(db.execute(QStringLiteral("Delete Scores.* From Scores Where Score = ?;"), {9}), 2);
    // Parameters are bound from left to right: x, then Null, which joins as nothing, then the
    // name.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT ? & ? & Name FROM Scores"), {"x", vb::Variant::null()}).toText(),
              QStringLiteral("xdelta"));
    EXPECT_EQ(db.execute(QStringLiteral("DELETE * FROM Scores")), 1);
}

// names lists the expected rows sorted without regard to case, not in the order of the query.
struct TopCase {
    const char* jet;
    dao::Params params;
    QStringList names;
};

// The scores are 10, 9, 9 and 8. TOP 2 by Score DESC cuts inside the tie at 9, so three rows
// return; adding Name DESC settles the tie and leaves alpha and charlie. Half of four rows is two,
// which the tie again makes three. Without ORDER BY nothing can tie, so exactly two come. Sorting
// by UCase(Left(Name, 0)) gives every row the same empty key, and TOP 1 returns the whole table.
TEST_F(DaoJetSqlTest, TopIncludesTiesOnTheOrderBy)
{
    // Which rows come back; their order among ties is free, so the names are compared sorted.
    const TopCase cases[] = {
        {"SELECT TOP 2 Name FROM Scores ORDER BY Score DESC", {}, {"alpha", "Bravo", "charlie"}},
        {"SELECT TOP 1 Name FROM Scores ORDER BY Score DESC", {}, {"alpha"}},
        {"SELECT TOP 3 Name FROM Scores ORDER BY Score DESC", {}, {"alpha", "Bravo", "charlie"}},
        {"SELECT TOP 10 Name FROM Scores ORDER BY Score", {}, {"alpha", "Bravo", "charlie", "delta"}},
        {"SELECT TOP 2 Name FROM Scores ORDER BY Score DESC, Name DESC", {}, {"alpha", "charlie"}},
        {"SELECT TOP 2 Name, Score AS Points FROM Scores ORDER BY Points DESC, 1", {}, {"alpha", "Bravo"}},
        {"SELECT TOP 1 Name FROM Scores WHERE Score < ? ORDER BY Score DESC, Name", {10}, {"Bravo"}},
        {"SELECT TOP 1 Name FROM Scores WHERE Score < ? ORDER BY Score DESC", {10}, {"Bravo", "charlie"}},
        {"SELECT TOP 50 PERCENT Name FROM Scores ORDER BY Score DESC", {}, {"alpha", "Bravo", "charlie"}},
        {"SELECT TOP 2 Name FROM Scores", {}, {"alpha", "Bravo"}},
        {"SELECT DISTINCT TOP 1 Active FROM Scores ORDER BY Active", {}, {"True"}},
        {"SELECT Name FROM Scores WHERE Name IN (SELECT TOP 1 Name FROM Scores ORDER BY Score)", {}, {"delta"}},
        {"SELECT TOP 2 Name FROM Scores ORDER BY Seen DESC", {}, {"alpha", "Bravo"}},
        {"SELECT TOP 1 Name FROM Scores ORDER BY UCase(Left(Name, 0))", {}, {"alpha", "Bravo", "charlie", "delta"}},
    };
    for (const TopCase& c : cases) {
        SCOPED_TRACE(c.jet);
        QStringList names;
        for (auto rs = db.openRecordset(QString::fromUtf8(c.jet), c.params); !rs.eof(); rs.moveNext())
            names << rs.field(0).toText();
        // Puts the names in the form of the expected lists; a case-sensitive sort would place
        // Bravo before alpha.
        names.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names, c.names);
    }
    // With Name settling the ties the order is fixed, so here the sequence itself is compared.
    EXPECT_EQ(column(db, QStringLiteral("SELECT TOP 3 Name FROM Scores ORDER BY Score, Name")),
              (QStringList{"delta", "Bravo", "charlie"}));
}

TEST_F(DaoJetSqlTest, TopWithGroupingAsTheCategoryStatisticsUseIt)
{
    dao::TableDef categories = db.createTableDef(QStringLiteral("Categories"));
    categories.createField(QStringLiteral("Category"), dao::dbText, 35);
    db.appendTableDef(categories);
    dao::TableDef listing = db.createTableDef(QStringLiteral("Listing"));
    listing.createField(QStringLiteral("Category"), dao::dbText, 35);
    db.appendTableDef(listing);
    for (const char* c : {"GENERAL", "INACTIVE", "ELECTRICAL", "EMPTY"})
        db.execute(QStringLiteral("INSERT INTO Categories VALUES (?)"), {c});
    // The mixed case is deliberate: the join and the grouping must take general and GENERAL as one
    // category. Three categories end up with two companies each and EMPTY with none.
    for (const char* c : {"general", "GENERAL", "ELECTRICAL", "INACTIVE", "electrical", "INACTIVE"})
        db.execute(QStringLiteral("INSERT INTO Listing VALUES (?)"), {c});

    // The LEFT JOIN keeps EMPTY with a Null on the listing side. count(l.category) skips Nulls and
    // gives 0, where count(*) would give 1.
    auto rs = db.openRecordset(QStringLiteral(
        "SELECT TOP 20 c.category as CT, count(l.category) as CNT FROM categories c LEFT JOIN listing AS l on "
        "c.category = l.category GROUP by c.category order by count(l.category) DESC ;"));
    QStringList rows;
    // The second lookup spells the alias in lower case, unlike the query.
    for (; !rs.eof(); rs.moveNext())
        rows << rs[QStringLiteral("CT")].toText() + QLatin1Char('=') + rs[QStringLiteral("cnt")].toText();
    EXPECT_EQ(rows.size(), 4);
    // Only the place of EMPTY is certain; the other three tie and may come in any order.
    EXPECT_EQ(rows.last(), QStringLiteral("EMPTY=0"));
    EXPECT_TRUE(rows.contains(QStringLiteral("GENERAL=2")));

    auto top1 = db.openRecordset(QStringLiteral(
        "SELECT TOP 1 c.category as CT, count(l.category) as CNT FROM categories c LEFT JOIN listing AS l on "
        "c.category = l.category GROUP by c.category order by count(l.category) DESC ;"));
    // The cut after one row falls within a tie on an aggregate, so the rows with the same count
    // come along.
    EXPECT_EQ(top1.recordCount(), 3) << "three categories tie with two companies each";
}

TEST(DaoTranslateJetSql, LeavesLiteralsAndNamesAlone)
{
    struct Case {
        const char* jet;
        const char* sql;
    };
    // The output is compared character by character. Bracketed names turn into backtick names,
    // with a backtick inside doubled. A column without a name gets Expr and 1000 plus its position
    // from zero, so b + 1 in second place is Expr1001. Each ? is numbered in reading order. In
    // 1--1 the parentheses matter: without them the two minus signs would begin an SQL comment.
    const Case cases[] = {
        {"DELETE * FROM [My Table] WHERE [a-b]=1;", "DELETE FROM `My Table` WHERE (`a-b` = 1)"},
        {"SELECT [PAGER #]FROM LISTING", "SELECT `PAGER #` AS \"PAGER #\" FROM `LISTING`"},
        {"SELECT 'O''Brien & Co *?#' FROM t", "SELECT 'O''Brien & Co *?#' COLLATE JETTEXT AS \"Expr1000\" FROM `t`"},
        {"SELECT [x\"y] FROM t", "SELECT `x\"y` AS \"x\"\"y\" FROM `t`"},
        {"SELECT [x`y] FROM t", "SELECT `x``y` AS \"x`y\" FROM `t`"},
        {"SELECT t.a, b + 1 FROM t WHERE b = ? AND c = ?",
         "SELECT `t`.`a` AS \"a\", jet_add(`b`, 1) AS \"Expr1001\" FROM `t` WHERE ((`b` = ?1) AND (`c` = ?2))"},
        {"CREATE INDEX [ix one] ON Listing (Vendor_Number)", "CREATE INDEX \"ix one\" ON Listing (Vendor_Number)"},
        {"SELECT 1--1", "SELECT (1 - (-1)) AS \"Expr1000\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(dao::translateJetSql(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sql));
    }
}

TEST(DaoTranslateJetSql, MalformedJetSqlRaisesSyntaxErrors)
{
    // Each text breaks off or misuses one construct: a bracket, a quote, a date with no such month
    // or day, an operator without its right side, and TOP without a number. The error must come
    // from the translation itself, as no database is open here.
    for (const char* jet : {"SELECT [unclosed FROM t", "SELECT 'open FROM t", "SELECT #13/45/2006#", "SELECT a & FROM t",
                            "SELECT TOP x a FROM t"}) {
        SCOPED_TRACE(jet);
        const Raised r = raisedBy([&] { dao::translateJetSql(QString::fromUtf8(jet)); });
        EXPECT_EQ(r.number, 3075);
        // The source is the same as for errors raised by execute, so callers see one origin for
        // both.
        EXPECT_EQ(r.source, QStringLiteral("DAO.Database"));
    }
}

}  // namespace
