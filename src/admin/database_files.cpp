#include "admin/database_files.h"

#include "common/file_names.h"
#include "common/site_secrets.h"
#include "data/paths.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <array>
#include <map>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kSource = QStringLiteral("Pellorin");

[[noreturn]] void fail(long number, const QString& description)
{
    throw vb::RuntimeError(kSource, number, description);
}

QString journalOf(const QString& database) { return database + QStringLiteral("-journal"); }

void requireFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        fail(dao::jet::CouldNotFindFile, QStringLiteral("Could not find file '%1'.").arg(path));
}

// ---- copies of whole files ----------------------------------------------------------------------------

// A new file in `folder` whose name follows `pattern` (QTemporaryFile's XXXXXX), kept when closed.
class NewFile {
public:
    NewFile(const QString& folder, const QString& pattern) : file_(folder + QLatin1Char('/') + pattern)
    {
        file_.setAutoRemove(false);
        if (!QFileInfo(folder).isDir())
            fail(76, QStringLiteral("Path not found: '%1'.").arg(folder));
        if (!file_.open())
            fail(75, QStringLiteral("Path/File access error: cannot write in '%1'.").arg(folder));
        name_ = file_.fileName();
    }
    ~NewFile()
    {
        if (!kept_)
            QFile::remove(name_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    const QString& name() const { return name_; }

    // Writes every byte of `source` and flushes the file to the disk.
    void fillFrom(const QString& source)
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            fail(75, QStringLiteral("Path/File access error: cannot read '%1'.").arg(source));
        QByteArray block;
        while (!(block = in.read(1 << 20)).isEmpty())
            if (file_.write(block) != block.size())
                writeFailed();
        if (in.error() != QFileDevice::NoError)
            fail(57, QStringLiteral("Device I/O error reading '%1'.").arg(source));
        if (!file_.flush() || ::fsync(file_.handle()) != 0)
            writeFailed();
        file_.close();
    }

    // Renames the file over `target` (with the target's permissions when it exists) and makes the
    // rename durable.
    void replace(const QString& target)
    {
        if (QFileInfo::exists(target))
            QFile::setPermissions(name_, QFileInfo(target).permissions());
        if (std::rename(QFile::encodeName(name_).constData(), QFile::encodeName(target).constData()) != 0)
            fail(57, QStringLiteral("Device I/O error: '%1' could not take the place of '%2'.").arg(name_, target));
        kept_ = true;
        SyncFolder(QFileInfo(target).absolutePath());
    }

    // The caller takes the file over (it is renamed or removed under another's care).
    void keep() { kept_ = true; }

private:
    [[noreturn]] void writeFailed()
    {
        fail(errno == ENOSPC ? 61 : 57,
             errno == ENOSPC ? QStringLiteral("Disk full writing '%1'.").arg(name_)
                             : QStringLiteral("Device I/O error writing '%1'.").arg(name_));
    }

    QTemporaryFile file_;
    QString name_;
    bool kept_ = false;
};

// Puts a flushed copy of `source` in the place of `target`; the old target stays whole until then.
void copyOver(const QString& source, const QString& target)
{
    const QFileInfo info(target);
    NewFile copy(info.absolutePath(), info.fileName() + QStringLiteral(".XXXXXX"));
    copy.fillFrom(source);
    copy.replace(target);
}

// ---- what a database holds --------------------------------------------------------------------------

// Every table with its number of rows: a compacted copy must hold the same.
std::map<QString, long> contentsOf(dao::Database& db)
{
    std::map<QString, long> contents;
    for (const QString& table : db.tableNames()) {
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table));
        contents[table.toUpper()] = rs.field(0).toLong();
    }
    return contents;
}

// ---- compaction -------------------------------------------------------------------------------------

struct Compaction {
    QString original;
    QString copy;
};

Compaction compactionOf(const QString& folder, const QString& name)
{
    return {ResolveFileName(JoinPath(folder, name + QStringLiteral(".mdb"))),
            ResolveFileName(JoinPath(folder, name + QStringLiteral("X.mdb")))};
}

}  // namespace

QString FailureText(const std::exception& e)
{
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e);
    QString text = runtime ? runtime->joined() : vb::RuntimeError(kSource, 51, QString::fromLocal8Bit(e.what())).joined();
    const QString password = site_secrets::databasePassword();
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("******"));
    return text;
}

