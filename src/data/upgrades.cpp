/*
 * Brings an older rivedor.mdb up to date at start-up. CheckVersionUpgrades looks for each step's
 * marker in Keys, runs the steps whose marker is missing in list order, then turns to the indexes,
 * which have no marker. A step comes in two halves: an apply function that only changes the
 * database handed to it, and a wrapper that sends it through runStep, which adds the write lock,
 * the second look at the marker and the error code. V20 alone also changes gSecplg.mdb and
 * gConfig.mdb. The hook behind checkpoint is the one piece of state kept between calls.
 */
#include "data/upgrades.h"

#include "data/defaults.h"
#include "data/frame.h"
#include "data/frmVersionUpdate.h"
#include "data/frmWait.h"
#include "data/paths.h"
#include "data/search_index.h"
#include "data/upgrade_steps.h"
#include "platform/forms/form.h"
#include "platform/forms/services.h"
#include "platform/vb/error.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// A function-local static is built on first use, so a hook may be set before this file's other
// statics exist. It starts empty, which turns the checkpoints off.
upgrade_points::Hook& hook()
{
    static upgrade_points::Hook h;
    return h;
}

// Shared by all the steps' error reports; the PL code passed to runStep is what tells one failed
// step from another.
const QString kUpdateFailed = QStringLiteral("Update Failed");
const QString kUpdateSentence = QStringLiteral("Attempt to update the system has failed.");

// Zero length is allowed because empty strings are stored on purpose: the Relatives row of V20
// holds two, and ATTR5H and ATTR6H of V37 have an empty Val.
dao::Field textField(const QString& name, int size)
{
    dao::Field f;
    f.name = name;
    f.type = dao::dbText;
    f.size = size;
    f.allowZeroLength = true;
    return f;
}

dao::Field memoField(const QString& name)
{
    dao::Field f;
    f.name = name;
    f.type = dao::dbMemo;
    f.allowZeroLength = true;
    return f;
}

// The fields are gathered in memory first; the table is made by appendTableDef from the finished
// definition, so a field pushed later would not reach it.
void createTable(dao::Database& db, const QString& name, const std::vector<dao::Field>& fields)
{
    dao::TableDef t = db.createTableDef(name);
    for (const dao::Field& f : fields)
        t.fields.push_back(f);
    db.appendTableDef(t);
}

// A plain insert: applyV20 creates Keys without a unique index, so a step run twice would leave
// its keys there twice. The marker check in runStep prevents that. The values are bound, so the
// question mark and number signs in MAPSS stay data and are not read as SQL.
void insertKey(dao::Database& db, const QString& key, const QString& value)
{
    db.execute(QStringLiteral("Insert into Keys(Key,Val) values (?,?)"), {key, value});
}

void insertKeys(dao::Database& db, std::initializer_list<std::pair<const char*, const char*>> rows)
{
    for (const auto& [key, value] : rows)
        insertKey(db, QString::fromLatin1(key), QString::fromLatin1(value));
}

// One step as one database operation: the write lock is taken before the marker is looked at again,
// so an instance that ran the step meanwhile is seen, and the step's changes commit with its marker.
template <typename Changes>
void runStep(const QString& code, const QString& step, Changes&& changes)
{
    RunDatabaseOperation(code, kUpdateFailed, kUpdateSentence, [&](DbSession& s) {
        dao::Database& db = s.openLocked(DataFile(QStringLiteral("rivedor.mdb")));
        // The order of the two tests matters: hasMarker raises an error without Keys, and V20 is
        // the step that creates it. A missing Keys therefore counts as a missing marker.
        if (db.tableExists(QStringLiteral("Keys")) && upgrade_steps::hasMarker(db, step))
            return;
        changes(s, db);
        // Reached with the changes made but not yet committed, so a hook that throws here tests
        // the loss of a whole step.
        upgrade_steps::checkpoint(step + QStringLiteral(".end"));
    });
}

