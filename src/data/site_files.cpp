#include "data/site_files.h"

#include "common/file_names.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "data/frame.h"
#include "data/paths.h"
#include "platform/dao/dao.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool overrideSet() { return !vb::Trim(Host().strSiteOverridePath).isEmpty(); }

// The databases of the site and of this platform, the copies backups and restores make of them
// (their temporary ones too), their lock files, and the journal, WAL and shared-memory files SQLite
// keeps beside each: a journal written over is a hot journal that a read-only open cannot roll back.
// Also by a name with blanks or dots after it, which a Windows share and its users take for the same.
bool isDatabaseName(const QString& name)
{
    static const QRegularExpression database(
        QStringLiteral("^(.*\\.mdb|.*\\.ldb|rivedor\\.bak(\\.[A-Za-z0-9]{6})?|rivedor\\.old(\\.\\d+)?(-journal)?(\\.[A-Za-z0-9]{6})?)"
                       "[ .]*((-journal|-wal|-shm)[ .]*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return database.match(name).hasMatch();
}

bool sameFile(const struct stat& a, const QString& path)
{
    struct stat b = {};
    return ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString configFolder() { return overrideSet() ? Retry().strDataPath : ProgramFolder(); }

QString backupFolder()
{
    if (overrideSet())
        return Host().strSiteOverridePath;
    dao::Database db = OpenDatabaseFileReadOnly(JoinPath(ProgramFolder(), QStringLiteral("gConfig.mdb")));
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT DozudiBackup FROM gConfig"));
    const vb::Variant value = rs.eof() ? vb::Variant::null() : rs[QStringLiteral("DozudiBackup")];
    const QString folder = value.isNull() ? QString() : vb::Trim(value.toText());
    if (folder.isEmpty() || vb::UCase(folder) == QStringLiteral("$APP") || vb::UCase(folder) == QStringLiteral("NONE"))
        return ProgramFolder();
    return folder;
}

// ---- leftovers ----------------------------------------------------------------------------------------

// The six characters QTemporaryFile puts for "XXXXXX"; a kept copy's number is never taken for them.
const QString kRandom = QStringLiteral("(?=[0-9]*[A-Za-z])[A-Za-z0-9]{6}");

// Temporary copies by name, with the journal SQLite keeps beside one while it writes.
const QRegularExpression& temporaryCopy()
{
    static const QRegularExpression re(
        QStringLiteral("^(rivedor\\.bak\\.%1|rivedor-restore-%1\\.mdb|rivedor\\.old(\\.\\d+)?(-journal)?\\.%1)(-journal)?$")
            .arg(kRandom),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& compactionCopy()
{
    static const QRegularExpression re(QStringLiteral("^(rivedor|gsecplg|gconfig)x\\.mdb(-journal)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Lock files of temporary copies: all that is left of one killed before it made its file.
const QRegularExpression& temporaryLock()
{
    static const QRegularExpression re(
        QStringLiteral("^(rivedor\\.bak|rivedor-restore-%1|rivedor\\.old(\\.\\d+)?(-journal)?|(rivedor|gsecplg|gconfig)x)\\.ldb$")
            .arg(kRandom),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString withoutJournal(const QString& path)
{
    return path.endsWith(QStringLiteral("-journal"), Qt::CaseInsensitive) ? path.chopped(8) : path;
}

// Removes `file` and its journal under sole use of the file; false when someone holds it.
bool removeUnheld(const QString& file)
{
    try {
        const dao::SoleUse held(file);
        bool removed = true;
        for (const QString& f : {file, file + QStringLiteral("-journal")})
            if (QFileInfo::exists(f) && !QFile::remove(f))
                removed = false;
        return removed;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

namespace {
std::chrono::milliseconds& patience()
{
    static std::chrono::milliseconds value(10000);
    return value;
}
}  // namespace

std::chrono::milliseconds SoleUsePatience() { return patience(); }
void SetSoleUsePatience(std::chrono::milliseconds value) { patience() = value; }

namespace {

QStringList distinctFolders(const QStringList& folders)
{
    QStringList distinct;
    for (const QString& f : folders) {
        const QString folder = QFileInfo(ResolveFileName(f)).absoluteFilePath();
        if (!vb::Trim(f).isEmpty() && !distinct.contains(folder))
            distinct << folder;
    }
    return distinct;
}

// The folders whose databases a written file must not reach: the site's and the host's. Raises the
// error that kept one from being found, so that the guard refuses rather than leave it out.
QStringList guardedFolders()
{
    return distinctFolders({Retry().strDataPath, configFolder(), backupFolder(), ProgramFolder(), Host().strSystemDbPath,
                            Host().strUserDbPath});
}

// A folder as the file system knows it, its links resolved; as given when it does not exist.
QString realFolder(const QString& folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : real;
}

// Where a write to `path` lands: every link on the way followed, the last one's folder resolved too,
// whether or not a file is there yet. `links` gets each link passed; empty when the chain has no end.
QString landingOf(const QString& path, QStringList& links)
{
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray encoded = QFile::encodeName(at);
        struct stat st = {};
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return realFolder(QFileInfo(at).absolutePath()) + QLatin1Char('/') + QFileInfo(at).fileName();
        links << at;
        QByteArray next(PATH_MAX, '\0');
        const ssize_t size = ::readlink(encoded.constData(), next.data(), static_cast<size_t>(next.size()));
        if (size < 0)
            return {};
        next.truncate(size);
        const QString to = QFile::decodeName(next);
        at = QDir::isAbsolutePath(to) ? to : realFolder(QFileInfo(at).absolutePath()) + QLatin1Char('/') + to;
    }
    return {};
}

}  // namespace

QStringList SiteFolders()
{
    QStringList folders{Retry().strDataPath, configFolder()};
    try {
        folders << backupFolder();
    } catch (const std::exception&) {
    }
    return distinctFolders(folders);
}

QString WhyNotWritable(const QString& target)
{
    const auto says = [&](const QString& what) { return QStringLiteral("The file \"%1\" %2").arg(target, what); };
    QStringList links;
    const QString landing = landingOf(target, links);
    if (landing.isEmpty())
        return says(QStringLiteral("is a link that leads round in a circle."));
    for (const QString& name : QStringList{QFileInfo(target).fileName(), QFileInfo(landing).fileName()} + links)
        if (isDatabaseName(QFileInfo(name).fileName()))
            return says(QStringLiteral("is one of the site's databases."));
    QStringList folders;
    try {
        folders = guardedFolders();
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const vb::RuntimeError*>(&e);
        return says(QStringLiteral("cannot be checked: the site's backup folder could not be found (%1).")
                        .arg(error ? error->joined() : QString::fromLocal8Bit(e.what())));
    }
    QStringList realFolders;
    for (const QString& folder : folders)
        realFolders << realFolder(folder);
    // A link there, even one that leads nowhere yet, would have the file written wherever it leads; a
    // link elsewhere that leads there would put a file among the site's databases.
    for (const QString& link : links) {
        const qsizetype at = realFolders.indexOf(realFolder(QFileInfo(link).absolutePath()));
        if (at >= 0)
            return says(QStringLiteral("is a link in the site's folder \"%1\".").arg(folders[at]));
    }
    if (!links.isEmpty()) {
        const qsizetype at = realFolders.indexOf(QFileInfo(landing).absolutePath());
        if (at >= 0)
            return says(QStringLiteral("is a link that leads into the site's folder \"%1\".").arg(folders[at]));
    }
    struct stat chosen = {};
    if (::stat(QFile::encodeName(landing).constData(), &chosen) == 0) {
        for (const QString& folder : folders)
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (isDatabaseName(name) && sameFile(chosen, folder + QLatin1Char('/') + name))
                    return says(QStringLiteral("is the site's database %1 under another name.").arg(name));
    }
    for (const QString& path : {QFileInfo(target).absoluteFilePath(), landing}) {
        const QString holders = dao::lockHolders(path);
        if (!holders.isEmpty())
            return says(QStringLiteral("is in use by %1.").arg(holders));
    }
    return {};
}

bool RefuseProtectedTarget(const QString& target)
{
    const QString why = WhyNotWritable(target);
    if (why.isEmpty())
        return false;
    forms::MsgBox(why + kCrLf + kCrLf + QStringLiteral("Nothing was written. Please choose another file."),
                  forms::vbOKOnly | forms::vbCritical, QStringLiteral("Invalid File"));
    return true;
}

QStringList ClearLeftovers(const QStringList& folders)
{
    QStringList left;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (vb::Trim(folder).isEmpty() || !dir.exists())
            continue;
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names) {
            const QString path = dir.absoluteFilePath(name);
            if (!QFileInfo::exists(path))
                continue;  // went with its copy
            if (temporaryCopy().match(name).hasMatch()) {
                if (!removeUnheld(withoutJournal(path)))
                    left << path;
            } else if (const auto m = compactionCopy().match(name); m.hasMatch()) {
                const QString original = ResolveFileName(dir.absoluteFilePath(m.captured(1) + QStringLiteral(".mdb")));
                if (!QFileInfo(original).isFile() || !removeUnheld(withoutJournal(path)))
                    left << path;
            }
        }
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (temporaryLock().match(name).hasMatch()) {
                // Sole use of a lock file is taken on the file itself, and its release removes it.
                try {
                    const dao::SoleUse held(dir.absoluteFilePath(name));
                } catch (const std::exception&) {
                }
            }
    }
    return left;
}

void ClearSiteLeftovers()
{
    try {
        ClearLeftovers(SiteFolders());
    } catch (const std::exception&) {
    }
}
