/*
 * Sets up a new site on disk: secrets, folders, databases, configuration, optional demo data and,
 * last, the host profile. create() runs the sequence, and its order matters: the secrets have to
 * be settled before the first database, because the databases opened or created directly here go
 * through connect(), and folders must exist before files go into them. The helpers that fill a
 * database take its file name and open it themselves, so they share no connection, only the files.
 * Errors raised while the files are made end up in create(), which turns them into false and a
 * message.
 */
#include "site/site.h"

#include "site/demo_pictures.h"
#include "site/demo_regions.h"

#include "common/site_secrets.h"
#include "data/paths.h"
#include "platform/dao/dao.h"
#include "platform/vb/variant.h"
#include "platform/win32/win32.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>

namespace site {
namespace {

// Asked for at each opening and not kept, so databases made after create() has called
// site_secrets::write go by what site_secrets returns then.
QString connect() { return site_secrets::connectString(); }

dao::Database openFile(const QString& file) { return dao::Engine::openDatabase(file, connect()); }

// Zero length is allowed because empty texts are stored as they are: the demo rows leave out many
// a phone number or address line, and a DAO text field refuses an empty text otherwise.
void addTextField(dao::TableDef& table, const QString& name, int size)
{
    table.createField(name, dao::dbText, size).allowZeroLength = true;
}

// Lets addCompanies() and addPeople() fit their INSERT to the columns the file really has, as
// these can differ with the level the database was created at.
bool hasField(const dao::Database& db, const QString& table, const QString& field)
{
    return db.fieldNames(table).contains(field, Qt::CaseInsensitive);
}

// The order is fixed to month first whatever the machine's locale: 9 March gives 03/09 and the
// year.
QString todayUs() { return QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate::currentDate(), "MM/dd/yyyy"); }

// bounded() gives 0 up to one less than the alphabet's size, so an index is valid as long as the
// alphabet is not empty. A letter may come more than once.
QString randomText(int length, const QString& alphabet)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(static_cast<qsizetype>(QRandomGenerator::system()->bounded(alphabet.size())));
    return text;
}

