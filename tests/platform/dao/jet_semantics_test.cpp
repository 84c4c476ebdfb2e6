// Jet 4's answers to SQL an administrator or the system writes: each case states what Jet gives or the error it raises.
#include "dao_test.h"

#include <QDate>

using namespace testing_dao;

namespace {

// SetUp builds three tables: Scores with four known rows, Typed with one column for each field
// type under test, and Teams for the joins. The expected values throughout are worked out from
// these rows, so changing a score, a date or the insertion order breaks cases far from here.
class DaoJetSemanticsTest : public DaoTest {
protected:
    void SetUp() override
    {
        db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("Scores"));
        // Name holds mixed-case words on purpose: comparing by character code would sort Bravo
        // before alpha, while the Min, Max and ORDER BY cases expect alpha first.
        t.createField(QStringLiteral("Name"), dao::dbText, 20).allowZeroLength = true;
        t.createField(QStringLiteral("Score"), dao::dbLong);
        t.createField(QStringLiteral("Active"), dao::dbBoolean);
        t.createField(QStringLiteral("Seen"), dao::dbDate);
        db.appendTableDef(t);
        const QString insert = QStringLiteral("INSERT INTO Scores VALUES (?, ?, ?, ?)");
        // The dates straddle a year end: alpha is 12/31/2006, Bravo 1/1/2007, charlie 12/30/2006
        // and delta Null. That gives Max(Seen) = 1/1/2007, Min(Seen) = 12/30/2006 and Count(Seen)
        // = 3 out of 4 rows.
        const QDateTime seen(QDate(2006, 12, 31), QTime(0, 0));
        db.execute(insert, {"alpha", 10, true, seen});
        db.execute(insert, {"Bravo", 9, false, seen.addDays(1)});
        db.execute(insert, {"charlie", 9, true, seen.addDays(-1)});
        db.execute(insert, {"delta", 8, false, vb::Variant::null()});

        // Typed stays empty here; TypedFieldsConvertOrRefuseAsJetDoes writes one row at a time
        // into it. The column order matters for the INSERT without a column list.
        dao::TableDef typed = db.createTableDef(QStringLiteral("Typed"));
        typed.createField(QStringLiteral("Flag"), dao::dbBoolean);
        typed.createField(QStringLiteral("B"), dao::dbByte);
        typed.createField(QStringLiteral("I"), dao::dbInteger);
        typed.createField(QStringLiteral("L"), dao::dbLong);
        typed.createField(QStringLiteral("D"), dao::dbDate);
        typed.createField(QStringLiteral("T"), dao::dbText, 30).allowZeroLength = true;
        db.appendTableDef(typed);

        // alpha is in two teams and Bravo in one, while charlie and delta have none. A join with
        // Scores on Name therefore gives three rows from only two Scores records, which the
        // DISTINCTROW cases depend on.
        dao::TableDef teams = db.createTableDef(QStringLiteral("Teams"));
        teams.createField(QStringLiteral("Name"), dao::dbText, 20);
        teams.createField(QStringLiteral("Team"), dao::dbText, 20);
        db.appendTableDef(teams);
        for (const auto& [name, team] : std::vector<std::pair<const char*, const char*>>{
                 {"alpha", "RED"}, {"alpha", "BLUE"}, {"Bravo", "RED"}})
            db.execute(QStringLiteral("INSERT INTO Teams VALUES (?, ?)"), {name, team});
    }

    // The first field of the first row as text ("<Null>" for Null), or "error <n>" for the error it raises.
    QString answer(const QString& sql, const dao::Params& params = {})
    {
        // Opening and reading are both inside the try, so an error gives the same answer whether
        // it is raised when the query is prepared or when the first row is evaluated.
        try {
            auto rs = db.openRecordset(sql, params);
            if (rs.eof())
                return QStringLiteral("<no rows>");
            // Only the first field of the first row is looked at, so a case over several rows
            // needs a WHERE, an aggregate or an ORDER BY to make its answer definite.
            const vb::Variant v = rs.field(0);
            return v.isNull() ? QStringLiteral("<Null>") : v.toText();
        } catch (const vb::RuntimeError& e) {
            return QStringLiteral("error %1").arg(e.number());
        }
    }

    dao::Database db;
};

struct Case {
    const char* jet;
    const char* expected;  // the first field as text, "<Null>", or "error <Jet's or VB's number>"
};