// gConfig column -> gSecurity column
constexpr std::array<std::pair<const char*, const char*>, 13> kLegacySettings{{
    {"AutoInc", "AutoInc"},
    {"NextNum", "NextNum"},
    {"SysClose", "SysClose"},
    {"DispInfo", "DispInfo"},
    {"Lookup", "Lookup"},
    {"RegAdd", "RegAdd"},
    {"RegDel", "RegDel"},
    {"RegEdit", "RegEdit"},
    {"ROPrint", "ROPrint"},
    {"WebLinks", "WebLinks"},
    {"AddNotes", "AddNotes"},
    {"fFlag1", "repHeader"},
    {"fFlag5", "RepImage"},
}};

// Moves the legacy settings of gConfig into gSecurity. Both files commit before rivedor.mdb, whose
// marker commits last; a column already "X" was moved by a run whose last commit failed.
void moveLegacySettings(DbSession& s)
{
    dao::Database& config = s.openForWrite(JoinPath(ProgramFolder(), QStringLiteral("gConfig.mdb")));
    dao::Database& security = s.openForWrite(DataFile(QStringLiteral("gSecplg.mdb")));
    dao::Recordset rs = config.openRecordset(QStringLiteral("SELECT * from gConfig"));
    if (!rs.eof()) {
        for (const auto& [from, to] : kLegacySettings) {
            const QString value = rs[QString::fromLatin1(from)].textOrEmpty();
            // Copying an "X" would overwrite the real value. Example: a first run copies AutoInc
            // "1" and marks it, then rivedor.mdb fails to commit; the second run finds "X", skips
            // the column, and gSecurity keeps the "1".
            if (value == QStringLiteral("X"))
                continue;
            // A placeholder cannot stand for a column name, so the names go into the text; they
            // come from the constant table above, while the value from the file is bound.
            security.execute(QStringLiteral("UPDATE gSecurity SET %1 = ?").arg(QString::fromLatin1(to)), {value});
            config.execute(QStringLiteral("UPDATE gConfig SET %1 = 'X'").arg(QString::fromLatin1(from)));
        }
    }
    rs.close();
    upgrade_steps::checkpoint(QStringLiteral("V20.copy"));
    // gSecurity goes first: if the second commit fails, gConfig still has its values and the next
    // run copies them again. The other way round, the columns would be marked "X" with their
    // values stored nowhere.
    security.commitTrans();
    config.commitTrans();
}

// The notices: the loading notice goes when the first step starts, the upgrade notice stays up
// through the later steps.
void showUpgradeNotice()
{
    forms::holder<frmWait>().unload();
    frmVersionUpdate& notice = forms::get<frmVersionUpdate>();
    notice.setVisible(true);
    notice.refresh();
}

// Uses peek and tests for null, as a start-up with nothing to upgrade gets here without the notice
// ever having been made.
void hideUpgradeNotice()
{
    if (frmVersionUpdate* notice = forms::holder<frmVersionUpdate>().peek())
        notice->hide();
}

// The first start-up of a database without Keys upgrades it to V20 only; the rest waits for the next.
void fallBackToV20()
{
    // Also reached when a marker cannot be read partway through the steps; UpgradeToV20 then looks
    // at its own marker again under the lock and changes nothing if it is there.
    upgrade_steps::checkpoint(QStringLiteral("V20.missing"));
    UpgradeToV20();
    hideUpgradeNotice();
    forms::DoEvents();
}

// Unlike upgrade_steps::Step, whose function works on a database already open, run opens the file
// and handles its own transaction and error report.
struct Step {
    const char* marker;
    void (*run)();
};

// V20 must stay first, since it creates Keys, where the others put their markers. RECORDROWS1 must
// come after V20 and V33, which create the Reports and Alerts tables it puts triggers on.
constexpr std::array<Step, 9> kSteps{{
    {"V20", &UpgradeToV20},
    {"V30", &UpgradeToV30},
    {"V31", &UpgradeToV31},
    {"V33", &UpgradeToV33},
    {"V37", &UpgradeToV37},
    {"V40", &ApplyUpgradeV40Keys},
    {"CASCADES1", &AddSiblingCascades},
    {"COMPANYROWS1", &AddCompanyRows},
    {"RECORDROWS1", &AddRecordRows},
}};