bool failWith(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The folder must exist already; create() makes it beforehand. A failure to open or commit raises
// error 75, which create() reports.
void writeCompanyInfo(const QString& folder)
{
    QSaveFile f(folder + QStringLiteral("/company.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        vb::raise(75, QStringLiteral("morv-host"));
    f.write("# The site's own company and support details, as the host library hands them out.\n"
            "CompanyName = DEMO MAINTENANCE SITE\n"
            "Address1 = 100 PLANT ROAD\n"
            "Address2 = BUILDING 4\n"
            "City = SPRINGFIELD\n"
            "State = IL\n"
            "ZipCode = 62701\n"
            "Telephone = 555-0100\n"
            "Fax = 555-0101\n"
            "WebSite = www.site.example\n"
            "AdminName = DEMO ADMINISTRATOR\n"
            "AdminPhone = 555-0102\n"
            "SupportNumber = 555-0199\n"
            "SupportEmail = support@site.example\n");
    if (!f.commit())
        vb::raise(75, QStringLiteral("morv-host"));
}

// The host's preferred date format in the order of the user's regional short date, so that the
// add-in's date-format check passes on this machine.
QString preferredDateFormat()
{
    const QString regional = vb::UCase(vb::Trim(win32::regionalShortDate()));
    // Only the first letter decides, so separators and the number of letters play no part: d.M.yy
    // gives DD/MM/YYYY. A format that starts with neither D nor Y, an empty one included, falls
    // through to the month-first form.
    if (regional.startsWith(QLatin1Char('D')))
        return QStringLiteral("DD/MM/YYYY");
    if (regional.startsWith(QLatin1Char('Y')))
        return QStringLiteral("YYYY/MM/DD");
    return QStringLiteral("MM/DD/YYYY");
}

// Whether the program folder's gConfig.mdb already serves another site: it names a data folder other
// than `dataDir` that still holds a contact database, or it is kept under another password.
bool servesAnotherSite(const QString& programDir, const QString& dataDir)
{
    const QString config = ResolveFileCaseInsensitive(programDir, QStringLiteral("gConfig.mdb"));
    // No configuration yet means the program folder is free for this site.
    if (!QFileInfo::exists(config))
        return false;
    QString folder;
    try {
        dao::Database db = openFile(config);
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT DozudiPath FROM gConfig"));
        folder = rs.eof() ? QString() : vb::Trim(rs[QStringLiteral("DozudiPath")].textOrEmpty());
        rs.close();
        db.close();
    } catch (const vb::RuntimeError&) {
        // A file that cannot be opened or read with this site's password counts as another site's,
        // so that create() leaves it alone and does not overwrite it.
        return true;
    }
    // $APP stands for the program folder itself, so it is replaced before paths are compared.
    if (vb::UCase(folder) == QLatin1String("$APP"))
        folder = programDir;
    // Canonical paths make two spellings of one folder, or a link to it, count as the same.
    // canonicalFilePath() is empty for a path that does not exist, so dataDir has to exist by now;
    // create() makes the folders before it asks.
    if (folder.isEmpty() || QFileInfo(folder).canonicalFilePath() == QFileInfo(dataDir).canonicalFilePath())
        return false;
    // A folder that is named but no longer holds a contact database does not keep the program
    // folder taken.
    return QFileInfo::exists(ResolveFileCaseInsensitive(folder, QStringLiteral("rivedor.mdb")));
}

}  // namespace

// The numbers are positions in the HostProfile name lists, counted from 0, so R_USER item 14,
// strAccessLevel, is user[13]. Items not set here stay empty from the constructor. The last path,
// strSiteOverridePath, is empty too, until create() fills it for a site that keeps its own
// configuration.
HostProfile defaultProfile(const Layout& l, const User& user)
{
    HostProfile p;
    p.path = {l.hostDir, l.alertsDir, l.mailDir, l.logDir, l.userDbDir, l.systemDbDir, l.companyInfoDir, QString()};
    p.user[0] = user.account;
    p.user[1] = user.fullName;
    p.user[2] = user.title;
    p.user[3] = QStringLiteral("MANAGEMENT");
    p.user[11] = QStringLiteral("555-0102");
    p.user[12] = QStringLiteral("555-0103");
    p.user[13] = user.accessLevel;
    p.user[14] = QStringLiteral("01/01/2026");
    p.user[15] = user.email;
    p.user[16] = QStringLiteral("1");
    p.flag[4] = QStringLiteral("0");
    p.flag[5] = QStringLiteral("1");
    p.flag[6] = QStringLiteral("0");
    p.flag[7] = QStringLiteral("7");
    p.flag[9] = preferredDateFormat();
    p.flag[10] = QStringLiteral("DEMO SITE");
    p.mail[0] = QStringLiteral("1");
    return p;
}

// The table must be appended before the INSERT, because a TableDef is only a description until
// then. The brackets make sure that Key and Value are read as field names. retryCount is stored as
// text.
void createHostCore(const QString& file, const QString& retryCount)
{
    dao::Database db = dao::Engine::createDatabase(file, connect());
    dao::TableDef keys = db.createTableDef(QStringLiteral("Keys"));
    addTextField(keys, QStringLiteral("Key"), 50);
    addTextField(keys, QStringLiteral("Value"), 255);
    db.appendTableDef(keys);
    db.execute(QStringLiteral("INSERT INTO Keys ([Key], [Value]) VALUES (?, ?)"),
               {QStringLiteral("Retry_Count"), retryCount});
    db.close();
}

// Writes one EMPS row per user, with the account as EmpNumber. Nothing checks for duplicate
// accounts, so the caller must pass each one once.
void createHostStaff(const QString& file, const std::vector<User>& users)
{
    dao::Database db = dao::Engine::createDatabase(file, connect());
    dao::TableDef emps = db.createTableDef(QStringLiteral("EMPS"));
    addTextField(emps, QStringLiteral("EmpNumber"), 20);
    addTextField(emps, QStringLiteral("EmpName"), 50);
    addTextField(emps, QStringLiteral("EmpTitle"), 50);
    addTextField(emps, QStringLiteral("EMail"), 100);
    db.appendTableDef(emps);
    for (const User& u : users)
        db.execute(QStringLiteral("INSERT INTO EMPS (EmpNumber, EmpName, EmpTitle, EMail) VALUES (?, ?, ?, ?)"),
                   {u.account, u.fullName, u.title, u.email});
    db.close();
}

// The new configuration is made complete under a temporary name in the same folder and only then
// takes the place of the old one, so a failure while it is being built does not touch the file in
// use.
void writeConfig(const QString& programDir, const QString& dataDir, const QString& backupDir)
{
    QDir().mkpath(programDir);
    // Found in the same way as in servesAnotherSite(), so the file examined there is the one
    // replaced here.
    const QString target = ResolveFileCaseInsensitive(programDir, QStringLiteral("gConfig.mdb"));
    // Eight random letters keep the temporary name apart from that of another run in the same
    // folder.
    const QString fresh = programDir + QStringLiteral("/gConfig-") +
                          randomText(8, QStringLiteral("abcdefghijklmnopqrstuvwxyz")) + QStringLiteral(".mdb");
    try {
        CreateConfigDatabase(fresh, dataDir, backupDir);
        // Not under an add-in that has the old one open (3045 then).
        const dao::SoleUse old(target);
        // Both files are held for sole use before the swap. The old one comes first, so if an
        // add-in has it open the attempt ends before the new one is taken.
        dao::SoleUse made(fresh);
        old.replaceWith(made);
    } catch (...) {
        // Leaving the try block has already destroyed both SoleUse objects, so the file is no
        // longer held when it is removed. The error then goes on to the caller.
        QFile::remove(fresh);
        throw;
    }
}

// Looks before it inserts, so it can be called again for the same category: in the demo data two
// companies are CONTRACTORS, and the second call adds nothing.
void addCategory(const QString& rivedor, const QString& category)
{
    dao::Database db = openFile(rivedor);
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Category FROM Categories WHERE Category = ?"), {category});
    const bool known = !rs.eof();
    rs.close();
    if (!known)
        db.execute(QStringLiteral("INSERT INTO Categories (Category) VALUES (?)"), {category});
    db.close();
}

void addCompanies(const QString& rivedor, const std::vector<Company>& companies)
{
    // The categories go in before the companies that name them. This is done ahead of the opening
    // below, because addCategory() opens the file itself.
    for (const Company& c : companies)
        addCategory(rivedor, c.category);
    dao::Database db = openFile(rivedor);
    const bool rated = hasField(db, QStringLiteral("Listing"), QStringLiteral("Rating"));
    const QString columns = QStringLiteral(
        "Vendor_Number, Company_Name, Address1, Address2, City, State, ZipCode, Country, WebSite, EMail, "
        "Telephone, Fax, Cell, AltPhone, Pager, Notes, Last_Update, Last_By, Logo_Path, Category, "
        "xField1, xField2, xField3, xField4, xField5, xField6");
    // There are 26 fixed columns, so 25 repeated placeholders and a last one; with Rating there
    // are 27. A change to the column list needs the same change to the count and, in the same
    // position, to params below.
    const QString sql = QStringLiteral("INSERT INTO Listing (%1%2) VALUES (%3%4)")
                            .arg(columns, rated ? QStringLiteral(", Rating") : QString(),
                                 QStringLiteral("?, ").repeated(25) + QStringLiteral("?"),
                                 rated ? QStringLiteral(", ?") : QString());
    db.beginTrans();
    for (const Company& c : companies) {
        dao::Params params = {c.code, c.name, c.address1, c.address2, c.city, c.state, c.zipCode, c.country,
                              c.webSite, c.email, c.telephone, c.fax, QString(), QString(), QString(), c.notes,
                              todayUs(), QStringLiteral("SITE SET-UP"), c.logoPath, c.category,
                              QString(), QString(), QString(), QString(), QString(), QString()};
        // Rating stands last in the statement, so its value has to be appended last as well.
        if (rated)
            params << c.rating;
        db.execute(sql, params);
    }
    db.commitTrans();
    db.close();
}

// companyCode goes into VNum and must be the Vendor_Number of a company for the person to belong
// to it. The picture's path is kept in xField1. E-Mail needs its brackets because of the hyphen.
void addPeople(const QString& rivedor, const std::vector<Person>& people)
{
    dao::Database db = openFile(rivedor);
    const bool notes = hasField(db, QStringLiteral("Dozudi_g"), QStringLiteral("Notes"));
    const QString sql = notes
        ? QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1, Notes) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        : QStringLiteral("INSERT INTO Dozudi_g (VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.beginTrans();
    for (const Person& p : people) {
        dao::Params params = {p.companyCode, p.name, p.title, QString(), p.work, QString(), QString(), p.email,
                              p.photo};
        if (notes)
            params << QString();
        db.execute(sql, params);
    }
    db.commitTrans();
    db.close();
}

void addAssociation(const QString& rivedor, const QString& codeA, const QString& codeB)
{
    dao::Database db = openFile(rivedor);
    if (!db.tableExists(QStringLiteral("Relatives")))
        return;  // the base level has no associations yet
    // The link is stored in both directions, so a search by Parent finds it from either company:
    // 1001 and 1002 give the rows 1001, 1002 and 1002, 1001. An existing pair is not looked for
    // first.
    db.execute(QStringLiteral("INSERT INTO Relatives (Parent, Child) VALUES (?, ?)"), {codeA, codeB});
    db.execute(QStringLiteral("INSERT INTO Relatives (Parent, Child) VALUES (?, ?)"), {codeB, codeA});
    db.close();
}

namespace {
// `table` and `column` are the lookup tables' own names, never a caller's text.
void addLookupEntries(const QString& rivedor, const QString& table, const QString& column, const QStringList& entries)
{
    // The names are put into the statement as text, since a placeholder can stand only for a
    // value; the entries themselves go in as parameters. Duplicates are not filtered here, so the
    // caller passes a list without them.
    dao::Database db = openFile(rivedor);
    db.beginTrans();
    for (const QString& entry : entries)
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {entry});
    db.commitTrans();
    db.close();
}
}  // namespace

// The pictures come first, because the rows hold their paths. Then come the companies and people,
// the lookup lists and last the associations, which refer to company codes already stored. The
// tables must exist, so CreateContactDatabase has to run before this.
void fillDemoData(const QString& rivedor, const QString& picturesDir)
{
    std::vector<Company> companies{
        {"1001", "ACME INDUSTRIAL SUPPLY", "SUPPLIERS", "4", "12 FOUNDRY LANE", "", "SPRINGFIELD", "IL", "62702",
         "UNITED STATES", "555-0110", "555-0111", "SALES@ACME.EXAMPLE", "WWW.ACME.EXAMPLE",
         "Bearings, belts and seals.\r\nNet 30."},
        {"1002", "BOLTWORKS FASTENERS", "MANUFACTURERS", "3", "400 RIVET ROAD", "UNIT 7", "DECATUR", "IL", "62521",
         "UNITED STATES", "555-0120", "", "ORDERS@BOLTWORKS.EXAMPLE", "WWW.BOLTWORKS.EXAMPLE", ""},
        {"1003", "CRANE & HOIST SERVICES", "CONTRACTORS", "5", "9 HARBOR DRIVE", "", "PEORIA", "IL", "61602",
         "UNITED STATES", "555-0130", "555-0131", "SERVICE@CRANEHOIST.EXAMPLE", "", "Annual crane inspections."},
        {"1004", "DELTA ELECTRIC CO.", "CONTRACTORS", "2", "77 VOLT AVENUE", "", "CHAMPAIGN", "IL", "61820",
         "UNITED STATES", "555-0140", "", "", "WWW.DELTAELECTRIC.EXAMPLE", ""},
        {"1005", "EVERGREEN JANITORIAL", "GENERAL", "1", "3 MAPLE COURT", "", "URBANA", "IL", "61801",
         "UNITED STATES", "555-0150", "", "", "", ""},
        {"1006", "FULCRUM MACHINE WORKS", "INACTIVE", "2", "58 MILL STREET", "", "BLOOMINGTON", "IL", "61701",
         "UNITED STATES", "555-0160", "555-0161", "", "", "Closed its machining shop.\r\nKept for the records."},
    };
    std::vector<Person> people{
        {"1001", "JANE MORROW", "ACCOUNT MANAGER", "X210", "JMORROW@ACME.EXAMPLE"},
        {"1001", "LUIS ORTEGA", "INSIDE SALES", "X214", ""},
        {"1002", "PRIYA NAIR", "CUSTOMER SERVICE", "555-0121", "PNAIR@BOLTWORKS.EXAMPLE"},
        {"1003", "TOM HALVERSEN", "FIELD SUPERVISOR", "555-0132", ""},
        {"1004", "ANNA KOWALSKI", "ESTIMATOR", "555-0141", "AKOWALSKI@DELTAELECTRIC.EXAMPLE"},
        {"1005", "WALTER BRANDT", "OPERATIONS LEAD", "555-0151", ""},
        {"1006", "SAMUEL ADEYEMI", "FORMER SHOP FOREMAN", "555-0162", ""},
    };
    // Picture paths are stored as the entry forms store them: trimmed and in upper case.
    for (std::size_t i = 0; i < companies.size(); ++i) {
        // arg() works on the file name part only, so a percent sign in picturesDir is left alone.
        const QString file = picturesDir + QStringLiteral("/companies/%1.png").arg(companies[i].code);
        // The position serves as the style: six companies take styles 0 to 5 and so get six
        // different emblems.
        WritePicture(DemoLogo(companies[i].name, static_cast<int>(i)), file);
        companies[i].logoPath = vb::UCase(file);
    }
    for (std::size_t i = 0; i < people.size(); ++i) {
        // The number counts through the whole list and not per company, so the second person of
        // 1001 gets 1001-2.png and the first of 1002 gets 1002-3.png. Two people never share a
        // file.
        const QString file = picturesDir + QStringLiteral("/people/%1-%2.png").arg(people[i].companyCode).arg(i + 1);
        WritePicture(DemoPortrait(static_cast<int>(i)), file);
        people[i].photo = vb::UCase(file);
    }
    addCompanies(rivedor, companies);
    addPeople(rivedor, people);
    // The entry form's State and Country lists: the countries a site most often deals with and their
    // states or provinces, and whatever the companies hold besides.
    QStringList states;
    QStringList countries;
    // Skips empty texts and repeats and keeps the order of first appearance. The comparison minds
    // upper and lower case, and a code that two countries share gives a single entry.
    auto add = [](QStringList& list, const QString& value) {
        if (!value.isEmpty() && !list.contains(value))
            list << value;
    };
    for (const DemoCountry& d : DemoCountries()) {
        add(countries, QString::fromLatin1(d.country));
        for (const char* region : d.regions)
            add(states, QString::fromLatin1(region));
    }
    // The companies' own values come last, so those already listed are not added again: the six
    // that share IL add it once at most.
    for (const Company& c : companies) {
        add(states, c.state);
        add(countries, c.country);
    }
    addLookupEntries(rivedor, QStringLiteral("gState"), QStringLiteral("State"), states);
    addLookupEntries(rivedor, QStringLiteral("gCountry"), QStringLiteral("Country"), countries);
    addAssociation(rivedor, QStringLiteral("1001"), QStringLiteral("1002"));
    addAssociation(rivedor, QStringLiteral("1003"), QStringLiteral("1004"));
}

namespace {

struct SiblingTable {
    const char* name;
    std::vector<const char*> columns;  // the first is the key, a short code unless it is the only one
    std::vector<const char*> indexes;  // column lists
};
// One database file of a sibling. A sibling can have several such entries: Orlavex has two.
struct SiblingDatabase {
    const char* sibling;
    const char* file;
    std::vector<SiblingTable> tables;
};

// The column order given here is also the order of the values in fillDemoSiblingData(), whose
// INSERT statements name no columns. Moving a column means moving its values there as well.
const std::vector<SiblingDatabase>& siblingDatabases()
{
    static const std::vector<SiblingDatabase> databases = {
        {"Tobrisk", "assetreg.mdb", {{"Equip", {"EquipID", "eManufacturer"}, {"eManufacturer"}}}},
        {"Kesmund", "stockreg.mdb", {{"MfgVend", {"ItemID", "CompName"}, {"CompName"}}}},
        {"Orlavex", "jobplan.mdb",
         {{"JobPlan", {"PlanID", "Contractor"}, {"Contractor"}},
          {"OpenWO", {"WONum", "Contractor", "RoutItem", "RoutType"}, {"Contractor", "RoutItem, RoutType"}},
          {"rTasks", {"TaskID", "RoutItem", "RoutType"}, {"RoutItem, RoutType"}}}},
        {"Orlavex", "jobdone.mdb",
         {{"JobDone", {"WONum", "RoutItem", "RoutType", "Contractor"}, {"Contractor", "RoutItem, RoutType"}}}},
        {"Fenwary", "orderbook.mdb",
         {{"Header", {"PONum", "Supplier", "BillTo", "ShipTo"}, {"Supplier", "BillTo", "ShipTo"}},
          {"DefBT", {"Name"}, {}},
          {"DefST", {"Name"}, {}}}},
    };
    return databases;
}

// Rows for one table of a sibling's file, values in the order of its columns.
void addSiblingRows(const QString& file, const QString& table, int columns, const std::vector<QStringList>& rows)
{
    dao::Database db = openFile(file);
    // Without a column list the statement takes values by position, so a row needs as many values
    // as the table has columns, and columns must be at least 1: 1 gives a single placeholder and 3
    // gives three.
    const QString sql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                            .arg(table, QStringLiteral("?, ").repeated(columns - 1) + QStringLiteral("?"));
    db.beginTrans();
    for (const QStringList& row : rows) {
        dao::Params params;
        for (const QString& value : row)
            params << value;
        db.execute(sql, params);
    }
    db.commitTrans();
    db.close();
}

}  // namespace

void createSiblingFiles(const QString& sibling, const QString& folder)
{
    // Checked before a folder is made. The comparison minds case, as the one in the loop does; a
    // name in another case is refused here and so does not end as a folder without databases.
    if (!HostProfile::siblingNames().contains(sibling))
        vb::raise(5, QStringLiteral("morv-host"));
    if (!QDir().mkpath(folder))
        vb::raise(75, QStringLiteral("morv-host"));
    for (const SiblingDatabase& d : siblingDatabases()) {
        // The loop goes on after a match, since a sibling may own more than one file: for Orlavex
        // both jobplan.mdb and jobdone.mdb are made.
        if (sibling != QLatin1String(d.sibling))
            continue;
        dao::Database db = dao::Engine::createDatabase(folder + QLatin1Char('/') + QLatin1String(d.file), connect());
        for (const SiblingTable& t : d.tables) {
            dao::TableDef table = db.createTableDef(QLatin1String(t.name));
            for (const char* column : t.columns)
                addTextField(table, QLatin1String(column), column == t.columns.front() && t.columns.size() > 1 ? 20 : 75);
            // CREATE INDEX needs the table to exist, so this comes first. The index is named after
            // table and columns, with blanks removed and commas turned into underscores: RoutItem,
            // RoutType on OpenWO gives OpenWO_RoutItem_RoutType.
            db.appendTableDef(table);
            // a company's rows are found by its name without reading the whole table
            for (const char* columns : t.indexes)
                db.execute(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%3)")
                               .arg(QLatin1String(t.name), QString::fromLatin1(columns).remove(QLatin1Char(' '))
                                                              .replace(QLatin1Char(','), QLatin1Char('_')),
                                    QLatin1String(columns)));
        }
        db.close();
    }
}

