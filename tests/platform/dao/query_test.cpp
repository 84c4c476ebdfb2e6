// Prepared queries: one statement run again and again with new parameters, rows read one at a time.
#include "dao_test.h"

using namespace testing_dao;

namespace {

// Gives each test a new database holding an empty People table, so a test adds the rows it needs
// and can assert exact counts and full row lists.
class DaoQueryTest : public DaoTest {
protected:
    void SetUp() override
    {
        db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("People"));
        // The size of 5 is what the error test runs into: "TOO LONG" has 8 characters and is
        // refused, while "OK" fits.
        t.createField(QStringLiteral("Name"), dao::dbText, 5).allowZeroLength = true;
        t.createField(QStringLiteral("Age"), dao::dbInteger);
        t.createField(QStringLiteral("Notes"), dao::dbMemo).allowZeroLength = true;
        db.appendTableDef(t);
    }
    dao::Database db;
};

TEST_F(DaoQueryTest, AnInsertRunsOncePerParameterSetAndCountsItsRows)
{
    dao::Query insert = db.prepare(QStringLiteral("INSERT INTO People (Name, Age, Notes) VALUES (?, ?, ?)"));
    EXPECT_EQ(insert.run({"ANN", int16_t(30), "it's"}), 1);
    // The same prepared statement runs again with no reset in between. Both Nulls are bound as
    // values, so this row must not keep the 30 or the note from the run before.
    EXPECT_EQ(insert.run({"bob", vb::Variant::null(), vb::Variant::null()}), 1);
    insert.close();

    // Nz turns a Null into '-', which lets one string per row show all three columns; a value left
    // over from the first run would show up in bob's row.
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name & '/' & Nz(Age, '-') & '/' & Nz(Notes, '-') FROM People ORDER BY Name")),
              (QStringList{"ANN/30/it's", "bob/-/-"}));
}

TEST_F(DaoQueryTest, ASelectReadsItsRowsOneAtATimeAndRunsAgainWithNewParameters)
{
    db.execute(QStringLiteral("INSERT INTO People (Name, Age, Notes) VALUES ('ANN', 30, 'x')"));
    db.execute(QStringLiteral("INSERT INTO People (Name, Age) VALUES ('BOB', 40)"));
    dao::Query q = db.prepare(QStringLiteral("SELECT Name, Age, Notes FROM People WHERE Name = ? ORDER BY Name"));
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fieldName(1), QStringLiteral("Age"));

    // For a select, run returns 0 although a row matches: it counts changed rows, not found ones.
    // The query then stands before its first row, so next must be called before a field is read.
    EXPECT_EQ(q.run({"ann"}), 0);  // text compares without regard to case
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("ANN"));
    // The value comes back with the type of its column, dbInteger, while text gives the same field
    // as a string.
    EXPECT_EQ(q.field(1).type(), vb::VarType::Integer);
    EXPECT_EQ(q.text(1), QStringLiteral("30"));
    EXPECT_EQ(q.utf8(2), QByteArrayView("x"));
    EXPECT_FALSE(q.next());

    // Running again after the rows are used up needs no reset; the new parameter replaces "ann"
    // and reading starts over.
    q.run({"BOB"});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("BOB"));
    EXPECT_TRUE(q.isNull(2));
    // Qt treats a null and an empty QString as equal, so this shows only that a Null reads as no
    // text. isNull is what tells a Null from an empty string.
    EXPECT_EQ(q.text(2), QString());
    EXPECT_TRUE(q.utf8(2).isEmpty());
    // After a reset there is no current row, so reading a field raises an error instead of
    // returning the last value of BOB.
    q.reset();
    EXPECT_EQ(raisedBy([&] { q.field(0); }).number, dao::jet::NoCurrentRecord);
}

