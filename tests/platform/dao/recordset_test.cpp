// Recordsets and statements as DAO code uses them.
#include "dao_test.h"

using namespace testing_dao;

namespace {

// Fills Keys with three rows inserted out of key order, so that a sorted result (BCONF, V20, V30)
// differs from the order of insertion. Two rows share the prefix V and the value YES, which gives
// the update test a group to change.
class DaoRecordsetTest : public DaoTest {
protected:
    void SetUp() override
    {
        db = create();
        dao::TableDef t = db.createTableDef(QStringLiteral("Keys"));
        t.createField(QStringLiteral("Key"), dao::dbText, 30);
        t.createField(QStringLiteral("Val"), dao::dbText, 40).allowZeroLength = true;
        db.appendTableDef(t);
        for (const auto& [k, v] : std::vector<std::pair<const char*, const char*>>{{"V20", "YES"}, {"V30", "YES"}, {"BCONF", "0"}})
            db.execute(QStringLiteral("Insert into Keys(Key,Val) values (?, ?)"), {k, v});
    }
    dao::Database db;
};

TEST_F(DaoRecordsetTest, WalksTheRowsOfItsSnapshot)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM Keys ORDER BY Key"));
    EXPECT_TRUE(rs.isOpen());
    // The full count is there right after opening, with no moveLast needed first.
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.fieldName(1), QStringLiteral("Val"));
    EXPECT_FALSE(rs.bof());
    // A newly opened recordset already stands on its first row, and field names are matched
    // without regard to case.
    EXPECT_EQ(rs[QStringLiteral("KEY")].toText(), QStringLiteral("BCONF"));

    db.execute(QStringLiteral("DELETE * FROM Keys"));  // the snapshot keeps its rows
    QStringList keys;
    for (; !rs.eof(); rs.moveNext())
        keys << rs[QStringLiteral("key")].toText();
    EXPECT_EQ(keys, (QStringList{"BCONF", "V20", "V30"}));

    // The loop above ended at EOF, and moveLast gets back from there to a real row.
    rs.moveLast();
    EXPECT_EQ(rs.field(0).toText(), QStringLiteral("V30"));
    // Three steps back from V30 pass V20 and BCONF and end before the first row, where bof turns
    // true. moveFirst then returns to BCONF, whose Val is "0".
    rs.movePrevious();
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.moveFirst();
    EXPECT_EQ(rs.field(1).toText(), QStringLiteral("0"));
}

TEST_F(DaoRecordsetTest, MisuseRaisesDaoErrors)
{
    // With no rows, eof and bof are true together; that pair is how an empty result is recognised.
    auto empty = db.openRecordset(QStringLiteral("SELECT * FROM Keys WHERE Key = ?"), {"NONE"});
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);

    // Only Key is selected, so Val is unknown to this recordset although the table has it, and 0
    // is the only valid field index.
    auto rs = db.openRecordset(QStringLiteral("SELECT Key FROM Keys"));
    struct Case {
        const char* what;
        std::function<void()> call;
        QString source;
        long number;
        QString description;
    };
    const QString noRecord = QStringLiteral("No current record.");
    // The lambdas hold references and run in the loop below, not here. The order matters: the last
    // case closes rs, which the two field cases before it still need open. Errors of position name
    // DAO.Recordset as their source, failed field lookups DAO.Fields.
    const Case cases[] = {
        {"field at EOF", [&] { empty[QStringLiteral("Key")]; }, "DAO.Recordset", 3021, noRecord},
        {"moveNext at EOF", [&] { empty.moveNext(); }, "DAO.Recordset", 3021, noRecord},
        {"moveFirst on no rows", [&] { empty.moveFirst(); }, "DAO.Recordset", 3021, noRecord},
        {"unknown field", [&] { rs[QStringLiteral("Val")]; }, "DAO.Fields", 3265, "Item not found in this collection."},
        {"field index", [&] { rs.field(5); }, "DAO.Fields", 3265, "Item not found in this collection."},
        {"closed", [&] { rs.close(); rs.eof(); }, "DAO.Recordset", 3420, "Object invalid or no longer set."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Raised r = raisedBy(c.call);
        EXPECT_EQ(r.source, c.source);
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.description, c.description);
    }
}

TEST_F(DaoRecordsetTest, StatementsBindParametersAndCountRows)
{
    // The pattern arrives as a parameter and still works as one: * stands for any run of
    // characters, and the small v matches V20 and V30, hence 2.
    EXPECT_EQ(db.execute(QStringLiteral("Update Keys set [Val] = ? where Key LIKE ?"), {"NO", "v*"}), 2);
    // BCONF already holds "0", yet the row is counted: the result is the number of rows matched,
    // not of values that differ. The number 0 is stored as text in this column.
    EXPECT_EQ(db.execute(QStringLiteral("Update Keys Set [Val] = 0 where [Key] = 'BCONF'")), 1);
    EXPECT_EQ(column(db, QStringLiteral("SELECT Val FROM Keys ORDER BY Key")), (QStringList{"0", "NO", "NO"}));
    // Put into the SQL text, the quote would end the literal and the rest would be read as more
    // SQL. Bound as a parameter, it is stored and read back character for character.
    const QString hostile = QStringLiteral("x'); DROP TABLE Keys; --");
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO Keys (Key, Val) VALUES (?, ?)"), {"HOSTILE", hostile}), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Val FROM Keys WHERE Key = ?"), {"hostile"}).toText(), hostile);
}

TEST_F(DaoRecordsetTest, BadStatementsRaiseJetErrors)
{
    struct Case {
        const char* sql;
        dao::Params params;
        long number;
        QString description;
    };
    // A column name that cannot be resolved is taken for a parameter without a value, so Nothing
    // gives 3061 and not an error about a column. The number in that message is how many values
    // are lacking: two markers with one value given also make 1. A value too many is a different
    // error, 3001.
    const Case cases[] = {
        {"SELECT * FROM Nowhere", {}, 3078,
         "The database engine cannot find the input table or query 'Nowhere'. Make sure it exists and that its name is "
         "spelled correctly."},
        {"SELECT Nothing FROM Keys", {}, 3061, "Too few parameters. Expected 1."},
        {"SELECT * FROM Keys WHERE Key = ? AND Val = ?", {"V20"}, 3061, "Too few parameters. Expected 1."},
        {"SELECT * FROM Keys WHERE Key = ?", {"V20", "extra"}, 3001, "Invalid argument."},
        {"SELECT * FROM Keys; DELETE FROM Keys", {}, 3142, "Characters found after end of SQL statement."},
        {"SELEC * FROM Keys", {}, 3075, "Syntax error in query expression 'SELEC * FROM Keys'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const Raised r = raisedBy([&] { db.openRecordset(QString::fromUtf8(c.sql), c.params); });
        EXPECT_EQ(r.source, QStringLiteral("DAO.Database"));
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.description, c.description);
    }
    // execute is for statements that change something; a select is refused there.
    const Raised select = raisedBy([&] { db.execute(QStringLiteral("SELECT * FROM Keys")); });
    EXPECT_EQ(select.number, 3065);
    EXPECT_EQ(select.description, QStringLiteral("Cannot execute a select query."));
    // Still three rows: the DELETE behind the semicolon in the table above was refused along with
    // its SELECT and never ran.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Keys")).toLong(), 3);
}

}  // namespace