// Compares the text of the markers, as comparing the pointers would compare addresses. The sizes
// are compared first so that the index stays within both lists. With V37 and V40 swapped in one
// list, it answers false at index 4 and the build stops.
constexpr bool sameMarkers()
{
    if (kSteps.size() != upgrade_steps::kSteps.size())
        return false;
    for (size_t i = 0; i < kSteps.size(); ++i)
        if (std::string_view(kSteps[i].marker) != std::string_view(upgrade_steps::kSteps[i].marker))
            return false;
    return true;
}
static_assert(sameMarkers(), "the start-up runs the steps a complete new file is made of, in the same order");

}  // namespace

namespace upgrade_points {
void setHook(Hook h) { hook() = std::move(h); }
}  // namespace upgrade_points

namespace upgrade_steps {

void checkpoint(const QString& where)
{
    if (hook())
        hook()(where);
}

// Only the presence of the row counts; its Val is not looked at, so a marker with another value
// than "YES" still counts as set.
bool hasMarker(dao::Database& db, const QString& step)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from Keys where Key = ?"), {step});
    return !rs.eof();
}

void applyV20(dao::Database& db)
{
    db.appendField(QStringLiteral("Dozudi_g"), memoField(QStringLiteral("Notes")));
    db.appendField(QStringLiteral("Listing"), textField(QStringLiteral("Rating"), 1));
    checkpoint(QStringLiteral("V20.columns"));
    // Deleting before inserting leaves one INACTIVE row whether or not the file already had the
    // category.
    db.execute(QStringLiteral("Delete * from Categories where Category = 'INACTIVE'"));
    db.execute(QStringLiteral("Insert into Categories(Category) values ('INACTIVE')"));
    createTable(db, QStringLiteral("Reports"),
                {textField(QStringLiteral("RepTitle"), 80), memoField(QStringLiteral("RepSQL")),
                 textField(QStringLiteral("MinAccess"), 1)});
    createTable(db, QStringLiteral("Ratings"), {textField(QStringLiteral("rValue"), 2), textField(QStringLiteral("rText"), 50)});
    createTable(db, QStringLiteral("Keys"), {textField(QStringLiteral("Key"), 30), textField(QStringLiteral("Val"), 40)});
    // Gives the companies already in the file a rating, as the column has only just been added to
    // their rows.
    db.execute(QStringLiteral("Update Listing set Rating = '2'"));
    // Written before Relatives and the defaults exist. The marker vouches for them only because
    // the whole step commits at once, so the step must not be split into several transactions.
    db.execute(QStringLiteral("Insert into Keys(Key,Val) values ('V20','YES')"));
    checkpoint(QStringLiteral("V20.marker"));
    createTable(db, QStringLiteral("Relatives"), {textField(QStringLiteral("Parent"), 15), textField(QStringLiteral("Child"), 15)});
    db.execute(QStringLiteral("CREATE INDEX Relatives_Parent ON Relatives (Parent)"));
    db.execute(QStringLiteral("CREATE INDEX Relatives_Child ON Relatives (Child)"));
    db.execute(QStringLiteral("Insert into Relatives(Parent,Child) values ('','')"));
    WriteDefaultRatingsAndReports(db);
}

void applyV30(dao::Database& db)
{
    insertKeys(db, {{"V30", "YES"}, {"PRINTBGCOL", "#EBEBEB"}});
}

void applyV31(dao::Database& db)
{
    insertKeys(db, {{"V31", "YES"},
                    {"DEFMAPPV", "https://maps.google.com/maps"},
                    {"MAPSS", "?f=q&hl=en&q=#ADDR#&ie=UTF8"},
                    {"USEMAPS", "1"}});
}

void applyV33(dao::Database& db)
{
    createTable(db, QStringLiteral("Alerts"),
                {textField(QStringLiteral("AlertUser"), 255), textField(QStringLiteral("AlertType"), 255),
                 textField(QStringLiteral("AlertPr"), 255)});
    checkpoint(QStringLiteral("V33.table"));
    insertKeys(db, {{"V33", "YES"}, {"BCONF", "0"}});
}

void applyV37(dao::Database& db)
{
    // The last two headings are stored empty rather than left out, so that all six keys have a
    // row.
    insertKeys(db, {{"ATTR1H", "EIN / Tax ID"},
                    {"ATTR2H", "Contract #"},
                    {"ATTR3H", "Contract Expiration Date"},
                    {"ATTR4H", "Standard Rate"},
                    {"ATTR5H", ""},
                    {"ATTR6H", ""}});
    InsertAttributeReport(db);
    insertKey(db, QStringLiteral("V37"), QStringLiteral("YES"));
}

