// Prepared queries: one statement run again and again with new parameters, rows read one at a time.
#include "dao_test.h"

using namespace testing_dao;

namespace {

class DaoQueryTest : public DaoTest {
protected:
    void SetUp() override
    {
        db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("People"));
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
    EXPECT_EQ(insert.run({"bob", vb::Variant::null(), vb::Variant::null()}), 1);
    insert.close();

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

    EXPECT_EQ(q.run({"ann"}), 0);  // text compares without regard to case
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("ANN"));
    EXPECT_EQ(q.field(1).type(), vb::VarType::Integer);
    EXPECT_EQ(q.text(1), QStringLiteral("30"));
    EXPECT_EQ(q.utf8(2), QByteArrayView("x"));
    EXPECT_FALSE(q.next());

    q.run({"BOB"});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("BOB"));
    EXPECT_TRUE(q.isNull(2));
    EXPECT_EQ(q.text(2), QString());
    EXPECT_TRUE(q.utf8(2).isEmpty());
    q.reset();
    EXPECT_EQ(raisedBy([&] { q.field(0); }).number, dao::jet::NoCurrentRecord);
}

TEST_F(DaoQueryTest, ErrorsAreTheRuntimeErrorsOfTheDatabase)
{
    dao::Query insert = db.prepare(QStringLiteral("INSERT INTO People (Name) VALUES (?)"));
    EXPECT_EQ(raisedBy([&] { insert.run({"TOO LONG"}); }).number, dao::jet::FieldTooSmall);
    EXPECT_EQ(raisedBy([&] { insert.run({}); }).number, dao::jet::TooFewParameters);
    EXPECT_EQ(insert.run({"OK"}), 1);  // a failed run leaves the statement ready for the next
    EXPECT_EQ(raisedBy([&] { db.prepare(QStringLiteral("SELECT * FROM Nowhere")); }).number,
              dao::jet::InputTableNotFound);
    dao::Query closed;
    EXPECT_EQ(raisedBy([&] { closed.run(); }).number, dao::jet::ObjectInvalid);
}

}  // namespace