// The folders come back in the order of siblingNames(). create() stores the list in the profile as
// it is, and fillDemoSiblingData() picks from it by position, so the order must stay.
QStringList createSiblingData(const QString& dir)
{
    QStringList folders;
    for (const QString& sibling : HostProfile::siblingNames()) {
        folders << dir + QLatin1Char('/') + sibling;
        createSiblingFiles(sibling, folders.back());
    }
    return folders;
}

void fillDemoSiblingData(const QStringList& folders)
{
    // The sibling tables know a company by its name and not by its code, so these texts must match
    // the names in fillDemoData() letter for letter.
    const QString acme = QStringLiteral("ACME INDUSTRIAL SUPPLY");
    const QString bolts = QStringLiteral("BOLTWORKS FASTENERS");
    const QString crane = QStringLiteral("CRANE & HOIST SERVICES");
    const QString delta = QStringLiteral("DELTA ELECTRIC CO.");
    const QString evergreen = QStringLiteral("EVERGREEN JANITORIAL");
    const QString fulcrum = QStringLiteral("FULCRUM MACHINE WORKS");
    const QString site = QStringLiteral("DEMO MAINTENANCE SITE");
    const QString contact = QStringLiteral("CONTACT");
    const QString equipment = QStringLiteral("EQUIPMENT");
    // The positions follow siblingNames(): Tobrisk, Kesmund, Orlavex, Fenwary.
    const QString equip = folders.value(0), stock = folders.value(1), jobs = folders.value(2), orders = folders.value(3);
    addSiblingRows(equip + QStringLiteral("/assetreg.mdb"), QStringLiteral("Equip"), 2,
                   {{"PUMP-01", acme}, {"PRESS-02", bolts}, {"LATHE-03", fulcrum}, {"HOIST-04", crane}});
    addSiblingRows(stock + QStringLiteral("/stockreg.mdb"), QStringLiteral("MfgVend"), 2,
                   {{"BRG-6204", acme}, {"BLT-M10", bolts}, {"SEAL-35", acme}});
    addSiblingRows(jobs + QStringLiteral("/jobplan.mdb"), QStringLiteral("JobPlan"), 2,
                   {{"PM-CRANE", crane}, {"PM-PANEL", delta}});
    // RoutType tells what RoutItem holds: a company name for CONTACT, an equipment number for
    // EQUIPMENT. WO-1002 has no contractor and leads to the crane company only through RoutItem,
    // while WO-1003 names PUMP-01, which the Equip rows give to Acme.
    addSiblingRows(jobs + QStringLiteral("/jobplan.mdb"), QStringLiteral("OpenWO"), 4,
                   {{"WO-1001", delta, delta, contact}, {"WO-1002", QString(), crane, contact},
                    {"WO-1003", delta, QStringLiteral("PUMP-01"), equipment}});
    addSiblingRows(jobs + QStringLiteral("/jobplan.mdb"), QStringLiteral("rTasks"), 3,
                   {{"T-01", evergreen, contact}, {"T-02", QStringLiteral("PRESS-02"), equipment}});
    // JobDone has its contractor in the last column, whereas OpenWO has it in the second, so rows
    // cannot be copied from one to the other.
    addSiblingRows(jobs + QStringLiteral("/jobdone.mdb"), QStringLiteral("JobDone"), 4,
                   {{"WO-0901", crane, contact, crane}, {"WO-0902", QStringLiteral("LATHE-03"), equipment, delta}});
    addSiblingRows(orders + QStringLiteral("/orderbook.mdb"), QStringLiteral("Header"), 4,
                   {{"PO-2001", acme, site, site}, {"PO-2002", bolts, site, site}});
    addSiblingRows(orders + QStringLiteral("/orderbook.mdb"), QStringLiteral("DefBT"), 1, {{site}});
    addSiblingRows(orders + QStringLiteral("/orderbook.mdb"), QStringLiteral("DefST"), 1, {{site}});
}

