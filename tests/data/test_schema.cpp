#include "site.h"

#include "common/site_secrets.h"
#include "platform/vb/error.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

QStringList upper(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << n.toUpper();
    return out;
}

struct TableColumns {
    const char* table;
    QStringList columns;
};

const std::vector<TableColumns> kComplete{
    {"Listing",
     {"Vendor_Number", "Company_Name", "Address1", "Address2", "City", "State", "ZipCode", "Country", "WebSite", "EMail",
      "Telephone", "Fax", "Cell", "AltPhone", "Pager", "Notes", "Last_Update", "Last_By", "Logo_Path", "Category", "Rating",
      "xField1", "xField2", "xField3", "xField4", "xField5", "xField6"}},
    {"Dozudi_g", {"VNum", "ConNum", "Name", "Title", "Home", "Work", "Cellular", "Pager", "E-Mail", "xField1", "Notes"}},
    {"Relatives", {"Parent", "Child"}},
    {"Categories", {"Category"}},
    {"gState", {"State"}},
    {"gCountry", {"Country"}},
    {"Keys", {"Key", "Val"}},
    {"Ratings", {"rValue", "rText"}},
    {"Reports", {"RepTitle", "RepSQL", "MinAccess"}},
    {"Alerts", {"AlertUser", "AlertType", "AlertPr"}},
};

}  // namespace

TEST_F(SiteTest, CompleteContactDatabaseHoldsEveryTableAndColumn)
{
    makeSite(SchemaLevel::Complete);
    dao::Database db = open(contactFile());
    for (const TableColumns& t : kComplete) {
        SCOPED_TRACE(t.table);
        ASSERT_TRUE(db.tableExists(QString::fromLatin1(t.table)));
        EXPECT_THAT(upper(db.fieldNames(QString::fromLatin1(t.table))), UnorderedElementsAreArray(upper(t.columns)));
    }
    for (const char* query : {"qryState", "qryCountry", "qryCategory"})
        EXPECT_TRUE(db.queryDefExists(QString::fromLatin1(query))) << query;
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories ORDER BY Category")),
                ElementsAre("GENERAL", "INACTIVE"));
}

TEST_F(SiteTest, BaseContactDatabaseHoldsOnlyTheBaseTables)
{
    makeSite(SchemaLevel::Base);
    dao::Database db = open(contactFile());
    for (const char* table : {"Keys", "Ratings", "Reports", "Relatives", "Alerts"})
        EXPECT_FALSE(db.tableExists(QString::fromLatin1(table))) << table;
    EXPECT_FALSE(upper(db.fieldNames(QStringLiteral("Listing"))).contains(QStringLiteral("RATING")));
    EXPECT_FALSE(upper(db.fieldNames(QStringLiteral("Dozudi_g"))).contains(QStringLiteral("NOTES")));
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM Categories")), ElementsAre("GENERAL"));
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Category FROM qryCategory")), ElementsAre("GENERAL"));
}

TEST_F(SiteTest, SettingsDatabasesHoldOneRowEach)
{
    makeSite(SchemaLevel::Base, QStringLiteral("/srv/data"));
    EXPECT_EQ(open(securityFile()).fieldNames(QStringLiteral("gSecurity")).size(), 34);
    EXPECT_EQ(open(configFile()).fieldNames(QStringLiteral("gConfig")).size(), 15);
    EXPECT_EQ(rows(securityFile(), QStringLiteral("SELECT * FROM gSecurity")).size(), 1);
    EXPECT_THAT(rows(configFile(), QStringLiteral("SELECT DozudiPath, DozudiBackup FROM gConfig")), ElementsAre("/srv/data|$APP"));
    EXPECT_THAT(rows(securityFile(), QStringLiteral("SELECT AutoInc, SysClose, WMark, OutFont, OutCellWidth, RepImage FROM gSecurity")),
                ElementsAre("1|0|1|8|1200| "));
}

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
    const QStringList reports = rows(contactFile(), QStringLiteral("SELECT RepTitle, RepSQL FROM Reports"));
    ASSERT_EQ(reports.size(), 24);
    dao::Database db = open(contactFile());
    for (const QString& report : reports) {
        const QString title = report.section(QLatin1Char('|'), 0, 0);
        const QString sql = report.section(QLatin1Char('|'), 1);
        SCOPED_TRACE(title.toStdString());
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
    EXPECT_THROW(CreateContactDatabase(contactFile(), SchemaLevel::Base), vb::RuntimeError);
    EXPECT_THAT(rows(contactFile(), QStringLiteral("SELECT Company_Name FROM Listing")), ElementsAre("COMPANY 1"));
}
