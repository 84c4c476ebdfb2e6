#include "platform/dao/lock_file.h"

#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace dao::detail {

QString lockFileOf(const QString& databasePath)
{
    const qsizetype slash = databasePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = databasePath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? databasePath.left(dot) : databasePath;
    return stem + QStringLiteral(".ldb");
}

LockFile::~LockFile() { release(); }

LockFile::LockFile(LockFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), kind_(other.kind_), path_(std::move(other.path_))
{
}

LockFile& LockFile::operator=(LockFile&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        kind_ = other.kind_;
        path_ = std::move(other.path_);
    }
    return *this;
}

LockFile::Outcome LockFile::tryOnce(Kind kind)
{
    const QByteArray name = QFile::encodeName(path_);
    // A sole holder removes the file on release; a lock got on a removed file is no lock at all.
    for (int round = 0; round < 8; ++round) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && kind == Kind::Shared && (errno == EACCES || errno == EROFS))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Outcome::Unlockable;
        struct flock whole = {};
        whole.l_type = kind == Kind::Sole ? F_WRLCK : F_RDLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EAGAIN || error == EACCES ? Outcome::InUse : Outcome::Unlockable;
        }
        struct stat opened = {}, named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            fd_ = fd;
            kind_ = kind;
            return Outcome::Taken;
        }
        ::close(fd);
    }
    return Outcome::InUse;
}

LockFile::Outcome LockFile::take(const QString& databasePath, Kind kind, std::chrono::milliseconds patience)
{
    release();
    path_ = lockFileOf(QFileInfo(databasePath).absoluteFilePath());
    QElapsedTimer waited;
    waited.start();
    // SQLite's own steps for a busy file: short at first, longer later.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25};
    for (int n = 0;; ++n) {
        const Outcome outcome = tryOnce(kind);
        if (outcome != Outcome::InUse)
            return outcome;
        const auto left = patience - std::chrono::milliseconds(waited.elapsed());
        if (left <= std::chrono::milliseconds(0))
            return outcome;
        const std::chrono::milliseconds step(kSteps[std::min<size_t>(n, std::size(kSteps) - 1)]);
        std::this_thread::sleep_for(std::min(step, left));
    }
}

void LockFile::release() noexcept
{
    if (fd_ < 0)
        return;
    if (kind_ == Kind::Sole)
        ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace dao::detail
