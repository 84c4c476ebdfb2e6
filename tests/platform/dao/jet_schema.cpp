/*
 * Builds databases for the tests: one main schema with its saved queries, two separate settings
 * schemas, and a small set of rows for the main one. The functions work on a database the caller
 * has already opened, and leave closing it and any transaction to the caller. Tables are described
 * in full through a TableDef and then appended, mostly by way of one shared helper. The sample
 * rows go into the main schema's tables, so createRivedorSchema must have run on the same database
 * first.
 */
#include "jet_schema.h"

#include <utility>
#include <vector>

namespace testing_dao {

namespace {

// The name is only pointed to, which suits the string literals used below. Size stays 0 for memo
// columns, which take no length.
struct Column {
    const char* name;
    int type;
    int size = 0;
};

// Collects all columns in a TableDef before appending it, so the flags set on the fields are part
// of the table when it is created.
void appendTable(dao::Database& db, const char* name, const std::vector<Column>& columns)
{
    dao::TableDef t = db.createTableDef(QString::fromUtf8(name));
    for (const Column& c : columns) {
        dao::Field& f = t.createField(QString::fromUtf8(c.name), c.type, c.size);
        // Text columns must accept empty strings because the sample rows use "" freely, as in
        // Address2 of vendor 100.
        if (c.type == dao::dbText || c.type == dao::dbMemo)
            f.allowZeroLength = true;
    }
    db.appendTableDef(t);
}

// Shorthand for tables whose columns are all text of one size.
std::vector<Column> textColumns(std::initializer_list<const char*> names, int size)
{
    std::vector<Column> out;
    for (const char* n : names)
        out.push_back({n, dao::dbText, size});
    return out;
}

}  // namespace

void createRivedorSchema(dao::Database& db)
{
    using dao::dbMemo;
    using dao::dbText;
    // Vendor_Number is text of 12 characters, the same as VNum in Dozudi_g, whose sample rows
    // refer to it by value. No index or relation is declared, so nothing here enforces that link
    // or uniqueness.
    appendTable(db, "Listing",
                {{"Vendor_Number", dbText, 12}, {"Company_Name", dbText, 75}, {"Address1", dbText, 120},
                 {"Address2", dbText, 120},     {"City", dbText, 50},         {"State", dbText, 50},
                 {"ZipCode", dbText, 20},       {"Country", dbText, 50},      {"WebSite", dbText, 80},
                 {"EMail", dbText, 80},         {"Telephone", dbText, 30},    {"Fax", dbText, 30},
                 {"Cell", dbText, 30},          {"AltPhone", dbText, 30},     {"Pager", dbText, 30},
                 {"Notes", dbMemo},             {"Last_Update", dbText, 30},  {"Last_By", dbText, 30},
                 {"Logo_Path", dbText, 255},    {"Category", dbText, 35},     {"Rating", dbText, 1},
                 {"xField1", dbText, 255},      {"xField2", dbText, 255},     {"xField3", dbText, 255},
                 {"xField4", dbText, 255},      {"xField5", dbText, 255},     {"xField6", dbText, 255}});

    // Built by hand because appendTable has no way to mark a column as self-numbering.
    dao::TableDef people = db.createTableDef(QStringLiteral("Dozudi_g"));
    people.createField(QStringLiteral("VNum"), dbText, 12).allowZeroLength = true;
    // The database fills this number in, so inserts leave it out.
    people.createField(QStringLiteral("ConNum"), dao::dbLong).attributes = dao::dbAutoIncrField;
    for (const auto& [name, size] : std::vector<std::pair<const char*, int>>{
             {"Name", 50}, {"Title", 50}, {"Home", 30}, {"Work", 30}, {"Cellular", 30}, {"Pager", 30},
             {"E-Mail", 80}, {"xField1", 255}})
        people.createField(QString::fromUtf8(name), dbText, size).allowZeroLength = true;
    people.createField(QStringLiteral("Notes"), dbMemo).allowZeroLength = true;
    db.appendTableDef(people);

    appendTable(db, "Relatives", textColumns({"Parent", "Child"}, 15));
    appendTable(db, "Categories", {{"Category", dbText, 35}});
    appendTable(db, "gState", {{"State", dbText, 50}});
    appendTable(db, "gCountry", {{"Country", dbText, 50}});
    appendTable(db, "Keys", {{"Key", dbText, 30}, {"Val", dbText, 40}});
    appendTable(db, "Ratings", {{"rValue", dbText, 2}, {"rText", dbText, 50}});
    appendTable(db, "Reports", {{"RepTitle", dbText, 80}, {"RepSQL", dbMemo}, {"MinAccess", dbText, 1}});
    appendTable(db, "Alerts", textColumns({"AlertUser", "AlertType", "AlertPr"}, 255));

    // These sort on reading, so their results don't depend on the order in which rows were
    // inserted.
    db.createQueryDef(QStringLiteral("qryState"), QStringLiteral("SELECT State FROM gState ORDER BY State;"));
    db.createQueryDef(QStringLiteral("qryCountry"), QStringLiteral("SELECT Country FROM gCountry ORDER BY Country;"));
    db.createQueryDef(QStringLiteral("qryCategory"), QStringLiteral("SELECT Category FROM Categories ORDER BY Category;"));
}

// Every setting is text, including those that look like flags or numbers, and no row is inserted,
// so the table starts empty.
void createSecuritySchema(dao::Database& db)
{
    appendTable(db, "gSecurity",
                textColumns({"AutoInc", "SysClose", "DispInfo", "RegAdd", "RegEdit", "RegDel", "Lookup", "ROPrint",
                             "AddNotes", "WebLinks", "MaxScreen", "ConAssoc", "XLinks", "CatBK", "CatTrans",
                             "PPreview", "ModRate", "RepCreate", "WMark", "repHeader", "NextNum", "NoteFont",
                             "OutFont", "OutCellWidth", "CallBG", "CallFG", "OutBG", "OutFG", "OutBG2", "OutFG2",
                             "RepBG", "RepImage", "StCat", "StCountry"},
                            255));
}

// Shares many column names with gSecurity but in a different order, so the two must be read by
// name and not by position.
void createConfigSchema(dao::Database& db)
{
    appendTable(db, "gConfig",
                textColumns({"DozudiPath", "DozudiBackup", "AutoInc", "NextNum", "SysClose", "DispInfo", "Lookup",
                             "RegAdd", "RegDel", "RegEdit", "ROPrint", "WebLinks", "AddNotes", "fFlag1", "fFlag5"},
                            255));
}

// Runs one statement per row and lets any error reach the caller, so a failure part way leaves it
// to the caller's transaction whether earlier rows stay.
void addSampleRows(dao::Database& db)
{
    // Nineteen columns and nineteen placeholders, bound by position, so a new column needs a value
    // at the same place in every row below. Logo_Path, Last_Update, Last_By and xField2 to xField6
    // are given no value.
    const QString company = QStringLiteral(
        "INSERT INTO Listing (Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, WebSite, "
        "EMail, Telephone, Fax, Cell, AltPhone, Pager, Notes, Category, Rating, xField1) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const dao::Params none = {};
    const auto row = [&](std::initializer_list<vb::Variant> values) { db.execute(company, dao::Params(values)); };
    row({"100", "ACME SUPPLY", "1 MAIN ST", "", "SPRINGFIELD", "IL", "62701", "USA", "WWW.ACME.TEST", "SALES@ACME.TEST",
         "555-0100", "555-0101", "555-0102", "", "555-0103", "Good supplier", "GENERAL", "2", "12-3456789"});
    // Covers an ampersand in a name and a line break inside a memo.
    row({"101", "BOLTS & NUTS", "2 SIDE RD", "UNIT 4", "SHELBYVILLE", "IL", "62565", "USA", "", "", "555-0200", "", "",
         "", "", "Line one\r\nLine two", "ELECTRICAL", "5", ""});
    // Covers accented letters, a Null memo as against the empty one of vendor 103, and rating 9,
    // which has no entry in Ratings.
    row({"102", QStringLiteral("ÉCLAIR SERVICES"), "3 RUE HAUTE", "", "MONTRÉAL", "QC", "H2X 1Y4", "CANADA", "", "",
         "555-0300", "", "", "", "", vb::Variant::null(), "INACTIVE", "9", ""});
    row({"103", "ZEBRA CRANES", "4 DOCK LN", "", "OGDENVILLE", "IL", "62000", "USA", "", "", "555-0400", "", "", "", "",
         "", "GENERAL", "0", ""});

    const QString person = QStringLiteral(
        "INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1, Notes) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // JOHN SMITH appears with the same details under vendors 100 and 101, so a name alone doesn't
    // identify a person's row. Vendor 102 has nobody.
    for (const dao::Params& p : std::vector<dao::Params>{
             {"100", "JOHN SMITH", "MANAGER", "555-1000", "12", "", "", "JOHN@ACME.TEST", "NONE", ""},
             {"100", "MARY JONES", "BUYER", "", "14", "", "", "", "NONE", "Prefers e-mail"},
             {"101", "JOHN SMITH", "MANAGER", "555-1000", "12", "", "", "JOHN@ACME.TEST", "NONE", ""},
             {"103", QStringLiteral("ÅSA BERG"), "OWNER", "", "", "555-4000", "", "", "NONE", ""}})
        db.execute(person, p);

    // Not in alphabetical order, so qryCategory has to sort: it gives ELECTRICAL, GENERAL,
    // INACTIVE.
    for (const char* c : {"GENERAL", "INACTIVE", "ELECTRICAL"})
        db.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES (?)"), {c});
    for (const char* s : {"IL", "QC"})
        db.execute(QStringLiteral("INSERT INTO gState (State) VALUES (?)"), {s});
    for (const char* c : {"USA", "CANADA"})
        db.execute(QStringLiteral("INSERT INTO gCountry (Country) VALUES (?)"), {c});
    // The semicolons and the trailing space after STATUS are part of the data, so a comparison
    // with these texts must keep them.
    const std::vector<std::pair<const char*, const char*>> ratings = {
        {"0", "BAD"}, {"1", "POOR"}, {"2", "AVERAGE"}, {"3", "GOOD; ABOVE AVERAGE"}, {"4", "EXCELLENT"},
        {"5", "SUPERIOR; PREFERRED STATUS "}};
    for (const auto& [value, text] : ratings)
        db.execute(QStringLiteral("INSERT INTO Ratings (rValue, rText) VALUES (?, ?)"), {value, text});
    // A row of two empty strings, accepted only because appendTable allows zero length.
    db.execute(QStringLiteral("Insert into Relatives(Parent,Child) values ('','')"), none);
    db.execute(QStringLiteral("Insert into Keys(Key,Val) values ('V20','YES')"), none);
}

}  // namespace testing_dao
