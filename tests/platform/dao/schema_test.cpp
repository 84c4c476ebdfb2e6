// Tables, fields and their rules, stored queries.
#include "dao_test.h"
#include "jet_schema.h"

using namespace testing_dao;

namespace {

// Checks the schema side of the DAO layer: how tables and fields are made, how size, Null and
// zero-length rules are enforced on writes, and how names and stored queries are looked up. SetUp
// gives every test its own database, which the test fills through appendTableDef,
// createRivedorSchema or CREATE TABLE before running Jet SQL against it. Writes that must fail go
// through raisedBy, which hands back the error's number, source and description for comparison.
// Results are read back with scalar for one value or column for a list of texts.
class DaoSchemaTest : public DaoTest {
protected:
    void SetUp() override { db = create(); }
    dao::Database db;

    // The flag goes to both fields, so one call decides whether '' is a value or an error in the
    // whole table. The rules are set on the fields before appendTableDef, which is what makes them
    // part of the created table. Code holds 5 characters, the limit the size tests work against.
    void appendCompanies(bool allowZeroLength)
    {
        dao::TableDef t = db.createTableDef(QStringLiteral("Companies"));
        t.createField(QStringLiteral("Code"), dao::dbText, 5).allowZeroLength = allowZeroLength;
        t.createField(QStringLiteral("Notes"), dao::dbMemo).allowZeroLength = allowZeroLength;
        db.appendTableDef(t);
    }
};

TEST_F(DaoSchemaTest, TextLongerThanItsSizeIsRefused)
{
    appendCompanies(true);
    const QString insert = QStringLiteral("INSERT INTO Companies (Code, Notes) VALUES (?, ?)");
    // execute returns the number of rows written. Code is filled exactly to its limit here, while
    // the 100000 characters go to the memo.
    EXPECT_EQ(db.execute(insert, {"ABCDE", QString(100000, QLatin1Char('n'))}), 1) << "Memo has no limit";
    // Five É take ten bytes in UTF-8, so a limit counted in bytes would refuse this row.
    EXPECT_EQ(db.execute(insert, {QStringLiteral("ÉÉÉÉÉ"), ""}), 1) << "the size counts characters";

    // The size must hold on both ways into the field: a literal six characters long, and an UPDATE
    // whose result is only known row by row. Both rows hold five characters by now, so adding X
    // makes six whichever row is met first.
    for (const auto& write : std::vector<std::function<void()>>{
             [&] { db.execute(insert, {"ABCDEF", ""}); },
             [&] { db.execute(QStringLiteral("UPDATE Companies SET Code = Code & 'X'")); }}) {
        const Raised r = raisedBy(write);
        EXPECT_EQ(r.source, QStringLiteral("DAO.Database"));
        EXPECT_EQ(r.number, 3163);
        EXPECT_EQ(r.description, QStringLiteral("The field is too small to accept the amount of data you attempted "
                                                "to add.  Try inserting or pasting less data."));
    }
    // The refused writes left nothing behind: no third row, and no row lengthened to six.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Companies WHERE Len(Code) = 5")).toLong(), 2);
}

TEST_F(DaoSchemaTest, ZeroLengthTextOnlyWhereAllowed)
{
    appendCompanies(false);
    const Raised r = raisedBy([&] { db.execute(QStringLiteral("INSERT INTO Companies (Code) VALUES ('')")); });
    EXPECT_EQ(r.number, 3315);
    EXPECT_EQ(r.description, QStringLiteral("Field 'Companies.Code' cannot be a zero-length string."));
    // Null is not a zero-length string, and neither field is required, so the same table that
    // refused '' takes this row.
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO Companies (Code, Notes) VALUES (Null, Null)")), 1);

    // The field is added after the table already holds a row, and the table is found although its
    // name is given in lower case. The lambda is called on the spot to pass a filled Field as one
    // argument.
    db.appendField(QStringLiteral("companies"), [] {
        dao::Field f;
        f.name = QStringLiteral("Blank");
        f.type = dao::dbText;
        f.size = 1;
        f.allowZeroLength = true;
        return f;
    }());
    // The rule belongs to the field, not the table: Blank takes '' while Code beside it refuses
    // it. The count is 1 because the insert of '' above was refused and only the Null row exists.
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE Companies SET Blank = ''")), 1);
    // Two characters against a size of 1: an added field has its size enforced like one created
    // with the table.
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("UPDATE Companies SET Blank = 'AB'")); }).number, 3163);
}