// A free function cannot reach the fixture's protected answer(), so the caller passes it in as a
// callback made inside the test body.
void check(DaoJetSemanticsTest* test, const Case* cases, size_t count,
           const std::function<QString(const QString&)>& run)
{
    (void)test;
    for (size_t i = 0; i < count; ++i) {
        // The trace names the SQL of the failing row, as every row shares the one expectation
        // below. EXPECT rather than ASSERT lets the remaining cases run after a failure.
        SCOPED_TRACE(cases[i].jet);
        // The translated SQL is streamed only when the expectation fails, so translateJetSql is
        // not called a second time for cases that pass.
        EXPECT_EQ(run(QString::fromUtf8(cases[i].jet)), QString::fromUtf8(cases[i].expected))
            << dao::translateJetSql(QString::fromUtf8(cases[i].jet)).toStdString();
    }
}

// A macro because it needs the test's own this and the true array type: std::size gives the number
// of cases only while the argument is still an array.
#define CHECK_CASES(cases) check(this, cases, std::size(cases), [&](const QString& s) { return answer(s); })

TEST_F(DaoJetSemanticsTest, ArithmeticIsJets)
{
    const Case cases[] = {
        {"SELECT 7 / 2", "3.5"},
        {"SELECT 6 / 3", "2"},
        {"SELECT Score / 4 FROM Scores WHERE Name = 'alpha'", "2.5"},
        {"SELECT 7 \\ 2", "3"},
        {"SELECT -7 \\ 2", "-3"},
        {"SELECT 5.5 \\ 2", "3"},  // 5.5 rounds to 6 first
        {"SELECT 7 Mod 3", "1"},
        {"SELECT -7 Mod 3", "-1"},
        {"SELECT 7.5 Mod 2", "0"},  // 7.5 rounds to 8 first
        {"SELECT 2 ^ 10", "1024"},
        {"SELECT -2 ^ 2", "-4"},
        {"SELECT 2 ^ -1", "0.5"},
        {"SELECT 1 + 2 * 3", "7"},
        {"SELECT (1 + 2) * 3", "9"},
        {"SELECT 10 - 2 - 3", "5"},
        {"SELECT 2 * 3 ^ 2", "18"},
        {"SELECT 7 \\ 2 * 2", "1"},
        {"SELECT 7 Mod 4 \\ 2", "1"},
        {"SELECT 'a' & 1 + 2", "a3"},
        {"SELECT 'a' + 'b'", "ab"},
        {"SELECT Name + '!' FROM Scores WHERE Score = 8", "delta!"},
        {"SELECT 'a' + Null", "<Null>"},
        {"SELECT Null + 1", "<Null>"},
        {"SELECT '1' + 2", "3"},
        {"SELECT 'x' + 2", "error 3464"},
        {"SELECT 'x' * 2", "error 3464"},
        {"SELECT 1 / 0", "error 11"},
        {"SELECT 0 / 0", "error 6"},
        {"SELECT 5 \\ 0", "error 11"},
        {"SELECT 5 Mod 0", "error 11"},
        {"SELECT IIf(Score = 10, 0, 1 / (Score - 10)) FROM Scores WHERE Name = 'alpha'", "0"},
        {"SELECT 5 > 3", "-1"},
        {"SELECT NOT (5 > 3)", "0"},
        {"SELECT True AND False", "0"},
        {"SELECT 5 AND 3", "1"},
        {"SELECT NOT 0", "-1"},
        {"SELECT count(*) FROM Scores WHERE Active = (Score > 8)", "3"},
        {"SELECT count(*) FROM Scores WHERE NOT Active", "2"},
        {"SELECT count(*) FROM Scores WHERE Score BETWEEN 8 AND 9 AND Name LIKE '*a*'", "3"},
        {"SELECT count(*) FROM Scores WHERE Score NOT IN (8, 9)", "1"},
        {"SELECT count(*) FROM Scores WHERE Seen IS NOT NULL", "3"},
    };
    CHECK_CASES(cases);
}

