/*
 * Creates the site's databases at the Base or Complete level and checks what they contain against
 * expected values written out here. The Complete contact database is compared column by column
 * with kComplete, the Base one by what it must lack, and the settings databases by column counts
 * and a few stored values. The remaining tests use the schema: they insert values at the size
 * limits, run the stored reports, and try to create a database over an existing one. The tests go
 * through SiteTest, where makeSite has to come before any file is opened.
 */
#include "site.h"

#include "common/site_secrets.h"
#include "platform/vb/error.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

// Puts names in one case so that two lists can be compared without regard to how the database
// spells them.
QStringList upper(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << n.toUpper();
    return out;
}

// Text(n) columns carry their size; Memo and AutoNumber columns none.
struct Column {
    const char* name;
    int type;
    // The size is compared even where it is 0, so a Memo or AutoNumber column that reports a size
    // fails.
    int size;
};

struct TableColumns {
    const char* table;
    std::vector<Column> columns;
};

constexpr Column text(const char* name, int size) { return {name, dao::dbText, size}; }
constexpr Column memo(const char* name) { return {name, dao::dbMemo, 0}; }

// The expected Complete layout. The test compares whole sets of names, so a column added to one of
// these tables has to be added here as well, while the order within a table is free.
const std::vector<TableColumns> kComplete{
    {"Listing",
     {text("Vendor_Number", 12), text("Company_Name", 75), text("Address1", 120), text("Address2", 120), text("City", 50),
      text("State", 50), text("ZipCode", 20), text("Country", 50), text("WebSite", 80), text("EMail", 80),
      text("Telephone", 30), text("Fax", 30), text("Cell", 30), text("AltPhone", 30), text("Pager", 30), memo("Notes"),
      text("Last_Update", 30), text("Last_By", 30), text("Logo_Path", 255), text("Category", 35), text("Rating", 1),
      text("xField1", 255), text("xField2", 255), text("xField3", 255), text("xField4", 255), text("xField5", 255),
      text("xField6", 255)}},
    {"Dozudi_g",
     {text("VNum", 12), {"ConNum", dao::dbLong, 0}, text("Name", 50), text("Title", 50), text("Home", 30), text("Work", 30),
      text("Cellular", 30), text("Pager", 30), text("E-Mail", 80), text("xField1", 255), memo("Notes")}},
    {"Relatives", {text("Parent", 15), text("Child", 15)}},
    {"Categories", {text("Category", 35)}},
    {"gState", {text("State", 50)}},
    {"gCountry", {text("Country", 50)}},
    {"Keys", {text("Key", 30), text("Val", 40)}},
    {"Ratings", {text("rValue", 2), text("rText", 50)}},
    {"Reports", {text("RepTitle", 80), memo("RepSQL"), text("MinAccess", 1)}},
    {"Alerts", {text("AlertUser", 255), text("AlertType", 255), text("AlertPr", 255)}},
};

}  // namespace

TEST_F(SiteTest, CompleteContactDatabaseHoldsEveryTableAndColumn)
{
    makeSite(SchemaLevel::Complete);
    dao::Database db = open(contactFile());
    for (const TableColumns& t : kComplete) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        ASSERT_TRUE(db.tableExists(table));
        QStringList names;
        for (const Column& c : t.columns) {
            SCOPED_TRACE(c.name);
            names << QString::fromLatin1(c.name);
            // names.back() is the column just added, so the list for the set comparison below
            // grows while the columns are checked one at a time.
            const dao::Field f = db.fieldInfo(table, names.back());
            EXPECT_EQ(f.type, c.type);
            EXPECT_EQ(f.size, c.size);
            // The one dbLong column in kComplete is ConNum, which must number itself. The others
            // are text or memo and must accept an empty string.
            if (c.type == dao::dbLong)
                EXPECT_EQ(f.attributes & dao::dbAutoIncrField, dao::dbAutoIncrField);
            else
                EXPECT_TRUE(f.allowZeroLength);
        }
        // The loop above finds missing or wrong columns; this finds extra ones, because both sets
        // must match in full.
        EXPECT_THAT(upper(db.fieldNames(table)), UnorderedElementsAreArray(upper(names)));
    }
    for (const char* query : {"qryState", "qryCountry", "qryCategory"})
        EXPECT_TRUE(db.queryDefExists(QString::fromLatin1(query))) << query;
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories ORDER BY Category")),
                ElementsAre("GENERAL", "INACTIVE"));
}