void CompactDatabases(const QString& dataFolder, const QString& configFolder)
{
    const std::array<Compaction, 3> databases{compactionOf(dataFolder, QStringLiteral("gsecplg")),
                                              compactionOf(configFolder, QStringLiteral("gConfig")),
                                              compactionOf(dataFolder, QStringLiteral("rivedor"))};
    for (const Compaction& c : databases) {
        requireFile(c.original);
        if (QFileInfo::exists(c.copy) || QFileInfo::exists(journalOf(c.copy)))
            fail(dao::jet::DatabaseExists,
                 QStringLiteral("Database already exists: '%1' was left by an earlier compaction.").arg(c.copy));
    }
    // All of them, before anything changes: one in use stops the repair with every database as it was.
    std::vector<dao::SoleUse> originals;
    std::vector<dao::SoleUse> copies;
    for (const Compaction& c : databases) {
        originals.emplace_back(c.original);
        copies.emplace_back(c.copy);
    }
    const QString connect = site_secrets::connectString();
    for (size_t i = 0; i < databases.size(); ++i) {
        std::map<QString, long> before;
        {
            dao::Database db = dao::Engine::openDatabase(originals[i], connect);
            before = contentsOf(db);
        }
        dao::Engine::compactDatabase(originals[i], copies[i], connect);
        try {
            dao::Database db = dao::Engine::openDatabase(copies[i], connect);
            if (contentsOf(db) != before)
                fail(dao::jet::ReservedError,
                     QStringLiteral("The compacted copy '%1' does not hold what the database holds.").arg(databases[i].copy));
        } catch (...) {
            copies[i].removeDatabase();
            throw;
        }
        originals[i].replaceWith(copies[i]);
    }
}

void BackupContactDatabase(const QString& database, const QString& backup)
{
    requireFile(database);
    const dao::SoleUse held(database);
    {
        // Opening it first puts back what a writer that died left half-done, so the copy is whole;
        // and a database that does not open is no backup to replace the last good one with.
        dao::Database db = dao::Engine::openDatabase(held, site_secrets::connectString());
        db.openRecordset(QStringLiteral("SELECT Count(*) FROM Listing"));
    }
    copyOver(database, backup);
}

QString KeptCopyOf(const QString& database)
{
    return ResolveFileName(JoinPath(QFileInfo(database).absolutePath(), QStringLiteral("RIVEDOR.OLD")));
}

namespace {

// Copies the database about to be replaced to its kept copy. A journal beside it was left by a
// writer that died; opening the database puts its pages back. Should the database not open, the
// journal goes with the kept copy, where it belongs, and never meets the restored file.
void keepReplaced(const dao::SoleUse& held, const QString& database)
{
    const QString journal = journalOf(database);
    const QString kept = KeptCopyOf(database);
    if (QFileInfo::exists(journal)) {
        try {
            dao::Database db = dao::Engine::openDatabase(held, site_secrets::connectString());
            db.tableNames();
        } catch (const std::exception&) {
        }
    }
    if (QFileInfo::exists(journal))
        copyOver(journal, journalOf(kept));
    else if (QFileInfo::exists(journalOf(kept)) && !QFile::remove(journalOf(kept)))
        fail(70, QStringLiteral("Permission denied: '%1' cannot be removed.").arg(journalOf(kept)));
    copyOver(database, kept);
    if (QFileInfo::exists(journal) && !QFile::remove(journal))
        fail(70, QStringLiteral("Permission denied: '%1' cannot be removed.").arg(journal));
}

}  // namespace

void RestoreContactDatabase(const QString& backup, const QString& database)
{
    requireFile(backup);
    const QString folder = QFileInfo(database).absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(76, QStringLiteral("Path not found: '%1'.").arg(folder));
    dao::SoleUse held(database);
    const QString connect = site_secrets::connectString();

    NewFile fresh(folder, QStringLiteral("rivedor-restore-XXXXXX.mdb"));
    fresh.fillFrom(backup);
    dao::SoleUse freshHeld(fresh.name());
    try {
        {
            dao::Database db = dao::Engine::openDatabase(freshHeld, connect);
            if (!db.tableExists(QStringLiteral("Listing")) || !db.tableExists(QStringLiteral("Dozudi_g")))
                fail(dao::jet::UnrecognizedDatabase,
                     QStringLiteral("Unrecognized database format '%1': it is no contact database.").arg(backup));
            db.openRecordset(QStringLiteral("SELECT Count(*) FROM Listing"));
        }
        if (QFileInfo::exists(database))
            keepReplaced(held, database);
        held.replaceWith(freshHeld);
        fresh.keep();
    } catch (...) {
        try {
            freshHeld.removeDatabase();
        } catch (const std::exception&) {
        }
        throw;
    }
}
