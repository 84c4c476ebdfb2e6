// Every built-in report's SQL, stored as the catalogue stores it, runs against the complete schema.
#include "dao_test.h"
#include "jet_schema.h"

#include <QDate>

using namespace testing_dao;

namespace {

// One stored report and what it must return from the sample rows: the number of rows, and the name
// and value of the first column in the first row. The first value depends on the sort order, so it
// checks ORDER BY as well.
struct Report {
    const char* title;
    const char* sql;  // as stored: "~" for an apostrophe, report variables not yet replaced
    long rows;
    const char* firstColumn;
    QString firstValue;
};

// The second test picks reports by position (0, 13, 21 and 24), so a new entry belongs at the end.
// There are four contacts but three distinct names, hence 3 rows where DISTINCT is used; the
// rating report gives 3 because one of the four companies finds no match in RATINGS. ÅSA BERG
// comes first because Å sorts with A. In CALL LIST three company names end in S, and the condition
// on CATEGORY drops one of them, leaving 2.
const Report kReports[] = {
    {"COMPANY LISTING", "SELECT COMPANY_NAME AS [COMPANY] FROM LISTING ORDER BY COMPANY_NAME ASC;", 4, "COMPANY", "ACME SUPPLY"},
    {"CONTACT LISTING (NAMES ONLY)", "SELECT DISTINCT NAME FROM DOZUDI_G ORDER BY NAME ASC;", 3, "NAME", QStringLiteral("ÅSA BERG")},
    {"CONTACT LISTING BY COMPANY",
     "SELECT COMPANY_NAME AS [COMPANY], NAME FROM LISTING, DOZUDI_G WHERE VENDOR_NUMBER = VNUM ORDER BY COMPANY_NAME ASC;",
     4, "COMPANY", "ACME SUPPLY"},
    {"CONTACT LISTING WITH PHONE NUMBERS",
     "SELECT DISTINCT NAME, HOME AS [HOME #], WORK AS [WORK #], CELLULAR AS [CELLULAR #], PAGER AS [PAGER #] FROM "
     "DOZUDI_G ORDER BY NAME ASC;",
     3, "NAME", QStringLiteral("ÅSA BERG")},
    {"CONTACT LISTING BY COMPANY WITH PHONE NUMBERS",
     "SELECT COMPANY_NAME AS [COMPANY], NAME, HOME AS [HOME #], WORK AS [WORK #], CELLULAR AS [CELLULAR #],  "
     "DOZUDI_G.PAGER FROM LISTING, DOZUDI_G WHERE VENDOR_NUMBER = VNUM ORDER BY COMPANY_NAME ASC;",
     4, "COMPANY", "ACME SUPPLY"},
    {"CONTACT LISTING (ALL INFORMATION)",
     "SELECT NAME, TITLE, HOME AS [HOME #], WORK AS [WORK #], CELLULAR AS [CELLULAR #], PAGER AS [PAGER #], [E-MAIL], "
     "NOTES FROM DOZUDI_G ORDER BY NAME ASC;",
     4, "NAME", QStringLiteral("ÅSA BERG")},
    {"CONTACT LISTING BY COMPANY (ALL INFORMATION)",
     "SELECT COMPANY_NAME AS [COMPANY], NAME, TITLE, HOME AS [HOME #], WORK AS [WORK #], CELLULAR AS [CELLULAR #], "
     "DOZUDI_G.PAGER AS [PAGER #], [E-MAIL] AS [EMAIL], DOZUDI_G.NOTES FROM LISTING, DOZUDI_G WHERE VENDOR_NUMBER = "
     "VNUM ORDER BY NAME ASC;",
     4, "COMPANY", "ZEBRA CRANES"},
    {"CONTACT E-MAIL LISTING", "SELECT NAME, [E-MAIL] AS [EMAIL] FROM DOZUDI_G ORDER BY NAME ASC;", 4, "NAME",
     QStringLiteral("ÅSA BERG")},
    {"CONTACT NOTES LISTING", "SELECT NAME, [NOTES] FROM DOZUDI_G ORDER BY NAME ASC;", 4, "NAME", QStringLiteral("ÅSA BERG")},
    {"CONTACT TITLE LISTING", "SELECT NAME, TITLE FROM DOZUDI_G ORDER BY NAME ASC;", 4, "NAME", QStringLiteral("ÅSA BERG")},
    {"COMPANY CODE LISTING (BY CODE)",
     "SELECT VENDOR_NUMBER AS [CODE], COMPANY_NAME AS [COMPANY] FROM LISTING ORDER BY VENDOR_NUMBER ASC;", 4, "CODE", "100"},
    {"COMPANY NOTES LISTING", "SELECT COMPANY_NAME AS [COMPANY], NOTES FROM LISTING ORDER BY COMPANY_NAME ASC;", 4,
     "COMPANY", "ACME SUPPLY"},
    {"COMPANY ADDRESS LISTING",
     "SELECT COMPANY_NAME AS [COMPANY], ADDRESS1 AS [ADDRESS 1], ADDRESS2 AS [ADDRESS 2], CITY, STATE, ZIPCODE AS [ZIP "
     "CODE], COUNTRY FROM LISTING ORDER BY COMPANY_NAME ASC;",
     4, "COMPANY", "ACME SUPPLY"},
    {"COMPANY PHONE NUMBER LISTING",
     "SELECT COMPANY_NAME AS [COMPANY], TELEPHONE AS [TELEPHONE #], FAX AS [FAX #], CELL AS [CELL #], ALTPHONE AS "
     "[ALTERNATE PHONE #], PAGER AS [PAGER #]FROM LISTING ORDER BY COMPANY_NAME ASC;",
     4, "COMPANY", "ACME SUPPLY"},
    {"COMPANY PHONE NUMBER LISTING (BY PHONE NUMBER)",
     "SELECT TELEPHONE AS [TELEPHONE #], COMPANY_NAME AS [COMPANY] FROM LISTING ORDER BY TELEPHONE ASC;", 4,
     "TELEPHONE #", "555-0100"},
    {"COMPANY WEB SITE LISTING",
     "SELECT COMPANY_NAME AS [COMPANY], WEBSITE AS [WEB SITE] FROM LISTING ORDER BY COMPANY_NAME ASC;", 4, "COMPANY",
     "ACME SUPPLY"},
    {"COMPANY E-MAIL LISTING", "SELECT COMPANY_NAME AS [COMPANY], EMAIL FROM LISTING ORDER BY COMPANY_NAME ASC;", 4,
     "COMPANY", "ACME SUPPLY"},
    {"COMPANY WEB SITE & E-MAIL LISTING",
     "SELECT COMPANY_NAME AS [COMPANY], WEBSITE AS [WEB SITE], EMAIL FROM LISTING ORDER BY COMPANY_NAME ASC;", 4,
     "COMPANY", "ACME SUPPLY"},
    {"COMPANY & CATEGORY LISTING (BY CATEGORY)",
     "SELECT CATEGORY, COMPANY_NAME AS [COMPANY] FROM LISTING ORDER BY CATEGORY ASC;", 4, "CATEGORY", "ELECTRICAL"},
    {"COMPANY & CATEGORY LISTING (BY COMPANY)",
     "SELECT COMPANY_NAME AS [COMPANY], CATEGORY FROM LISTING ORDER BY COMPANY_NAME ASC;", 4, "COMPANY", "ACME SUPPLY"},
    {"COMPANY LISTING (ALL INFORMATION)",
     "SELECT VENDOR_NUMBER AS [CODE], COMPANY_NAME AS [COMPANY], ADDRESS1 AS [ADDRESS 1], ADDRESS2 AS [ADDRESS 2], "
     "CITY, STATE, ZIPCODE AS [ZIP CODE], COUNTRY, WEBSITE AS [WEB SITE], EMAIL, TELEPHONE AS [TELEPHONE #], FAX AS "
     "[FAX #], CELL AS [CELL #], ALTPHONE AS [ALTERNATE PHONE #], PAGER AS [PAGER #], NOTES, CATEGORY FROM LISTING "
     "ORDER BY VENDOR_NUMBER ASC;",
     4, "CODE", "100"},
    {"COMPANY RATING LISTING",
     "SELECT COMPANY_NAME AS [COMPANY], RTEXT AS [RATING] FROM LISTING, RATINGS WHERE RATING=RVALUE ORDER BY "
     "COMPANY_NAME ASC;",
     3, "COMPANY", "ACME SUPPLY"},
    {"COMPANY CODE LISTING (BY COMPANY)",
     "SELECT COMPANY_NAME AS [COMPANY], VENDOR_NUMBER AS [CODE] FROM LISTING ORDER BY COMPANY_NAME ASC;", 4, "COMPANY",
     "ACME SUPPLY"},
    {"COMPANY ATTRIBUTE REPORT",
     "SELECT CATEGORY, COMPANY_NAME AS [COMPANY], XFIELD1 AS [ATTR1], XFIELD2 AS [ATTR2], XFIELD3 AS [ATTR3], XFIELD4 "
     "AS [ATTR4], XFIELD5 AS [ATTR5], XFIELD6 AS [ATTR6] FROM LISTING ORDER BY CATEGORY ASC;",
     4, "CATEGORY", "ELECTRICAL"},
    // Reports an administrator writes: apostrophes stored as "~", report variables, Jet functions.
    {"CALL LIST",
     "SELECT COMPANY_NAME & ~ (~ & CITY & ~)~ AS [COMPANY], ~_!UN_~ AS [PREPARED FOR], FORMAT(NOW(), ~_!DF_~) AS "
     "[PRINTED] FROM LISTING WHERE UCASE(CATEGORY) <> ~inactive~ AND COMPANY_NAME LIKE ~*S~ ORDER BY COMPANY_NAME;",
     2, "COMPANY", "BOLTS & NUTS (SHELBYVILLE)"},
    {"TOP RATED",
     "SELECT TOP 2 COMPANY_NAME AS [COMPANY], RTEXT AS [RATING] FROM LISTING INNER JOIN RATINGS ON LISTING.RATING = "
     "RATINGS.RVALUE WHERE LAST_BY IS NULL OR LAST_BY <> ~_!CU_~ ORDER BY RVALUE DESC;",
     2, "COMPANY", "BOLTS & NUTS"},
};

// As the report runner prepares stored SQL: "~" back to an apostrophe, then each variable in turn,
// apostrophes inside a value doubled.
QString prepared(const QString& stored)
{
    // This is the pattern style of VB's Format, where DD and YYYY may be capitals. It serves
    // twice: as the value of _!DF_, which a report hands to FORMAT in its SQL, and to format _!CD_
    // here.
    const QString dateFormat = QStringLiteral("MM/DD/YYYY");
    // Taken once, so that the date and the time put into a report belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // The user name contains an apostrophe on purpose: without the doubling below, it would end
    // its SQL literal early and CALL LIST would not parse.
    const std::pair<const char*, QString> variables[] = {
        {"_!DF_", dateFormat},
        {"_!CD_", vb::Format(now, dateFormat)},
        {"_!CT_", vb::Format(now, QStringLiteral("hh:mm:ss am/pm"))},
        {"_!CU_", QStringLiteral("PONEIL")},
        {"_!UN_", QStringLiteral("PAT O'NEIL")},
        {"_!UT_", QStringLiteral("PLANNER")},
        {"_!UC_", QStringLiteral("1")},
    };
    // The tildes have to go before any value is put in; afterwards, a tilde inside a value would
    // be turned into an apostrophe too. The copy is needed because replace changes the string it
    // is called on.
    QString sql = QString(stored).replace(QLatin1Char('~'), QLatin1Char('\''));
    // For the user name, ~_!UN_~ has become '_!UN_' by now and ends as 'PAT O''NEIL', which SQL
    // reads back with a single apostrophe. The surrounding quotes come from the stored text, not
    // from the value.
    for (const auto& [name, value] : variables)
        sql.replace(QLatin1String(name), QString(value).replace(QLatin1Char('\''), QLatin1String("''")));
    return sql;
}

// Adds no set-up of its own: each test creates the database, its schema and the sample rows
// itself.
class DaoReportsTest : public DaoTest {};

TEST_F(DaoReportsTest, EveryBuiltInReportRunsAgainstTheCompleteSchema)
{
    auto db = create(QStringLiteral("rivedor.mdb"));
    createRivedorSchema(db);
    addSampleRows(db);
    // Title and SQL are bound as parameters, so quotes, brackets and tildes in a report reach the
    // table unchanged.
    for (const Report& r : kReports)
        db.execute(QStringLiteral("INSERT INTO Reports (RepTitle, RepSQL, MinAccess) VALUES (?, ?, '0')"),
                   {r.title, r.sql});
    // Closing and opening again makes the reports run on what was written to the file, not on the
    // state of the connection that created it.
    db.close();

    auto reports = open(QStringLiteral("rivedor.mdb"));
    for (const Report& r : kReports) {
        SCOPED_TRACE(r.title);
        // The SQL is read back from the Reports table and not taken from kReports, so a text cut
        // short or altered in storage would fail here.
        const QString stored =
            scalar(reports, QStringLiteral("Select RepSQL from Reports where RepTitle = ?"), {r.title}).toText();
        auto rs = reports.openRecordset(prepared(stored));
        EXPECT_EQ(rs.recordCount(), r.rows);
        // Reading a field without a current row raises an error, so an empty report has to stop
        // the test before the last check.
        ASSERT_FALSE(rs.eof());
        // The name is the alias where the report gives one, such as COMPANY for COMPANY_NAME, and
        // otherwise the column's own name.
        EXPECT_EQ(rs.fieldName(0), QString::fromUtf8(r.firstColumn));
        EXPECT_EQ(rs.field(0).toText(), r.firstValue);
    }
}

TEST_F(DaoReportsTest, ReportsShowWhatTheirColumnsPromise)
{
    auto db = create(QStringLiteral("rivedor.mdb"));
    createRivedorSchema(db);
    addSampleRows(db);

    // É sorts with E, which puts ÉCLAIR SERVICES between BOLTS & NUTS and ZEBRA CRANES and not
    // after Z.
    EXPECT_EQ(column(db, prepared(QString::fromUtf8(kReports[0].sql))),
              (QStringList{"ACME SUPPLY", "BOLTS & NUTS", QStringLiteral("ÉCLAIR SERVICES"), "ZEBRA CRANES"}));

    // This report's SQL has no space between [PAGER #] and FROM, so the closing bracket alone must
    // end the alias. The aliases themselves contain spaces and #, and must come through whole.
    auto phones = db.openRecordset(prepared(QString::fromUtf8(kReports[13].sql)));
    QStringList names;
    for (int i = 0; i < phones.fieldCount(); ++i)
        names << phones.fieldName(i);
    EXPECT_EQ(names, (QStringList{"COMPANY", "TELEPHONE #", "FAX #", "CELL #", "ALTERNATE PHONE #", "PAGER #"}));
    // Fields are found by alias, again without regard to case. The recordset is still on its first
    // row, ACME SUPPLY.
    EXPECT_EQ(phones[QStringLiteral("pager #")].toText(), QStringLiteral("555-0103"));

    // CALL LIST covers the whole path of a variable: the doubled apostrophe of the user name must
    // come back as one, and the date pattern must work inside the SQL.
    auto call = db.openRecordset(prepared(QString::fromUtf8(kReports[24].sql)));
    EXPECT_EQ(call[QStringLiteral("PREPARED FOR")].toText(), QStringLiteral("PAT O'NEIL"));
    // The database formats NOW() itself, and Qt supplies the date to compare with. Qt's pattern
    // needs small dd and yyyy, unlike the one used in prepared.
    EXPECT_EQ(call[QStringLiteral("PRINTED")].toText(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));

    // RATING is both a column of LISTING and the alias of RTEXT here. The WHERE clause must use
    // the column to join with RVALUE, while the result shows the alias, so the field holds the
    // word AVERAGE and not the stored rating value.
    auto rating = db.openRecordset(prepared(QString::fromUtf8(kReports[21].sql)));
    EXPECT_EQ(rating[QStringLiteral("RATING")].toText(), QStringLiteral("AVERAGE"));
}

}  // namespace