// The Base level is where the upgrade steps begin, so the tables and columns they add must still
// be absent here.
TEST_F(SiteTest, BaseContactDatabaseHoldsOnlyTheBaseTables)
{
    makeSite(SchemaLevel::Base);
    dao::Database db = open(contactFile());
    for (const char* table : {"Keys", "Ratings", "Reports", "Relatives", "Alerts"})
        EXPECT_FALSE(db.tableExists(QString::fromLatin1(table))) << table;
    EXPECT_FALSE(upper(db.fieldNames(QStringLiteral("Listing"))).contains(QStringLiteral("RATING")));
    EXPECT_FALSE(upper(db.fieldNames(QStringLiteral("Dozudi_g"))).contains(QStringLiteral("NOTES")));
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories")), ElementsAre("GENERAL"));
    // Reading through the saved query shows that qryCategory exists at this level too and gives
    // the same row as the table.
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM qryCategory")), ElementsAre("GENERAL"));
}

TEST_F(SiteTest, SettingsDatabasesHoldOneRowEach)
{
    makeSite(SchemaLevel::Base, QStringLiteral("/srv/data"));
    EXPECT_EQ(open(securityFile()).fieldNames(QStringLiteral("gSecurity")).size(), 34);
    EXPECT_EQ(open(configFile()).fieldNames(QStringLiteral("gConfig")).size(), 15);
    EXPECT_EQ(rows(securityFile(), QStringLiteral("SELECT * FROM gSecurity")).size(), 1);
    // rows() joins the fields of a record with a bar. The path given to makeSite comes back as
    // DozudiPath, and $APP is stored as it stands, not replaced by a folder.
    EXPECT_THAT(rows(configFile(), QStringLiteral("SELECT DozudiPath, DozudiBackup FROM gConfig")), ElementsAre("/srv/data|$APP"));
    // The last field, RepImage, holds a single blank, hence the space after the last bar.
    EXPECT_THAT(rows(securityFile(), QStringLiteral("SELECT AutoInc, SysClose, WMark, OutFont, OutCellWidth, RepImage FROM gSecurity")),
                ElementsAre("1|0|1|8|1200| "));
}

// The values sit exactly on the limits: 12 characters for Vendor_Number and 15 for Parent and
// Child. The category, state and country are in no lookup table, so a constraint tying them to one
// would make the insert fail.
TEST_F(SiteTest, BlankOptionalFieldsAndUnknownLookupsAreAccepted)
{
    makeSite(SchemaLevel::Complete);
    exec(contactFile(),
         QStringLiteral("Insert into Listing(Vendor_Number, Company_Name, Address2, Category, State, Country, Rating) "
                        "values (?, ?, '', 'NO SUCH CATEGORY', 'NO STATE', 'NO COUNTRY', '2')"),
         {QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ACME")});
    exec(contactFile(), QStringLiteral("Insert into Relatives(Parent, Child) values (?, ?)"),
         {QStringLiteral("ABCDEFGHIJKLMNO"), QStringLiteral("123456789012345")});
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Address2 FROM Listing")), ElementsAre(""));
}

TEST_F(SiteTest, DefaultReportsRunAgainstTheSchema)
{
    makeSite(SchemaLevel::Complete);
    addCompanies(2);
    exec(contactFile(), QStringLiteral("Insert into Dozudi_g(VNum, Name, Title) values ('1', 'JANE DOE', 'BUYER')"));
    // The title and the SQL come back as one text, "title|sql".
    const QStringList reports = rows(contactFile(), QStringLiteral("SELECT RepTitle, RepSQL FROM Reports"));
    // The 23 default reports and the attribute report.
    ASSERT_EQ(reports.size(), 24);
    dao::Database db = open(contactFile());
    for (const QString& report : reports) {
        const QString title = report.section(QLatin1Char('|'), 0, 0);
        // Everything after the first bar is taken, so a bar inside the SQL itself does not cut it
        // short.
        const QString sql = report.section(QLatin1Char('|'), 1);
        SCOPED_TRACE(title.toStdString());
        // The error is caught for each report, so one broken statement is recorded under its title
        // and the rest still run.
        try {
            dao::Recordset rs = db.openRecordset(sql);
            EXPECT_GT(rs.fieldCount(), 0);
        } catch (const vb::RuntimeError& e) {
            ADD_FAILURE() << e.joined().toStdString();
        }
    }
}

TEST_F(SiteTest, ExistingFileIsNeverOverwritten)
{
    makeSite(SchemaLevel::Complete);
    addCompanies(1);
    // The call asks for a different level than the file has. The company still being there
    // afterwards shows that the file was not emptied or rebuilt before the exception.
    EXPECT_THROW(CreateContactDatabase(contactFile(), SchemaLevel::Base), vb::RuntimeError);
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Company_Name FROM Listing")), ElementsAre("COMPANY 1"));
}