// What Jet refuses before it reads a row, where answering would show a wrong row.
TEST_F(DaoJetSemanticsTest, QueriesJetRefusesAreRefused)
{
    // A selected expression must be an aggregate or be built from grouped expressions: UCase(Name)
    // & '!' is accepted under GROUP BY Name, Score + 1 is not. Grouping by t.Name does not cover
    // s.Name, although the join makes the two equal. A text column compared with a number or True
    // raises 3464 on either side of the operator, whereas comparing it with the text '5' simply
    // matches nothing. Len(Name) = 5 finds alpha, Bravo and delta.
    const Case cases[] = {
        {"SELECT Name, Score FROM Scores GROUP BY Name", "error 3122"},
        {"SELECT Name, Count(*) FROM Scores", "error 3122"},
        {"SELECT Name, Score + 1 AS Next FROM Scores GROUP BY Name", "error 3122"},
        {"SELECT s.Name, Max(s.Score) FROM Scores AS s, Teams AS t WHERE s.Name = t.Name GROUP BY t.Name", "error 3122"},
        {"SELECT Name, Max(Score) FROM Scores GROUP BY Name ORDER BY Name", "alpha"},
        {"SELECT UCase(Name) & '!', Sum(Score) FROM Scores GROUP BY Name ORDER BY Name", "ALPHA!"},
        {"SELECT Count(*), Sum(Score) FROM Scores", "4"},
        {"SELECT Score, Count(*) FROM Scores GROUP BY Score ORDER BY Score", "8"},
        {"SELECT Name FROM Scores WHERE Score = (SELECT Max(Score) FROM Scores)", "alpha"},
        {"SELECT count(*) FROM Scores WHERE Name = 5", "error 3464"},
        {"SELECT count(*) FROM Scores WHERE 5 <> Name", "error 3464"},
        {"SELECT count(*) FROM Scores WHERE Name > -1", "error 3464"},
        {"SELECT count(*) FROM Scores WHERE Name = True", "error 3464"},
        {"SELECT IIf(Name = 1, 'y', 'n') FROM Scores", "error 3464"},
        {"SELECT count(*) FROM Scores WHERE Name = '5'", "0"},
        {"SELECT count(*) FROM Scores WHERE Score = 9", "2"},
        {"SELECT count(*) FROM Scores WHERE Len(Name) = 5", "3"},
    };
    CHECK_CASES(cases);
    // The table checks error numbers only; callers also see the source and the text, and the text
    // has to name the very expression that is not grouped.
    const Raised grouped = raisedBy([&] { db.openRecordset(QStringLiteral("SELECT Name, Score FROM Scores GROUP BY Name")); });
    EXPECT_EQ(grouped.source, QStringLiteral("DAO.Database"));
    EXPECT_EQ(grouped.description, QStringLiteral("You tried to execute a query that does not include the specified "
                                                  "expression 'Score' as part of an aggregate function."));
    EXPECT_EQ(raisedBy([&] { db.openRecordset(QStringLiteral("SELECT Name FROM Scores WHERE Name = 5")); }).description,
              QStringLiteral("Data type mismatch in criteria expression."));
}