QString generatePassword() { return randomText(6, QStringLiteral("abcdefghijklmnopqrstuvwxyz")); }

// The alphabet leaves out I, O, 0 and 1, which are easily mistaken for one another. The result is
// already in upper case and 7 characters long, so it passes the check in create() unchanged.
QString generateOverrideCode()
{
    return randomText(7, QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"));
}

// Returns true only when the profile has been saved. The checks on the options come before the
// first write, so a refused call leaves the disk as it was.
bool create(const Options& options, QString* error)
{
    const Layout l = Layout::of(options.dir);
    // The profile marks a finished site. It is written last, so a run that broke off earlier is
    // not refused here when it is repeated.
    if (QFileInfo::exists(l.profile))
        return failWith(error, QStringLiteral("%1 already holds a site").arg(l.dir));
    // Needed even when the site gets its own configuration, because servesAnotherSite() has to
    // look into the program folder to decide that.
    if (options.programDir.isEmpty())
        return failWith(error, QStringLiteral("no program folder for gConfig.mdb"));

    site_secrets::reload();
    // The secrets file serves every site made with it: another password would lock the others out.
    const QString keptPassword = site_secrets::databasePassword();
    const QString keptCode = site_secrets::overrideCode();
    // Refused only where an option is given, a kept value exists and the two differ. The code is
    // compared trimmed and in upper case, so a kept code typed in lower case still matches; the
    // password has to match exactly.
    if ((!options.password.isEmpty() && !keptPassword.isEmpty() && options.password != keptPassword) ||
        (!options.overrideCode.isEmpty() && !keptCode.isEmpty() && vb::UCase(vb::Trim(options.overrideCode)) != keptCode))
        return failWith(error, QStringLiteral("the secrets file %1 holds another password or override code, which the "
                                              "sites made with it use; give this site a secrets file of its own "
                                              "(PELLORIN_SECRETS) to use others")
                                   .arg(site_secrets::filePath()));
    // The option wins, then the kept value, and only if both are empty is a new one generated. A
    // further site made with the same secrets file so gets the same password without asking for
    // it.
    QString password = options.password.isEmpty() ? keptPassword : options.password;
    QString code = options.overrideCode.isEmpty() ? keptCode : options.overrideCode;
    if (password.isEmpty())
        password = generatePassword();
    if (code.isEmpty())
        code = generateOverrideCode();
    // Trimmed before the length check, so blanks around a typed code do not count.
    code = vb::UCase(vb::Trim(code));
    if (code.size() != 7)
        return failWith(error, QStringLiteral("the override code must have 7 characters"));
    // Written only if something has changed, so a further site with the same values leaves the
    // file alone. It has to happen before the first database is made, since connect() takes its
    // text from site_secrets.
    if (password != site_secrets::databasePassword() || code != site_secrets::overrideCode()) {
        if (!site_secrets::write(password, code))
            return failWith(error, QStringLiteral("cannot write the secrets file %1").arg(site_secrets::filePath()));
    }

    // hostDir is not listed because mkpath() makes it on the way to the folders below it. The
    // pictures and siblings folders are made later, and only if they are used.
    for (const QString& folder : {l.logDir, l.alertsDir, l.mailDir, l.companyInfoDir, l.userDbDir, l.systemDbDir,
                                  l.dataDir, l.backupDir})
        if (!QDir().mkpath(folder))
            return failWith(error, QStringLiteral("cannot create %1").arg(folder));

    HostProfile profile = defaultProfile(l);
    profile.mail[0] = options.mailAddIn ? QStringLiteral("1") : QStringLiteral("0");
    profile.mail[1] = options.smtpRelay;
    // A program folder's gConfig.mdb serves one site. A further site made with the same build keeps its
    // own in its data folder and is started with that folder as its site override path, which the
    // add-in takes as its data and backup folder and the place of its configuration.
    const bool ownConfig = servesAnotherSite(options.programDir, l.dataDir);
    if (ownConfig) {
        profile.path[7] = l.dataDir;
        // The site folder's name in upper case replaces the default DEMO SITE, so that sites made
        // with one build can be told apart: a folder called north gives NORTH.
        profile.flag[10] = QFileInfo(l.dir).fileName().toUpper();
    }
    try {
        createHostCore(l.systemDbDir + QStringLiteral("/hostcore.mdb"), options.retryCount);
        User admin;
        User clerk{QStringLiteral("1002"), QStringLiteral("PAT CLERK"), QStringLiteral("STORES CLERK"),
                   QStringLiteral("pclerk@site.example"), QStringLiteral("1")};
        createHostStaff(l.userDbDir + QStringLiteral("/hoststaff.mdb"), {admin, clerk});
        const QString rivedor = l.dataDir + QStringLiteral("/rivedor.mdb");
        // The level decides which columns and tables exist; the demo data then adapts to it
        // through hasField() and tableExists().
        CreateContactDatabase(rivedor, options.level);
        CreateSecurityDatabase(l.dataDir + QStringLiteral("/gSecplg.mdb"), options.level);
        // With a configuration of its own, the data folder stands in for all three: the place of
        // gConfig.mdb, the data folder and the backup folder.
        if (ownConfig)
            writeConfig(l.dataDir, l.dataDir, l.dataDir);
        else
            writeConfig(options.programDir, l.dataDir, l.backupDir);
        writeCompanyInfo(l.companyInfoDir);
        if (options.demo)
            fillDemoData(rivedor, l.picturesDir);
        if (options.siblings) {
            // The folders go into the profile, where siblingFolder() finds them. Without this
            // option the entries stay empty, which means not installed.
            profile.siblings = createSiblingData(l.siblingsDir);
            if (options.demo)
                fillDemoSiblingData(profile.siblings);
        }
    } catch (const vb::RuntimeError& e) {
        // Caught first, so that the message comes from joined() even if the type is a
        // std::exception as well.
        return failWith(error, e.joined());
    } catch (const std::exception& e) {
        return failWith(error, QString::fromLocal8Bit(e.what()));
    }
    // Saved only after the steps above have succeeded, so a profile on disk means that its folders
    // and databases have been made.
    return profile.save(l.profile, error);
}

}  // namespace site