TEST_F(DaoSchemaTest, NullAndEmptyTextStayDistinct)
{
    appendCompanies(true);
    db.execute(QStringLiteral("INSERT INTO Companies (Code) VALUES (?)"), {vb::Variant::null()});
    db.execute(QStringLiteral("INSERT INTO Companies (Code) VALUES (?)"), {""});
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Companies WHERE Code IS NULL")).toLong(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Companies WHERE Code = ''")).toLong(), 1);
    // Null sorts ahead of the empty text. column writes Null as <Null>, which is how the two rows
    // can be told apart here.
    EXPECT_EQ(column(db, QStringLiteral("SELECT Code FROM Companies ORDER BY Code")),
              (QStringList{QStringLiteral("<Null>"), QString()}));
}

TEST_F(DaoSchemaTest, AutoNumberNeverReusesANumber)
{
    createRivedorSchema(db);
    // ConNum is left out, so the counter fills it and the three rows get 1, 2 and 3.
    const QString insert = QStringLiteral("INSERT INTO Dozudi_g (VNum, Name) VALUES ('100', ?)");
    for (const char* name : {"A", "B", "C"})
        db.execute(insert, {name});
    // The highest numbers are the ones removed. A counter that took the largest remaining number
    // plus one would hand out 2 next.
    EXPECT_EQ(db.execute(QStringLiteral("DELETE * FROM Dozudi_g WHERE ConNum >= 2")), 2);
    db.execute(insert, {"D"});
    // The row added after the delete gets 4, as 2 and 3 were used once already.
    EXPECT_EQ(column(db, QStringLiteral("SELECT ConNum FROM Dozudi_g ORDER BY ConNum")),
              (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
}

TEST_F(DaoSchemaTest, DuplicateKeyRaises3022WithoutRegardToCase)
{
    appendCompanies(true);
    // The uniqueness comes from an index made by SQL, so the index has to compare as the field
    // does. With an exact comparison 'ACME' would slip in beside 'acme'.
    db.execute(QStringLiteral("CREATE UNIQUE INDEX CompanyCode ON Companies (Code)"));
    db.execute(QStringLiteral("INSERT INTO Companies (Code) VALUES ('acme')"));
    const Raised r = raisedBy([&] { db.execute(QStringLiteral("INSERT INTO Companies (Code) VALUES ('ACME')")); });
    EXPECT_EQ(r.number, 3022);
    // Only the opening of the long message is compared.
    EXPECT_TRUE(r.description.startsWith(QLatin1String("The changes you requested to the table were not successful")));
}

// CREATE TABLE in Jet's DDL gives the fields the schema layer gives: text compared and sorted without
// regard to case, its size enforced, a counter that numbers the rows.
TEST_F(DaoSchemaTest, TablesMadeBySqlKeepTheSchemaLayersRules)
{
    // T is the name of the table and of its first field, so the statements below also show that
    // the two are kept apart. [Code No] needs its brackets because of the blank.
    db.execute(QStringLiteral("CREATE TABLE T (T TEXT(5), ID COUNTER, Memo1 MEMO, Amount CURRENCY, Seen DATETIME, "
                              "Done YESNO, [Code No] CHAR(3) NOT NULL, CONSTRAINT PK PRIMARY KEY ([Code No]))"));
    const QString insert = QStringLiteral("INSERT INTO T (T, [Code No]) VALUES (?, ?)");
    // ID and Done are not given: the counter numbers the rows 1 to 3 in this order, and Done is
    // left to its default.
    for (const auto& [t, code] : std::vector<std::pair<const char*, const char*>>{
             {"Smith", "A1"}, {"apple", "B2"}, {"Zed", "C3"}})
        db.execute(insert, {t, code});

    // The search ignores case, but the text comes back as it was stored.
    EXPECT_EQ(column(db, QStringLiteral("SELECT T FROM T WHERE T = ?"), {"SMITH"}), QStringList{"Smith"});
    // By character codes both capitals would come before apple.
    EXPECT_EQ(column(db, QStringLiteral("SELECT T FROM T ORDER BY T")), (QStringList{"apple", "Smith", "Zed"}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList{"1", "2", "3"}));
    // A YESNO field that was given no value reads as False, not Null.
    EXPECT_EQ(column(db, QStringLiteral("SELECT Done FROM T WHERE ID = 1")), QStringList{"False"});

    // Each entry breaks one rule, with the error number it must raise: six characters for TEXT(5),
    // an empty text where none was allowed, a1 against the existing key A1, a missing NOT NULL
    // field, and four characters for CHAR(3). The unused key D4 keeps the first two from failing
    // as duplicates instead.
    struct Refused {
        const char* sql;
        QStringList params;
        long number;
    } refused[] = {
        {"INSERT INTO T (T, [Code No]) VALUES (?, ?)", {"abcdef", "D4"}, 3163},
        {"INSERT INTO T (T, [Code No]) VALUES (?, ?)", {"", "D4"}, 3315},
        {"INSERT INTO T (T, [Code No]) VALUES (?, ?)", {"dup", "a1"}, 3022},
        {"INSERT INTO T (T) VALUES (?)", {"none"}, 3314},
        {"UPDATE T SET [Code No] = ? WHERE ID = 1", {"ABCD"}, 3163},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.sql);
        dao::Params params;
        for (const QString& p : r.params)
            params << p;
        EXPECT_EQ(raisedBy([&] { db.execute(QString::fromUtf8(r.sql), params); }).number, r.number);
    }
    // The wording is the same as for a table built through appendTableDef.
    EXPECT_EQ(raisedBy([&] { db.execute(insert, {"abcdef", "D4"}); }).description,
              QStringLiteral("The field is too small to accept the amount of data you attempted to add.  "
                             "Try inserting or pasting less data."));

    // The declared types must also be readable as DAO fields: TEXT(5) as dbText of size 5, COUNTER
    // as the auto-increment attribute, NOT NULL as required.
    const dao::Field t = db.fieldInfo(QStringLiteral("T"), QStringLiteral("T"));
    EXPECT_EQ(t.type, dao::dbText);
    EXPECT_EQ(t.size, 5);
    EXPECT_EQ(db.fieldInfo(QStringLiteral("T"), QStringLiteral("ID")).attributes, dao::dbAutoIncrField);
    EXPECT_EQ(db.fieldInfo(QStringLiteral("T"), QStringLiteral("Memo1")).type, dao::dbMemo);
    EXPECT_EQ(db.fieldInfo(QStringLiteral("T"), QStringLiteral("Amount")).type, dao::dbCurrency);
    EXPECT_TRUE(db.fieldInfo(QStringLiteral("T"), QStringLiteral("Code No")).required);

    // A column added later is checked too. The UPDATE needs the three rows from above, since on an
    // empty table it would write nothing and raise nothing.
    db.execute(QStringLiteral("ALTER TABLE T ADD COLUMN Extra TEXT(2)"));
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("UPDATE T SET Extra = 'abc'")); }).number, 3163);
    // An unknown type name and a table name already in use have their own numbers, 3292 and 3010.
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("CREATE TABLE U (A WIDGET)")); }).number, 3292);
    EXPECT_EQ(raisedBy([&] { db.execute(QStringLiteral("CREATE TABLE T (A TEXT)")); }).number, 3010);
}