TEST_F(DaoJetSemanticsTest, NamesThatAreNoColumnAreParameters)
{
    // An unknown name raises 3061 wherever it stands: in the select list, WHERE, ORDER BY, a
    // joined text or a subquery. Brackets make no difference, so they mark a name and never turn
    // it into a text.
    const Case cases[] = {
        {"SELECT Nosuch FROM Scores", "error 3061"},
        {"SELECT [No such] FROM Scores", "error 3061"},
        {"SELECT Name FROM Scores WHERE [Nosuch] = 1", "error 3061"},
        {"SELECT Name FROM Scores ORDER BY Nosuch", "error 3061"},
        {"SELECT Name & [Other] FROM Scores", "error 3061"},
        {"SELECT Name FROM Scores WHERE Name IN (SELECT Nosuch FROM Teams)", "error 3061"},
        // a double-quoted word is a text in Jet
        {"SELECT \"Name\" FROM Scores", "Name"},
    };
    CHECK_CASES(cases);

    struct Expected {
        const char* jet;
        dao::Params params;
        const char* description;
    };
    // The number in the message counts distinct unknown names plus question marks without a value.
    // "a, b, a" gives 2 because a repeats, and Name = ? with [x y] gives 2 when no value is
    // passed. In the WHERE Nosuch = ? case the value 1 fills the question mark, so only Nosuch is
    // left to count.
    const Expected counts[] = {
        {"SELECT a, b, a FROM Scores", {}, "Too few parameters. Expected 2."},
        {"SELECT Name FROM Scores WHERE Name = ? AND [x y] = 1", {}, "Too few parameters. Expected 2."},
        {"UPDATE Scores SET Score = Nosuch", {}, "Too few parameters. Expected 1."},
        {"UPDATE Scores SET Nosuch = 1", {}, "Too few parameters. Expected 1."},
        {"UPDATE Scores SET Score = 1 WHERE Nosuch = ?", {1}, "Too few parameters. Expected 1."},
        {"INSERT INTO Scores (Name) VALUES (Nosuch)", {}, "Too few parameters. Expected 1."},
        {"INSERT INTO Scores (Name) SELECT Nosuch FROM Teams", {}, "Too few parameters. Expected 1."},
        {"DELETE * FROM Scores WHERE Nosuch = 1", {}, "Too few parameters. Expected 1."},
    };
    for (const Expected& c : counts) {
        SCOPED_TRACE(c.jet);
        // The first two statements are SELECTs given to execute, and they too must report the
        // missing parameters. The openRecordset check after the loop asks the same of the other
        // entry point.
        const Raised r = raisedBy([&] { db.execute(QString::fromUtf8(c.jet), c.params); });
        EXPECT_EQ(r.number, 3061);
        EXPECT_EQ(r.description, QString::fromUtf8(c.description));
    }
    const Raised select = raisedBy([&] { db.openRecordset(QStringLiteral("SELECT a, b, a FROM Scores")); });
    EXPECT_EQ(select.description, QStringLiteral("Too few parameters. Expected 2."));
    // Three of the refused UPDATEs and the DELETE would have touched Scores. alpha still having
    // its 10 shows that the refusal came before any row was written.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Scores WHERE Score = 10")).toLong(), 1) << "nothing changed";

    // The column list of an INSERT is the exception: an unknown name there raises 3127 and is
    // named in the message, while the same name after UPDATE ... SET counts as a missing
    // parameter.
    const Raised field = raisedBy([&] { db.execute(QStringLiteral("INSERT INTO Scores (Nosuch) VALUES (1)")); });
    EXPECT_EQ(field.number, 3127);
    EXPECT_EQ(field.description,
              QStringLiteral("The INSERT INTO statement contains the following unknown field name: 'Nosuch'. Make sure "
                             "you have typed the name correctly, and try the operation again."));
}

TEST_F(DaoJetSemanticsTest, FunctionsAnswerAsJetsDo)
{
    // Halves round to the even neighbour: Round(2.5) is 2, Round(3.5) is 4, and CInt(2.5) &
    // CInt(3.5) & CLng('12') & CByte(1.5) reads 2, 4, 12, 2. Null passes through Left but raises
    // 94 in Left$ and in the conversions. InStr ignores case unless its last argument is 0, hence
    // 3 and then 0. A known function called with the wrong arguments raises 3075, an unknown one
    // 3085. First and Last follow the order in which SetUp inserted the rows.
    const Case cases[] = {
        {"SELECT Round(2.5)", "2"},
        {"SELECT Round(3.5)", "4"},
        {"SELECT Round(-2.5)", "-2"},
        {"SELECT Round(0.125, 2)", "0.12"},
        {"SELECT Round(0.375, 2)", "0.38"},
        {"SELECT Int(-2.5) & ' ' & Fix(-2.5) & ' ' & Int('3.7')", "-3 -2 3"},
        {"SELECT Hex(255) & Hex(0)", "FF0"},
        {"SELECT Hex(Null)", "<Null>"},
        {"SELECT CInt(2.5) & CInt(3.5) & CLng('12') & CByte(1.5)", "24122"},
        {"SELECT CInt('abc')", "error 13"},
        {"SELECT CInt(40000)", "error 6"},
        {"SELECT CLng(Null)", "error 94"},
        {"SELECT CDbl('1.5') * 2", "3"},
        {"SELECT CBool(5)", "True"},
        {"SELECT CStr(12.5)", "12.5"},
        {"SELECT CStr(Null)", "error 94"},
        {"SELECT Val('12abc') + Val(' 1 2')", "24"},
        {"SELECT Val(Null)", "error 94"},
        {"SELECT IsNull(Null) & IsNull(1)", "-10"},
        {"SELECT Nz(Null, 5) + Nz(2, 5)", "7"},
        {"SELECT Len('abc') & Len(12.5)", "34"},
        {"SELECT Len(Null)", "<Null>"},
        {"SELECT InStr('abc', 'C') & InStr(1, 'abc', 'C', 0)", "30"},
        {"SELECT UCase$('a') & LCase$('B') & Trim$(' c ') & LTrim$(' d') & RTrim$('e ')", "Abcde"},
        {"SELECT Left$('abc', 2) & Right$('abc', 1) & Mid$('abc', 2)", "abcbc"},
        {"SELECT Left$(Null, 1)", "error 94"},
        {"SELECT Left(Null, 1)", "<Null>"},
        {"SELECT Format(1234.5, '0,000.00') & Format$(#12/31/2006#, 'yyyy')", "1,234.502006"},
        {"SELECT Abs(-3) & Sgn(-2) & Sqr(16) & Log(1) & Exp(0)", "3-1401"},
        {"SELECT Sqr(-1)", "error 5"},
        {"SELECT Log(0)", "error 5"},
        {"SELECT Count(*) & '/' & Count(Seen) & '/' & Sum(Score) & '/' & Avg(Score) FROM Scores", "4/3/36/9"},
        {"SELECT Min(Name) & Max(Name) FROM Scores", "alphadelta"},
        {"SELECT First(Name) & Last(Name) FROM Scores", "alphadelta"},
        {"SELECT Sum(Score) FROM Scores WHERE Score > 100", "<Null>"},
        {"SELECT Left('abc')", "error 3075"},
        {"SELECT Count(DISTINCT Name) FROM Scores", "error 3075"},
        // missing functions are Jet's, not SQLite's
        {"SELECT Replace('a', 'a', 'b')", "error 3085"},
        {"SELECT lower('A')", "error 3085"},
        {"SELECT StDev(Score) FROM Scores", "error 3085"},
        {"SELECT Len$('a')", "error 3085"},
    };
    CHECK_CASES(cases);
    // The message must give the function's name as the query wrote it, which the bare number 3085
    // in the table cannot show.
    const Raised r = raisedBy([&] { db.openRecordset(QStringLiteral("SELECT Replace(Name, 'a', 'b') FROM Scores")); });
    EXPECT_EQ(r.source, QStringLiteral("DAO.Database"));
    EXPECT_EQ(r.description, QStringLiteral("Undefined function 'Replace' in expression."));
}

