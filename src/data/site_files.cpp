#include "data/site_files.h"

#include "common/file_names.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "data/frame.h"
#include "data/paths.h"
#include "platform/dao/dao.h"
#include "platform/forms/msgbox.h"
#include "platform/vb/variant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool overrideSet() { return !vb::Trim(Host().strSiteOverridePath).isEmpty(); }

// The databases of the site and of this platform, and the copies backups and restores make of them;
// also by a name with blanks or dots after it, which a Windows share and its users take for the same.
bool isDatabaseName(const QString& name)
{
    static const QRegularExpression database(
        QStringLiteral("^(.*\\.mdb|.*\\.ldb|rivedor\\.bak|rivedor\\.old(\\.\\d+)?)[ .]*$"),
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

QStringList SiteFolders()
{
    QStringList folders{Retry().strDataPath, configFolder()};
    try {
        folders << backupFolder();
    } catch (const std::exception&) {
    }
    QStringList distinct;
    for (const QString& f : folders) {
        const QString folder = QFileInfo(ResolveFileName(f)).absoluteFilePath();
        if (!vb::Trim(f).isEmpty() && !distinct.contains(folder))
            distinct << folder;
    }
    return distinct;
}

QString WhyNotWritable(const QString& target)
{
    const QFileInfo info(target);
    const QString real = info.exists()      ? info.canonicalFilePath()
                         : info.isSymLink() ? info.symLinkTarget()
                                            : info.absoluteFilePath();
    if (isDatabaseName(info.fileName()) || isDatabaseName(QFileInfo(real).fileName()))
        return QStringLiteral("The file \"%1\" is one of the site's databases.").arg(target);
    // A link there, even one that leads nowhere yet, would have the file written wherever it leads.
    if (info.isSymLink()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        for (const QString& siteFolder : SiteFolders())
            if (QFileInfo(siteFolder).canonicalFilePath() == folder)
                return QStringLiteral("The file \"%1\" is a link in the site's folder \"%2\".").arg(target, siteFolder);
    }
    struct stat chosen = {};
    if (::stat(QFile::encodeName(target).constData(), &chosen) == 0) {
        for (const QString& folder : SiteFolders())
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (isDatabaseName(name) && sameFile(chosen, folder + QLatin1Char('/') + name))
                    return QStringLiteral("The file \"%1\" is the site's database %2 under another name.")
                        .arg(target, name);
    }
    for (const QString& path : {info.absoluteFilePath(), real}) {
        const QString holders = dao::lockHolders(path);
        if (!holders.isEmpty())
            return QStringLiteral("The file \"%1\" is in use by %2.").arg(target, holders);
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