TEST_F(DaoSchemaTest, FieldsKeepTheirDaoTypeSizeAndRules)
{
    dao::TableDef t = db.createTableDef(QStringLiteral("AllTypes"));
    // A counter is a Long with an attribute, not a type of its own.
    t.createField(QStringLiteral("Counter"), dao::dbLong).attributes = dao::dbAutoIncrField;
    t.createField(QStringLiteral("Code"), dao::dbText, 12).allowZeroLength = true;
    // No rule is set here, so the case below pins the defaults: zero length not allowed, not
    // required.
    t.createField(QStringLiteral("Strict"), dao::dbText, 3);
    t.createField(QStringLiteral("Notes"), dao::dbMemo).allowZeroLength = true;
    t.createField(QStringLiteral("Amount"), dao::dbLong).required = true;
    // The names are built from the type constants, so dbBoolean becomes F1 and dbDate F8, which is
    // how the cases below refer to them.
    for (const int type : {dao::dbBoolean, dao::dbByte, dao::dbInteger, dao::dbCurrency, dao::dbSingle, dao::dbDouble,
                           dao::dbDate})
        t.createField(QStringLiteral("F%1").arg(type), type);
    db.appendTableDef(t);

    struct Case {
        QString name;
        int type;
        int size;
        long attributes;
        bool allowZeroLength;
        bool required;
    };
    // Size is 0 for whatever is not dbText, the memo included. CODE is spelled unlike the created
    // field to take the lookup through its case folding.
    const Case cases[] = {
        {QStringLiteral("Counter"), dao::dbLong, 0, dao::dbAutoIncrField, false, false},
        {QStringLiteral("CODE"), dao::dbText, 12, 0, true, false},
        {QStringLiteral("Strict"), dao::dbText, 3, 0, false, false},
        {QStringLiteral("Notes"), dao::dbMemo, 0, 0, true, false},
        {QStringLiteral("Amount"), dao::dbLong, 0, 0, false, true},
        {QStringLiteral("F1"), dao::dbBoolean, 0, 0, false, false},
        {QStringLiteral("F2"), dao::dbByte, 0, 0, false, false},
        {QStringLiteral("F3"), dao::dbInteger, 0, 0, false, false},
        {QStringLiteral("F5"), dao::dbCurrency, 0, 0, false, false},
        {QStringLiteral("F6"), dao::dbSingle, 0, 0, false, false},
        {QStringLiteral("F7"), dao::dbDouble, 0, 0, false, false},
        {QStringLiteral("F8"), dao::dbDate, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const dao::Field f = db.fieldInfo(QStringLiteral("alltypes"), c.name);
        // Upper-casing both sides leaves open which spelling fieldInfo reports.
        EXPECT_EQ(f.name.toUpper(), c.name.toUpper());
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.attributes, c.attributes);
        EXPECT_EQ(f.allowZeroLength, c.allowZeroLength);
        EXPECT_EQ(f.required, c.required);
    }
    EXPECT_EQ(raisedBy([&] { db.fieldInfo(QStringLiteral("AllTypes"), QStringLiteral("Nope")); }).number, 3265);
    // Amount is required and left out, and the message must name it together with its table.
    const Raised r = raisedBy([&] { db.execute(QStringLiteral("INSERT INTO AllTypes (Code) VALUES ('x')")); });
    EXPECT_EQ(r.number, 3314);
    EXPECT_TRUE(r.description.contains(QLatin1String("AllTypes.Amount")));
}