void applyV40(dao::Database& db)
{
    insertKeys(db, {{"DISABLML", "0"},
                    {"DISABLEMLSUPP", "0"},
                    {"DISABLEMLACCT", "0"},
                    {"DISABLEMLFREE", "0"},
                    {"ALLOWREGML", "1"},
                    {"ALLOWROML", "1"},
                    {"MLDEFACCOUNT", "0"},
                    {"MLDEFFREE", "0"},
                    {"MLDEFHTML", "0"},
                    {"MLDEFATTACH", "0"},
                    {"USECONSTRAINTS", "0"},
                    {"V40", "YES"}});
}

void applySiblingCascades(dao::Database& db)
{
    dao::TableDef t = db.createTableDef(QStringLiteral("SiblingCascades"));
    // The attribute has to be set before appendTableDef, which creates the table; the rows then
    // get their CascadeID without the writer supplying one.
    t.createField(QStringLiteral("CascadeID"), dao::dbLong).attributes = dao::dbAutoIncrField;
    t.fields.push_back(textField(QStringLiteral("Action"), 10));
    t.fields.push_back(textField(QStringLiteral("OldName"), 75));
    t.fields.push_back(textField(QStringLiteral("NewName"), 75));
    t.fields.push_back(textField(QStringLiteral("DataFile"), 20));
    db.appendTableDef(t);
    insertKey(db, QStringLiteral("CASCADES1"), QStringLiteral("YES"));
}

const char* const kCompanyRows = "CompanyRows";

