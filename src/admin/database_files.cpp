#include "admin/database_files.h"

#include "common/file_names.h"
#include "common/site_secrets.h"
#include "data/frame.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/search_index.h"
#include "data/site_files.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <array>
#include <map>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

void requireFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        fail(76, QStringLiteral("Path not found: '%1'.").arg(folder));
}

// Six letters and digits, the first a letter, as the leftover clean-up recognises them.
QString randomPart()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    part += QLatin1Char(kChars[QRandomGenerator::global()->bounded(52)]);
    for (int i = 1; i < 6; ++i)
        part += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    return part;
}

// ---- temporary files ----------------------------------------------------------------------------------

// A new file in `folder` named prefix + six random characters + suffix, held under sole use from
// before it exists until it has taken its place or is removed again: the leftover clean-up never
// takes it from a running operation.
class Temporary {
public:
    Temporary(const QString& folder, const QString& prefix, const QString& suffix)
    {
        requireFolder(folder);
        for (int tries = 0;; ++tries) {
            name_ = folder + QLatin1Char('/') + prefix + randomPart() + suffix;
            if (QFileInfo::exists(name_) || QFileInfo::exists(journalOf(name_)))
                continue;
            held_ = dao::SoleUse(name_, SoleUsePatience());
            if (!QFileInfo::exists(name_) || tries > 100)
                break;
        }
    }
    ~Temporary()
    {
        if (!placed_ && held_.held()) {
            try {
                held_.removeDatabase();
            } catch (const std::exception&) {
            }
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    const QString& name() const { return name_; }
    dao::SoleUse& held() { return held_; }

    // Writes every byte of `source` into the new file and flushes it to the disk.
    void fillFrom(const QString& source)
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            fail(75, QStringLiteral("Path/File access error: cannot read '%1'.").arg(source));
        QFile out(name_);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(75, QStringLiteral("Path/File access error: cannot write in '%1'.").arg(QFileInfo(name_).absolutePath()));
        QByteArray block;
        while (!(block = in.read(1 << 20)).isEmpty())
            if (out.write(block) != block.size())
                writeFailed();
        if (in.error() != QFileDevice::NoError)
            fail(57, QStringLiteral("Device I/O error reading '%1'.").arg(source));
        if (!out.flush() || ::fsync(out.handle()) != 0)
            writeFailed();
        out.close();
    }

    // Renames the flushed file over `target` (with the target's permissions when it exists) and
    // makes the rename durable.
    void replace(const QString& target)
    {
        if (QFileInfo::exists(target))
            QFile::setPermissions(name_, QFileInfo(target).permissions());
        if (std::rename(QFile::encodeName(name_).constData(), QFile::encodeName(target).constData()) != 0)
            fail(57, QStringLiteral("Device I/O error: '%1' could not take the place of '%2'.").arg(name_, target));
        placed_ = true;
        SyncFolder(QFileInfo(target).absolutePath());
    }

    // Renames the flushed file to `target`, which no file may hold: nothing earlier is replaced.
    void placeAsNew(const QString& target)
    {
        if (::renameat2(AT_FDCWD, QFile::encodeName(name_).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                        RENAME_NOREPLACE) != 0)
            fail(errno == EEXIST ? dao::jet::DatabaseExists : 57,
                 QStringLiteral("Device I/O error: '%1' could not be named '%2'.").arg(name_, target));
        placed_ = true;
        SyncFolder(QFileInfo(target).absolutePath());
    }

    // The file has taken its place under another's care (SoleUse::replaceWith).
    void placed() { placed_ = true; }

private:
    [[noreturn]] void writeFailed()
    {
        fail(errno == ENOSPC ? 61 : 57,
             errno == ENOSPC ? QStringLiteral("Disk full writing '%1'.").arg(name_)
                             : QStringLiteral("Device I/O error writing '%1'.").arg(name_));
    }

    QString name_;
    dao::SoleUse held_;
    bool placed_ = false;
};

// Runs `step` again while it meets a file in use or a lock, within the patience, pausing as the
// frame pauses; the last refusal is the caller's.
template <typename Step>
void withPatience(Step&& step)
{
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 1;; ++attempt) {
        try {
            step();
            return;
        } catch (const vb::RuntimeError& e) {
            if ((e.number() != dao::jet::FileInUse && e.number() != dao::jet::Locked) ||
                std::chrono::milliseconds(waited.elapsed()) >= SoleUsePatience())
                throw;
        }
        const auto left = SoleUsePatience() - std::chrono::milliseconds(waited.elapsed());
        PauseAfterLock(std::min(LockBackoff(attempt, 10, QRandomGenerator::global()->generateDouble()), left));
    }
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

// A database that could not be read or copied: when SQLite's full check finds damage, the refusal
// names it, as a backup's does, rather than the bare error of the step that met it.
void refuseDamaged(const dao::SoleUse& original, const QString& connect)
{
    QStringList faults;
    try {
        dao::Database db = dao::Engine::openDatabase(original, connect);
        faults = db.integrityFaults();
    } catch (const vb::RuntimeError&) {
        return;  // the step's own error says it
    }
    if (!faults.isEmpty())
        fail(dao::jet::UnrecognizedDatabase, QStringLiteral("The database '%1' is damaged: it fails the integrity check: %2.")
                                                 .arg(original.path(), faults.mid(0, 3).join(QStringLiteral("; "))));
}

// A file renamed into place, or a copy removed, leaves a kept key naming a name that is gone or a salt
// no file holds: they go when the work ends, however it ends.
struct PruneKeptKeysAtEnd {
    PruneKeptKeysAtEnd() = default;
    PruneKeptKeysAtEnd(const PruneKeptKeysAtEnd&) = delete;
    PruneKeptKeysAtEnd& operator=(const PruneKeptKeysAtEnd&) = delete;
    ~PruneKeptKeysAtEnd() { site_secrets::pruneDerivedKeys(); }
};

// Whether a database file held here opens with the connect string's password.
bool opensWith(const dao::SoleUse& held, const QString& connect)
{
    try {
        dao::Engine::openDatabase(held, connect).close();
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

// A refusal of the password, said of a file the same password is known to open others of: what may be
// wrong with it.
vb::RuntimeError passwordRefused(const vb::RuntimeError& e, const QString& what)
{
    return vb::RuntimeError(e.source(), e.number(), e.description() + QLatin1Char(' ') + what);
}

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
    const auto databases = [&] {
        return std::array<Compaction, 3>{compactionOf(dataFolder, QStringLiteral("gsecplg")),
                                         compactionOf(configFolder, QStringLiteral("gConfig")),
                                         compactionOf(dataFolder, QStringLiteral("rivedor"))};
    };
    for (const Compaction& c : databases())
        requireFile(c.original);
    const PruneKeptKeysAtEnd prune;
    ClearLeftovers({dataFolder, configFolder});
    for (const Compaction& c : databases()) {
        if (QFileInfo::exists(c.copy) || QFileInfo::exists(journalOf(c.copy)))
            fail(dao::jet::DatabaseExists,
                 QStringLiteral("Database already exists: '%1' belongs to a compaction running now.").arg(c.copy));
    }
    // All of them, before anything changes: one that stays in use stops the repair with every
    // database as it was.
    std::vector<dao::SoleUse> originals;
    std::vector<dao::SoleUse> copies;
    for (const Compaction& c : databases()) {
        originals.emplace_back(c.original, SoleUsePatience());
        copies.emplace_back(c.copy);
    }
    const QString connect = site_secrets::connectString();
    for (size_t i = 0; i < originals.size(); ++i) {
        std::map<QString, long> before;
        try {
            {
                dao::Database db = dao::Engine::openDatabase(originals[i], connect);
                before = contentsOf(db);
            }
            dao::Engine::compactDatabase(originals[i], copies[i], connect);
        } catch (const vb::RuntimeError& e) {
            if (e.number() == dao::jet::NotAValidPassword) {
                for (size_t other = 0; other < originals.size(); ++other)
                    if (other != i && opensWith(originals[other], connect))
                        throw passwordRefused(
                            e, QStringLiteral("The password opens the site's other databases, not '%1': its first bytes are "
                                              "damaged, or it was made with another password.")
                                   .arg(originals[i].path()));
            }
            if (e.number() != dao::jet::FileInUse && e.number() != dao::jet::Locked)
                refuseDamaged(originals[i], connect);
            throw;
        }
        try {
            dao::Database db = dao::Engine::openDatabase(copies[i], connect);
            if (contentsOf(db) != before)
                fail(dao::jet::ReservedError,
                     QStringLiteral("The compacted copy '%1' does not hold what the database holds.").arg(copies[i].path()));
            if (const QStringList faults = db.integrityFaults(); !faults.isEmpty())
                fail(dao::jet::ReservedError, QStringLiteral("The compacted copy '%1' fails the integrity check: %2")
                                                  .arg(copies[i].path(), faults.mid(0, 3).join(QStringLiteral("; "))));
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
    const QFileInfo target(backup);
    requireFolder(target.absolutePath());
    ClearLeftovers({target.absolutePath()});
    const PruneKeptKeysAtEnd prune;
    Temporary copy(target.absolutePath(), target.fileName() + QLatin1Char('.'), QString());
    const QString connect = site_secrets::connectString();
    withPatience([&] { dao::Engine::backupDatabase(database, copy.held(), connect, SoleUsePatience()); });
    QString damage;
    try {
        dao::Database db = dao::Engine::openDatabase(copy.held(), connect);
        damage = ContactDatabaseDamage(db);
    } catch (const vb::RuntimeError& e) {
        damage = e.description();
    }
    if (!damage.isEmpty())
        fail(dao::jet::UnrecognizedDatabase,
             QStringLiteral("The copy of '%1' is damaged: %2.").arg(database, QString(damage).replace(copy.name(), backup)));
    copy.replace(backup);
}

QString NextKeptCopyOf(const QString& database)
{
    const QString folder = QFileInfo(database).absolutePath();
    QString kept = ResolveFileName(JoinPath(folder, QStringLiteral("RIVEDOR.OLD")));
    for (int n = 1; QFileInfo::exists(kept); ++n)
        kept = ResolveFileName(JoinPath(folder, QStringLiteral("RIVEDOR.OLD.%1").arg(n)));
    return kept;
}

namespace {

// Copies the database about to be replaced to a kept copy of its own and answers its name. A
// journal beside it was left by a writer that died; opening the database puts its pages back.
// Should the database not open, the journal goes with the kept copy, where it belongs, and never
// meets the restored file.
QString keepReplaced(const dao::SoleUse& held, const QString& database)
{
    const QString journal = journalOf(database);
    const QString folder = QFileInfo(database).absolutePath();
    const QString kept = NextKeptCopyOf(database);
    if (QFileInfo::exists(journal)) {
        try {
            dao::Database db = dao::Engine::openDatabase(held, site_secrets::connectString());
            db.tableNames();
        } catch (const std::exception&) {
        }
    }
    if (QFileInfo::exists(journal)) {
        Temporary copy(folder, QFileInfo(journalOf(kept)).fileName() + QLatin1Char('.'), QString());
        copy.fillFrom(journal);
        copy.replace(journalOf(kept));
    } else if (QFileInfo::exists(journalOf(kept)) && !QFile::remove(journalOf(kept))) {
        fail(70, QStringLiteral("Permission denied: '%1' cannot be removed.").arg(journalOf(kept)));
    }
    Temporary copy(folder, QFileInfo(kept).fileName() + QLatin1Char('.'), QString());
    copy.fillFrom(database);
    copy.placeAsNew(kept);
    if (QFileInfo::exists(journal) && !QFile::remove(journal))
        fail(70, QStringLiteral("Permission denied: '%1' cannot be removed.").arg(journal));
    return kept;
}

}  // namespace

QString RestoreContactDatabase(const QString& backup, const QString& database)
{
    requireFile(backup);
    const QString folder = QFileInfo(database).absolutePath();
    requireFolder(folder);
    dao::SoleUse held(database, SoleUsePatience());
    ClearLeftovers({folder});
    const QString connect = site_secrets::connectString();

    const PruneKeptKeysAtEnd prune;
    Temporary fresh(folder, QStringLiteral("rivedor-restore-"), QStringLiteral(".mdb"));
    fresh.fillFrom(backup);
    // The copy is what is checked, as it is what takes the database's place; a refusal names the
    // file the administrator chose.
    try {
        dao::Database db = dao::Engine::openDatabase(fresh.held(), connect);
        const QString damage = ContactDatabaseDamage(db);
        if (!damage.isEmpty())
            fail(dao::jet::UnrecognizedDatabase, damage + QLatin1Char('.'));
        // The search index is made from the restored rows, before the file takes the database's place.
        db.beginTrans();
        search_index::Rebuild(db);
        db.commitTrans();
    } catch (const vb::RuntimeError& e) {
        QString description = e.description();
        if (e.number() == dao::jet::NotAValidPassword && QFileInfo::exists(database) && opensWith(held, connect))
            description += QStringLiteral(" The site's password opens its database, not the backup: the backup is another "
                                          "site's, or its first bytes are damaged.");
        throw vb::RuntimeError(e.source(), e.number(),
                               QStringLiteral("The backup '%1' cannot be restored: %2").arg(backup, description.replace(fresh.name(), backup)));
    }
    QString kept;
    if (QFileInfo::exists(database))
        kept = keepReplaced(held, database);
    held.replaceWith(fresh.held());
    fresh.placed();
    return kept;
}