TEST_F(DaoJetSemanticsTest, DatesStayDates)
{
    // A date at midnight prints without a time. DateAdd stops at the month's end, so 1/31 plus a
    // month is 2/28. DateDiff counts boundaries crossed, not time elapsed: 12/31/2006 to 1/1/2007
    // is one year. DateSerial carries over, so month 13 with day 0 is the day before 1/1/2007, and
    // February 29 of 2006 becomes March 1. 12/31/2006 is a Sunday: weekday 1 by default, but 7
    // when the second argument makes Monday the first day.
    const Case cases[] = {
        {"SELECT #12/31/2006#", "12/31/2006"},
        {"SELECT #12/31/2006 10:30:00 PM#", "12/31/2006 10:30:00 PM"},
        {"SELECT #12/31/2006# & ''", "12/31/2006"},
        {"SELECT CStr(#12/31/2006 10:30:00 PM#)", "12/31/2006 10:30:00 PM"},
        {"SELECT Seen & '' FROM Scores WHERE Name = 'alpha'", "12/31/2006"},
        {"SELECT 'seen ' & Seen FROM Scores WHERE Name = 'Bravo'", "seen 1/1/2007"},
        {"SELECT Max(Seen) FROM Scores", "1/1/2007"},
        {"SELECT Min(Seen) & '' FROM Scores", "12/30/2006"},
        {"SELECT Seen + 1 FROM Scores WHERE Name = 'alpha'", "1/1/2007"},
        {"SELECT Seen - 1 & '' FROM Scores WHERE Name = 'alpha'", "12/30/2006"},
        {"SELECT #1/2/2007# - Seen FROM Scores WHERE Name = 'alpha'", "2"},
        {"SELECT IIf(Score > 9, Seen, Null) FROM Scores WHERE Name = 'alpha'", "12/31/2006"},
        {"SELECT Nz(Seen, #1/1/2000#) FROM Scores WHERE Name = 'delta'", "1/1/2000"},
        {"SELECT CDate('12/31/2006') + 0.5", "12/31/2006 12:00:00 PM"},
        {"SELECT DateAdd('m', 1, #1/31/2006#)", "2/28/2006"},
        {"SELECT DateAdd('h', -1, #1/1/2007#)", "12/31/2006 11:00:00 PM"},
        {"SELECT DateDiff('d', #12/31/2006#, #1/2/2007#) & DateDiff('yyyy', #12/31/2006#, #1/1/2007#)", "21"},
        {"SELECT DateDiff('m', #1/31/2006#, #2/1/2006#) & DateDiff('ww', #12/30/2006#, #12/31/2006#)", "11"},
        {"SELECT DatePart('q', #5/1/2006#) & DatePart('y', #2/1/2006#) & DatePart('w', #12/31/2006#)", "2321"},
        {"SELECT DateSerial(2006, 13, 0)", "12/31/2006"},
        {"SELECT DateSerial(6, 2, 29)", "3/1/2006"},
        {"SELECT Year(Seen) & Month(Seen) & Day(Seen) & Weekday(Seen) FROM Scores WHERE Name = 'alpha'", "200612311"},
        {"SELECT Hour(#10:30:15 PM#) & Minute(#10:30:15 PM#) & Second(#10:30:15 PM#)", "223015"},
        {"SELECT Weekday(#12/31/2006#, 2)", "7"},
        {"SELECT Format(Seen, 'mmm d, yyyy') FROM Scores WHERE Name = 'alpha'", "Dec 31, 2006"},
        {"SELECT Name FROM Scores WHERE Seen = '12/31/2006'", "alpha"},
        {"SELECT Name FROM Scores WHERE Seen = 'soon'", "error 3464"},
        {"SELECT DateAdd('x', 1, Seen) FROM Scores", "error 5"},
    };
    CHECK_CASES(cases);

    // answer() turns everything into text, where a date and a string can look alike, so the type
    // of the result is checked separately.
    struct TypeCase {
        const char* jet;
        vb::VarType type;
    };
    // Adding a number to a date keeps it a date, but subtracting two dates gives a Double, the
    // number of days between them. Date$() is text where Date() is a date.
    const TypeCase types[] = {
        {"SELECT #12/31/2006#", vb::VarType::Date},     {"SELECT Date()", vb::VarType::Date},
        {"SELECT Now()", vb::VarType::Date},            {"SELECT Time()", vb::VarType::Date},
        {"SELECT Max(Seen) FROM Scores", vb::VarType::Date}, {"SELECT Seen + 1 FROM Scores", vb::VarType::Date},
        {"SELECT DateSerial(2006, 1, 1)", vb::VarType::Date}, {"SELECT Date() - #1/1/2000#", vb::VarType::Double},
        {"SELECT Date$()", vb::VarType::String},        {"SELECT Seen FROM Scores", vb::VarType::Date},
    };
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(scalar(db, QString::fromUtf8(c.jet)).type(), c.type);
    }
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Date()")).toDate().date(), QDate::currentDate());
    // A time without a day falls on 12/30/1899, the zero day of VB's date values.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Time()")).toDate().date(), QDate(1899, 12, 30));
    // Date$() pads with zeros and uses dashes, unlike the 1/1/2007 form a date takes when it is
    // joined to a text.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Date$()")).toText(), QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")));
    // A date passed as a parameter must still be known as a date inside the expression, or joining
    // it to a text would not give the date format.
    const vb::Variant param = scalar(db, QStringLiteral("SELECT ? & ''"), {QDateTime(QDate(2006, 12, 31), QTime(0, 0))});
    EXPECT_EQ(param.toText(), QStringLiteral("12/31/2006"));
}