// AUTOINCREMENT does not hand out a number again, while a rowid can return. Example: rowids 1, 2
// and 3 get numbers 1, 2 and 3; once row 3 is deleted, the next company may take rowid 3 again,
// but its number is 4.
void applyCompanyRows(dao::Database& db)
{
    db.executeNative(QStringLiteral("CREATE TABLE CompanyRows (CompanyRow INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "ListingRow INTEGER NOT NULL UNIQUE)"));
    // Numbers the companies already there; the triggers below see only later inserts and deletes.
    db.executeNative(QStringLiteral("INSERT INTO CompanyRows (ListingRow) SELECT rowid FROM Listing ORDER BY rowid"));
    checkpoint(QStringLiteral("COMPANYROWS1.rows"));
    // OR REPLACE: a number left for a row that went while the triggers were missing is given up, not
    // a reason to refuse the company added now.
    db.executeNative(QStringLiteral("CREATE TRIGGER CompanyRows_insert AFTER INSERT ON Listing BEGIN "
                                    "INSERT OR REPLACE INTO CompanyRows (ListingRow) VALUES (new.rowid); END"));
    db.executeNative(QStringLiteral("CREATE TRIGGER CompanyRows_delete AFTER DELETE ON Listing BEGIN "
                                    "DELETE FROM CompanyRows WHERE ListingRow = old.rowid; END"));
    insertKey(db, QStringLiteral("COMPANYROWS1"), QStringLiteral("YES"));
}

const char* const kRecordRows = "RecordRows";

// One table serves both kinds of record, so the pair of table name and rowid is unique, not the
// rowid. Two reports and one alert with rowids 1, 2 and 1 get numbers 1, 2 and 3.
void applyRecordRows(dao::Database& db)
{
    db.executeNative(QStringLiteral("CREATE TABLE RecordRows (RecordRow INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "TableName TEXT NOT NULL, TableRow INTEGER NOT NULL, UNIQUE (TableName, TableRow))"));
    for (const char* name : {"Reports", "Alerts"}) {
        const QString table = QString::fromLatin1(name);
        // A trigger cannot be created on a table that is missing. The marker is written all the
        // same, so the step does not come back for a table made later.
        if (!db.tableExists(table))
            continue;
        // The single arg fills every %1, once as a quoted value and once as a table name; the
        // names are the constants of the loop.
        db.executeNative(QStringLiteral("INSERT INTO RecordRows (TableName, TableRow) SELECT '%1', rowid FROM %1 ORDER BY rowid")
                             .arg(table));
        db.executeNative(QStringLiteral("CREATE TRIGGER RecordRows_%1_insert AFTER INSERT ON %1 BEGIN "
                                        "INSERT OR REPLACE INTO RecordRows (TableName, TableRow) VALUES ('%1', new.rowid); END")
                             .arg(table));
        db.executeNative(QStringLiteral("CREATE TRIGGER RecordRows_%1_delete AFTER DELETE ON %1 BEGIN "
                                        "DELETE FROM RecordRows WHERE TableName = '%1' AND TableRow = old.rowid; END")
                             .arg(table));
    }
    checkpoint(QStringLiteral("RECORDROWS1.rows"));
    insertKey(db, QStringLiteral("RECORDROWS1"), QStringLiteral("YES"));
}

// Keep the columns and their order in step with the list in categoryIndexCovers: if they differ,
// CoverCategoryIndex drops and rebuilds the index at every start-up. Within one category the
// entries are already sorted by name.
const char* const kCategoryIndex = "CREATE INDEX Listing_Category ON Listing (Category, Company_Name, Vendor_Number)";

// SQLite gives one row per index column, in index order. Without the index there are no rows, and
// the older one gives only two names, so both compare unequal and lead to a rebuild. Upper case
// makes the spelling of the names irrelevant.
bool categoryIndexCovers(dao::Database& db)
{
    dao::Query q = db.prepareNative(QStringLiteral("SELECT name FROM pragma_index_info('Listing_Category') ORDER BY seqno"));
    q.run();
    QStringList columns;
    while (q.next())
        columns << q.text(0).toUpper();
    return columns == QStringList{QStringLiteral("CATEGORY"), QStringLiteral("COMPANY_NAME"), QStringLiteral("VENDOR_NUMBER")};
}

}  // namespace upgrade_steps

void UpgradeToV20()
{
    forms::DoEvents();
    // the defaults are written in the same transaction, so a V20 that is marked has them
    runStep(QStringLiteral("PL364"), QStringLiteral("V20"), [](DbSession& s, dao::Database& db) {
        // Comes before the move of the settings, which commits the two other files on its own: a
        // failure in here leaves both of them untouched.
        upgrade_steps::applyV20(db);
        moveLegacySettings(s);
    });
}

// As in the wrappers below, the marker given to runStep must be the one the apply function
// inserts; otherwise the step would never be seen as done and would run again.
void UpgradeToV30()
{
    runStep(QStringLiteral("PL380"), QStringLiteral("V30"), [](DbSession&, dao::Database& db) { upgrade_steps::applyV30(db); });
}

void UpgradeToV31()
{
    runStep(QStringLiteral("PL381"), QStringLiteral("V31"), [](DbSession&, dao::Database& db) { upgrade_steps::applyV31(db); });
}

void UpgradeToV33()
{
    runStep(QStringLiteral("PL382"), QStringLiteral("V33"), [](DbSession&, dao::Database& db) { upgrade_steps::applyV33(db); });
}

void UpgradeToV37()
{
    runStep(QStringLiteral("PL389"), QStringLiteral("V37"), [](DbSession&, dao::Database& db) { upgrade_steps::applyV37(db); });
}

void ApplyUpgradeV40Keys()
{
    runStep(QStringLiteral("PL392"), QStringLiteral("V40"), [](DbSession&, dao::Database& db) { upgrade_steps::applyV40(db); });
}

void AddSiblingCascades()
{
    runStep(QStringLiteral("PL394"), QStringLiteral("CASCADES1"),
            [](DbSession&, dao::Database& db) { upgrade_steps::applySiblingCascades(db); });
}

void AddCompanyRows()
{
    runStep(QStringLiteral("PL397"), QStringLiteral("COMPANYROWS1"),
            [](DbSession&, dao::Database& db) { upgrade_steps::applyCompanyRows(db); });
}

void AddRecordRows()
{
    runStep(QStringLiteral("PL398"), QStringLiteral("RECORDROWS1"),
            [](DbSession&, dao::Database& db) { upgrade_steps::applyRecordRows(db); });
}

// Looks at the file first without the exclusive lock, so a file that is up to date costs one open
// and shows no notice. A failure is not reported: done still answers false, and the next start-up
// tries again.
void BuildOnce(const std::function<bool(dao::Database&)>& done, const std::function<void(dao::Database&)>& build,
               const std::function<void()>& beforeBuilding)
{
    try {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
        if (done(db))
            return;
        if (beforeBuilding)
            beforeBuilding();
        db.beginExclusiveTrans();
        // Another instance may have finished the same work between the first look and the lock, so
        // the question is asked again before building.
        if (done(db)) {
            db.rollback();
            return;
        }
        build(db);
        db.commitTrans();
    } catch (const std::exception&) {
        // Rolled back with the connection: the file stays as it was.
    }
}

void CoverCategoryIndex(const std::function<void()>& beforeBuilding)
{
    BuildOnce(upgrade_steps::categoryIndexCovers,
              [](dao::Database& db) {
                  // The older index has the same name, so creating the new one over it would fail.
                  // Both statements share BuildOnce's transaction: a failure between them brings
                  // the old index back.
                  db.executeNative(QStringLiteral("DROP INDEX IF EXISTS Listing_Category"));
                  upgrade_steps::checkpoint(QStringLiteral("CategoryIndex.dropped"));
                  db.execute(QString::fromLatin1(upgrade_steps::kCategoryIndex));
              },
              beforeBuilding);
}

void CheckVersionUpgrades()
{
    const QString contactFile = DataFile(QStringLiteral("rivedor.mdb"));
    // Whether each step's marker is missing, as read in the first open: an up-to-date file is checked
    // in one open instead of one a step. Read in order, up to the first missing marker or failed check.
    std::array<std::optional<bool>, kSteps.size()> missingAtStart;
    bool checkFailed = false;
    const bool opened = RunDatabaseOperation(
        QStringLiteral("PL363"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            dao::Database& db = s.open(contactFile);
            // Should the body run a second time, answers from the earlier attempt must not survive
            // into it.
            missingAtStart.fill(std::nullopt);
            // only the open is retried; a check that fails leads to the fallback
            try {
                // Without Keys this raises an error instead of answering, which is how a database
                // from before V20 is recognised.
                missingAtStart[0] = !upgrade_steps::hasMarker(db, QString::fromLatin1(kSteps[0].marker));
                checkFailed = false;
            } catch (const std::exception&) {
                checkFailed = true;
                return;
            }
            // A later check that fails here is made again on its own below, where its failure counts.
            try {
                // The entry before i is set whenever the loop tests it, so it can be dereferenced.
                // Example: with V20 to V33 present and V37 missing, entries 0 to 3 are false,
                // entry 4 is true and entries 5 to 8 stay empty.
                for (size_t i = 1; i < kSteps.size() && !*missingAtStart[i - 1]; ++i)
                    missingAtStart[i] = !upgrade_steps::hasMarker(db, QString::fromLatin1(kSteps[i].marker));
            } catch (const std::exception&) {
            }
        });
    if (!opened)
        return;
    if (checkFailed) {
        fallBackToV20();
        return;
    }
    bool stepRun = false;
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const QString marker = QString::fromLatin1(kSteps[i].marker);
        // Stands for V20 only, whose entry is filled once the first check has gone through; later
        // steps get their answer below.
        bool missing = missingAtStart[0].value_or(false);
        if (i > 0) {
            // After a step has run, the later markers are read afresh.
            if (!stepRun && missingAtStart[i]) {
                missing = *missingAtStart[i];
            } else {
                try {
                    // Goes out of scope with the try block, so this connection is gone before run
                    // opens the file again for its write lock.
                    dao::Database db = OpenDatabaseFile(contactFile);
                    missing = !upgrade_steps::hasMarker(db, marker);
                } catch (const std::exception&) {
                    fallBackToV20();
                    return;
                }
            }
        }
        if (!missing)
            continue;
        upgrade_steps::checkpoint(marker + QStringLiteral(".missing"));
        showUpgradeNotice();
        kSteps[i].run();
        stepRun = true;
        forms::DoEvents();
    }
    BuildSearchIndex(showUpgradeNotice);
    // Reached even when no step was missing, but not after a fallback. The notice is passed as a
    // function, so it appears only if the index has to be rebuilt.
    CoverCategoryIndex(showUpgradeNotice);
    hideUpgradeNotice();
}