// Each "?" takes the value in the place it is written, in whatever clause, list or subquery it stands;
// a wrong order would still run and answer the wrong rows.
TEST_F(DaoQueryTest, ParametersBindInTheOrderTheyAreWritten)
{
    // Age and Notes differ in all three rows, so a value bound to the wrong marker changes which
    // names come back.
    db.execute(QStringLiteral("INSERT INTO People (Name, Age, Notes) VALUES ('ANN', 30, 'x')"));
    db.execute(QStringLiteral("INSERT INTO People (Name, Age, Notes) VALUES ('BOB', 40, 'y')"));
    db.execute(QStringLiteral("INSERT INTO People (Name, Age, Notes) VALUES ('CY', 50, 'z')"));
    struct Case {
        const char* sql;
        dao::Params params;
        QStringList names;
    };
    // The first two cases hold the same conditions in opposite order, and so do the next two. In
    // the first, Age > 35 leaves BOB and CY, and the list of ANN and BOB cuts that to BOB; with
    // the values shifted by one place the answer would differ. In the IIf case 2 > 1 picks the
    // second value, BOB. The UPDATE has to stay last, because the cases before it count on the
    // notes x, y and z.
    const Case cases[] = {
        {"SELECT Name FROM People WHERE Age > ? AND Name IN (?, ?) ORDER BY Name", {int16_t(35), "ANN", "BOB"}, {"BOB"}},
        {"SELECT Name FROM People WHERE Name IN (?, ?) AND Age > ? ORDER BY Name", {"ANN", "BOB", int16_t(35)}, {"BOB"}},
        {"SELECT Name FROM People WHERE Notes = ? AND Age IN (SELECT Age FROM People WHERE Age < ?) ORDER BY Name",
         {"x", int16_t(45)}, {"ANN"}},
        {"SELECT Name FROM People WHERE Age IN (SELECT Age FROM People WHERE Age < ?) AND Notes = ? ORDER BY Name",
         {int16_t(45), "y"}, {"BOB"}},
        {"SELECT Name & ? AS N FROM People WHERE (Age > ? AND (Notes <> ?)) ORDER BY Name", {"!", int16_t(35), "z"}, {"BOB!"}},
        {"SELECT TOP 1 Name FROM People WHERE Age >= ? ORDER BY Name DESC", {int16_t(40)}, {"CY"}},
        {"SELECT Name FROM People WHERE Name = IIf(? > 1, ?, ?) ORDER BY Name", {int16_t(2), "BOB", "ANN"}, {"BOB"}},
        {"SELECT Name FROM People WHERE Age BETWEEN ? AND ? AND Notes <> ? ORDER BY Name", {int16_t(35), int16_t(55), "z"}, {"BOB"}},
        {"SELECT Name FROM People GROUP BY Name, Age HAVING Age > ? AND Name <> ? ORDER BY Name", {int16_t(35), "CY"}, {"BOB"}},
        {"SELECT p.Name FROM People AS p INNER JOIN People AS q ON (p.Name = q.Name AND q.Age > ?) WHERE p.Notes <> ? ORDER BY p.Name",
         {int16_t(35), "z"}, {"BOB"}},
        {"SELECT Name FROM People WHERE Name Like ? & '*' AND Age < ? ORDER BY Name", {"B", int16_t(45)}, {"BOB"}},
        {"SELECT Name FROM People WHERE Age = (SELECT Max(Age) FROM People WHERE Age < ?) OR Name = ? ORDER BY Name",
         {int16_t(45), "CY"}, {"BOB", "CY"}},
        {"SELECT Name FROM People WHERE [Name] = ? OR [Age] = ? ORDER BY [Name]", {"ANN", int16_t(50)}, {"ANN", "CY"}},
        {"SELECT Name FROM People WHERE Age > ? ORDER BY Name DESC, IIf(Age > ?, 0, 1)", {int16_t(35), int16_t(45)}, {"CY", "BOB"}},
        {"UPDATE People SET Notes = ? WHERE Name IN (?, ?)", {"w", "ANN", "CY"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        dao::Query q = db.prepare(QString::fromLatin1(c.sql));
        q.run(c.params);
        QStringList names;
        // For the UPDATE the first next is already false, so names stays empty, as its case
        // expects.
        while (q.next())
            names << q.text(0);
        EXPECT_EQ(names, c.names);
        // A recordset takes its parameters by another call, so the selects are run through it too
        // and must give the same names. The UPDATE returns no rows to open and is left out.
        if (QByteArrayView(c.sql).startsWith("SELECT")) {
            names.clear();
            for (dao::Recordset rs = db.openRecordset(QString::fromLatin1(c.sql), c.params); !rs.eof(); rs.moveNext())
                names << rs.field(0).textOrEmpty();
            EXPECT_EQ(names, c.names) << "as a recordset";
        }
    }
    // Only ANN and CY were named in the UPDATE's list, so BOB keeps his y.
    EXPECT_EQ(column(db, QStringLiteral("SELECT Name & Notes FROM People ORDER BY Name")),
              (QStringList{"ANNw", "BOBy", "CYw"}));
}

TEST_F(DaoQueryTest, ErrorsAreTheRuntimeErrorsOfTheDatabase)
{
    dao::Query insert = db.prepare(QStringLiteral("INSERT INTO People (Name) VALUES (?)"));
    EXPECT_EQ(raisedBy([&] { insert.run({"TOO LONG"}); }).number, dao::jet::FieldTooSmall);
    EXPECT_EQ(raisedBy([&] { insert.run({}); }).number, dao::jet::TooFewParameters);
    EXPECT_EQ(insert.run({"OK"}), 1);  // a failed run leaves the statement ready for the next
    // An unknown table is reported by prepare itself, before any run.
    EXPECT_EQ(raisedBy([&] { db.prepare(QStringLiteral("SELECT * FROM Nowhere")); }).number,
              dao::jet::InputTableNotFound);
    // A query that was never prepared can be constructed, but running it raises the error for an
    // invalid object.
    dao::Query closed;
    EXPECT_EQ(raisedBy([&] { closed.run(); }).number, dao::jet::ObjectInvalid);
}

}  // namespace