TEST_F(DaoJetSemanticsTest, TypedFieldsConvertOrRefuseAsJetDoes)
{
    struct Write {
        const char* jet;
        dao::Params params;
        const char* read;      // SELECT giving the stored value
        const char* expected;  // as text, or "error <n>" for the write
    };
    // Any nonzero number stored in a Boolean becomes -1. Fractions round half to even, so 2.5 is
    // stored as 2 and 3.5 as 4. Text that cannot be converted raises 3464, and a number outside
    // the column's range raises 3349: 256 and -1 for a Byte, 40000 for an Integer. In the INSERT
    // without a column list, 1.5 and 2.5 both become 2, so I & L & D & Flag reads 2, 2, 1/2/2007,
    // -1.
    const Write writes[] = {
        {"INSERT INTO Typed (Flag) VALUES (1)", {}, "SELECT Flag + 0 FROM Typed", "-1"},
        {"INSERT INTO Typed (Flag) VALUES (?)", {1}, "SELECT count(*) FROM Typed WHERE Flag = True", "1"},
        {"INSERT INTO Typed (Flag) VALUES ('Yes')", {}, "SELECT Flag FROM Typed", "True"},
        {"INSERT INTO Typed (I) VALUES (2.5)", {}, "SELECT I FROM Typed", "2"},
        {"INSERT INTO Typed (I) VALUES (?)", {3.5}, "SELECT I FROM Typed", "4"},
        {"INSERT INTO Typed (L) VALUES ('12')", {}, "SELECT L FROM Typed", "12"},
        {"INSERT INTO Typed (B) VALUES (255)", {}, "SELECT B FROM Typed", "255"},
        {"INSERT INTO Typed (L) VALUES ('abc')", {}, "", "error 3464"},
        {"INSERT INTO Typed (B) VALUES (256)", {}, "", "error 3349"},
        {"INSERT INTO Typed (B) VALUES (-1)", {}, "", "error 3349"},
        {"INSERT INTO Typed (I) VALUES (40000)", {}, "", "error 3349"},
        {"INSERT INTO Typed (L) VALUES (?)", {"x"}, "", "error 3464"},
        {"INSERT INTO Typed (D) VALUES ('12/31/2006')", {}, "SELECT D FROM Typed", "12/31/2006"},
        {"INSERT INTO Typed (D) VALUES (?)", {"12/31/2006 10:30 PM"}, "SELECT D FROM Typed", "12/31/2006 10:30:00 PM"},
        {"INSERT INTO Typed (D) VALUES ('soon')", {}, "", "error 3464"},
        {"INSERT INTO Typed (T) VALUES (#12/31/2006#)", {}, "SELECT T FROM Typed", "12/31/2006"},
        {"INSERT INTO Typed (T) VALUES (?)", {QDateTime(QDate(2006, 12, 31), QTime(0, 0))}, "SELECT T FROM Typed", "12/31/2006"},
        {"INSERT INTO Typed (T) VALUES (1.5)", {}, "SELECT T FROM Typed", "1.5"},
        {"INSERT INTO Typed VALUES (1, 1, 1.5, 2.5, '1/2/2007', 'x')", {}, "SELECT I & L & D & Flag FROM Typed", "221/2/2007-1"},
        {"INSERT INTO Typed (L, D) SELECT Score / 4, '12/31/2006' FROM Scores WHERE Name = 'alpha'", {},
         "SELECT L & ' ' & D FROM Typed", "2 12/31/2006"},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.jet);
        // The reading queries have no WHERE, so a row left by the previous case would be read
        // instead of the new one.
        db.execute(QStringLiteral("DELETE * FROM Typed"));
        const Raised r = raisedBy([&] { db.execute(QString::fromUtf8(w.jet), w.params); });
        // A refused write leaves nothing to read, and its read query is empty, so the case ends
        // once the error number matches.
        if (QString::fromUtf8(w.expected).startsWith(QLatin1String("error"))) {
            EXPECT_EQ(QStringLiteral("error %1").arg(r.number), QString::fromUtf8(w.expected));
            continue;
        }
        // A number of 0 means that nothing was raised. ASSERT leaves the whole test here, as
        // reading back after a failed write would only report a second, misleading failure.
        ASSERT_EQ(r.number, 0) << r.description.toStdString();
        EXPECT_EQ(answer(QString::fromUtf8(w.read)), QString::fromUtf8(w.expected));
    }

    db.execute(QStringLiteral("DELETE * FROM Typed"));
    db.execute(QStringLiteral("INSERT INTO Typed (Flag, I) VALUES (0, 1)"));
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Typed SET Flag = 5, I = I + 0.5")), 1);
    EXPECT_EQ(answer(QStringLiteral("SELECT Flag + 0 & ' ' & I FROM Typed")), QStringLiteral("-1 2"));
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("UPDATE Typed SET I = 'many'")); }).number, 3464);
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("UPDATE Typed SET B = I * 1000")); }).number, 3349);
}