TEST_F(DaoSchemaTest, ValuesComeBackAsTheirVariantTypes)
{
    dao::TableDef t = db.createTableDef(QStringLiteral("V"));
    // The order of this list is the order of the columns, and the INSERT without a column list
    // below depends on it.
    for (const int type : {dao::dbBoolean, dao::dbByte, dao::dbInteger, dao::dbLong, dao::dbDouble, dao::dbDate, dao::dbText})
        t.createField(QStringLiteral("F%1").arg(type), type);
    db.appendTableDef(t);
    const QDateTime when(QDate(2006, 12, 31), QTime(22, 30, 15));
    // The C++ type of each argument picks the Variant type, hence the explicit widths: int16_t for
    // Integer, int32_t for Long.
    db.execute(QStringLiteral("INSERT INTO V VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {true, uint8_t(200), int16_t(-300), int32_t(100000), 2.5, when, "text"});
    db.execute(QStringLiteral("INSERT INTO V (F1) VALUES (False)"));

    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM V"));
    const std::pair<const char*, vb::Variant> expected[] = {
        {"F1", true}, {"F2", uint8_t(200)}, {"F3", int16_t(-300)}, {"F4", int32_t(100000)},
        {"F7", 2.5},  {"F8", when},         {"F10", "text"},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        // The type is compared apart from the value, so that a 200 coming back as something other
        // than a Byte is noticed.
        EXPECT_EQ(rs[QString::fromUtf8(name)].type(), value.type());
        EXPECT_TRUE(rs[QString::fromUtf8(name)] == value);
    }
    // The second row was given F1 alone, so its F10 must read as Null. Both lookups use lower-case
    // names.
    rs.moveNext();
    EXPECT_TRUE(rs[QStringLiteral("f1")] == vb::Variant(false));
    EXPECT_TRUE(rs[QStringLiteral("f10")].isNull());
}

TEST_F(DaoSchemaTest, TablesAndFieldsAreFoundWithoutRegardToCase)
{
    createRivedorSchema(db);
    // The order of the names is part of the expectation, not just the set.
    EXPECT_EQ(db.tableNames(), (QStringList{"Listing", "Dozudi_g", "Relatives", "Categories", "gState", "gCountry",
                                            "Keys", "Ratings", "Reports", "Alerts"}));
    EXPECT_TRUE(db.tableExists(QStringLiteral("LISTING")));
    // qryState exists, but as a stored query, and those do not count as tables.
    EXPECT_FALSE(db.tableExists(QStringLiteral("qryState")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("Nothing")));
    EXPECT_EQ(db.fieldNames(QStringLiteral("ratings")), (QStringList{"rValue", "rText"}));
    EXPECT_EQ(db.fieldNames(QStringLiteral("DOZUDI_G")).size(), 11);
    EXPECT_EQ(db.fieldInfo(QStringLiteral("dozudi_g"), QStringLiteral("e-mail")).size, 80);

    const Raised exists = raisedBy([&] {
        dao::TableDef t = db.createTableDef(QStringLiteral("LISTING"));
        t.createField(QStringLiteral("X"), dao::dbText, 1);
        db.appendTableDef(t);
    });
    EXPECT_EQ(exists.number, 3010);
    // The message repeats the name as the caller spelled it, not as the existing table has it.
    EXPECT_EQ(exists.description, QStringLiteral("Table 'LISTING' already exists."));
    // A table definition without fields cannot be appended.
    EXPECT_EQ(raisedBy([&] { db.appendTableDef(db.createTableDef(QStringLiteral("Empty"))); }).number, 3264);
    EXPECT_EQ(raisedBy([&] { db.fieldNames(QStringLiteral("Nothing")); }).number, 3265);

    // A name is enough here, because the calls are meant to fail on the lookup: 3191 where the
    // field already exists in another spelling, 3265 where the table itself is missing.
    dao::Field dup;
    dup.name = QStringLiteral("VENDOR_NUMBER");
    EXPECT_EQ(raisedBy([&] { db.appendField(QStringLiteral("Listing"), dup); }).number, 3191);
    EXPECT_EQ(raisedBy([&] { db.appendField(QStringLiteral("Nothing"), dup); }).number, 3265);
}

TEST_F(DaoSchemaTest, StoredQueriesReadAsTables)
{
    createRivedorSchema(db);
    // Inserted out of order and with one lower-case entry, so AB, il, QC below can come only from
    // the query's own case-blind sorting.
    for (const char* s : {"QC", "il", "AB"})
        db.execute(QStringLiteral("INSERT INTO gState (State) VALUES (?)"), {s});
    EXPECT_TRUE(db.queryDefExists(QStringLiteral("QRYSTATE")));
    EXPECT_FALSE(db.queryDefExists(QStringLiteral("Listing")));
    EXPECT_EQ(column(db, QStringLiteral("SELECT * FROM qrystate")), (QStringList{"AB", "il", "QC"}));
    // A bare query name opens like a SELECT * from it.
    EXPECT_EQ(column(db, QStringLiteral("qryState")), (QStringList{"AB", "il", "QC"}));

    // The pattern [a-m]* lets AB and il through and drops QC, so the query yields AB! and IL!.
    db.createQueryDef(QStringLiteral("qryUpper"), QStringLiteral("SELECT UCase([State]) & \"!\" AS S FROM gState WHERE State LIKE \"[a-m]*\""));
    // The outer WHERE compares with a computed column, and that comparison must ignore case as
    // well for 'il!' to find IL!.
    EXPECT_EQ(column(db, QStringLiteral("SELECT S FROM qryUpper WHERE S = 'il!' ORDER BY S")), QStringList{"IL!"});
    EXPECT_EQ(raisedBy([&] { db.createQueryDef(QStringLiteral("qrystate"), QStringLiteral("SELECT 1")); }).number, 3012);
}

TEST_F(DaoSchemaTest, CompleteSchemaOfTheThreeFilesBuilds)
{
    createRivedorSchema(db);
    addSampleRows(db);
    // The security and configuration tables live in databases of their own, beside the main one.
    auto security = create(QStringLiteral("gSecplg.mdb"));
    createSecuritySchema(security);
    EXPECT_EQ(security.fieldNames(QStringLiteral("gSecurity")).size(), 34);
    auto config = create(QStringLiteral("gConfig.mdb"));
    createConfigSchema(config);
    EXPECT_EQ(config.fieldNames(QStringLiteral("gConfig")).size(), 15);
    EXPECT_EQ(db.fieldNames(QStringLiteral("Listing")).size(), 27);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM Listing")).toLong(), 4);
    // Val is also the name of a Jet function; the brackets make it the field.
    EXPECT_EQ(scalar(db, QStringLiteral("Select [Val] from Keys where Key = 'v20'")).toText(), QStringLiteral("YES"));
}

}  // namespace