TEST_F(DaoJetSemanticsTest, FieldNamesAreDaos)
{
    // The names are read from an open recordset, as a caller would see them, not from the SQL.
    auto namesOf = [&](const char* sql) {
        QStringList names;
        auto rs = db.openRecordset(QString::fromUtf8(sql));
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.fieldName(i);
        return names;
    };
    // An expression without an alias is named Expr plus 1000 plus its zero-based position:
    // Len(Name) is the third column, hence Expr1002. The columns in between use up their numbers
    // too.
    EXPECT_EQ(namesOf("SELECT 1 + 1, Name, Len(Name), Score AS Points FROM Scores"),
              (QStringList{"Expr1000", "Name", "Expr1002", "Points"}));
    // The position is counted after * has been expanded into its four fields, so the expression
    // gets 1004 and not 1001.
    EXPECT_EQ(namesOf("SELECT *, Score * 2 FROM Scores"), (QStringList{"Name", "Score", "Active", "Seen", "Expr1004"}));
    // A field name that occurs twice in the result is prefixed with its table, or with the alias
    // where one is given. Team occurs once and stays bare.
    EXPECT_EQ(namesOf("SELECT Scores.Name, Teams.Name, Team FROM Scores INNER JOIN Teams ON Scores.Name = Teams.Name"),
              (QStringList{"Scores.Name", "Teams.Name", "Team"}));
    EXPECT_EQ(namesOf("SELECT * FROM Scores AS s, Teams AS t WHERE s.Name = t.Name"),
              (QStringList{"s.Name", "Score", "Active", "Seen", "t.Name", "Team"}));
    auto rs = db.openRecordset(QStringLiteral("SELECT s.Name, t.Name FROM Scores s, Teams t WHERE s.Name = t.Name AND t.Team = 'RED' ORDER BY 1"));
    // Fields are found without regard to case: t.name reaches the column named t.Name.
    EXPECT_EQ(rs[QStringLiteral("t.name")].toText(), QStringLiteral("alpha"));
}

TEST_F(DaoJetSemanticsTest, DistinctRowAndMakeTableQueries)
{
    // DISTINCT would give three rows here, because two scores are 9. DISTINCTROW compares whole
    // source records instead of the selected values.
    EXPECT_EQ(db.openRecordset(QStringLiteral("SELECT DISTINCTROW Score FROM Scores")).recordCount(), 4)
        << "one table: every record is distinct";
    EXPECT_EQ(db.openRecordset(QStringLiteral("SELECT Scores.Name FROM Scores INNER JOIN Teams ON Scores.Name = Teams.Name"))
                  .recordCount(),
              3);
    // Only Scores supplies output, so the two joined rows for alpha come from one Scores record
    // and count once. The next query also selects Team, which makes both tables count and keeps
    // all three rows.
    EXPECT_EQ(column(db, QStringLiteral("SELECT DISTINCTROW Scores.Name FROM Scores INNER JOIN Teams ON Scores.Name = "
                                        "Teams.Name ORDER BY Scores.Name")),
              (QStringList{"alpha", "Bravo"}));
    EXPECT_EQ(db.openRecordset(QStringLiteral("SELECT DISTINCTROW Scores.Name, Team FROM Scores INNER JOIN Teams ON "
                                              "Scores.Name = Teams.Name"))
                  .recordCount(),
              3);

    // execute returns the number of rows written to the new table: alpha, Bravo and charlie score
    // above 8.
    EXPECT_EQ(db.execute(QStringLiteral("SELECT Name, Seen, Score / 2 AS Half INTO Copy FROM Scores WHERE Score > 8")), 3);
    // The new table's columns take the type of their source field, and the computed Half becomes a
    // Double because / yields one.
    EXPECT_EQ(db.fieldInfo(QStringLiteral("Copy"), QStringLiteral("Name")).type, dao::dbText);
    EXPECT_EQ(db.fieldInfo(QStringLiteral("Copy"), QStringLiteral("Seen")).type, dao::dbDate);
    EXPECT_EQ(db.fieldInfo(QStringLiteral("Copy"), QStringLiteral("Half")).type, dao::dbDouble);
    EXPECT_EQ(answer(QStringLiteral("SELECT Half & ' ' & Seen FROM Copy WHERE Name = 'alpha'")), QStringLiteral("5 12/31/2006"));
    // Copy exists from the statement above, and a make-table query does not overwrite an existing
    // table.
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("SELECT Name INTO Copy FROM Scores")); }).number, 3010);
    // Statements that change data are refused by openRecordset with 3219. The last check shows
    // that Other was not created before the refusal.
    EXPECT_EQ(raisedBy([&] { db.openRecordset(QStringLiteral("SELECT Name INTO Other FROM Scores")); }).number, 3219);
    EXPECT_EQ(raisedBy([&] { db.openRecordset(QStringLiteral("DELETE * FROM Scores")); }).number, 3219);
    EXPECT_FALSE(db.tableExists(QStringLiteral("Other")));
}

}  // namespace
