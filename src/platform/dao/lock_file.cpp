/*
 * Keeps connections and sole users of a database apart through byte locks on a file beside it.
 * take() drops what the object held, works out the path and tries until its patience ends; both
 * kinds of taker pass the pending byte, then the gate, check that the file still bears its name,
 * and record themselves in a slot. The open descriptor is the lock: while fd_ is not negative the
 * locks stand, and closing it drops them together. Error messages get their names by probing which
 * slots are locked.
 */
#include "platform/dao/lock_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace dao::detail {

namespace {

// The gate and pending bytes are neighbours so that one query can cover both. Slot i starts at 64
// + 64 * i, so the last one, 127, starts at byte 8192.
constexpr off_t kGate = 0;
constexpr off_t kPending = 1;
constexpr off_t kSlotBase = 64;
constexpr off_t kSlotSize = 64;
constexpr int kSlots = 128;

// Returns at once instead of waiting, with the reason left in errno. The structure has to start
// zeroed, as open file description locks require l_pid to be 0.
bool setLock(int fd, short type, off_t start, off_t length)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Whether another open file description holds a lock on the range that a write lock would meet.
bool lockedElsewhere(int fd, off_t start, off_t length)
{
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    // The query turns l_type into F_UNLCK when nothing stands in the way. Locks of this same
    // descriptor never do, and a failed query counts as not locked.
    return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Compares device and inode, so it also gives false when the name is gone or now belongs to a
// newer file.
bool sameFile(int fd, const QByteArray& name)
{
    struct stat opened = {}, named = {};
    return ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// "user\nmachine\npid\n", cut to a slot.
QByteArray identity()
{
    // User and machine are looked up once per process; the process number is added on each call,
    // so a forked child writes its own.
    static const QByteArray record = [] {
        QByteArray user;
        struct passwd entry = {};
        struct passwd* found = nullptr;
        char buffer[1024];
        if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
            user = found->pw_name;
        else
            user = QByteArray::number(::geteuid());
        char machine[256] = {};
        ::gethostname(machine, sizeof machine - 1);
        // Two names of at most 24 bytes and their line ends take 50 of the 64 bytes, which leaves
        // 14 for the process number and its line end.
        QByteArray r = user.left(24) + '\n' + QByteArray(machine).left(24) + '\n';
        return r;
    }();
    QByteArray r = record + QByteArray::number(::getpid()) + '\n';
    // Padding to the full slot overwrites whatever a former holder with a longer record left
    // there.
    r.resize(kSlotSize, '\0');
    return r;
}

// Locks the first free slot and writes this process's name into it; nothing when none is free.
void claimSlot(int fd)
{
    for (int i = 0; i < kSlots; ++i) {
        const off_t at = kSlotBase + i * kSlotSize;
        // The slot is locked before it is written, so two processes cannot write the same one.
        // Finding none free costs only the name: the gate lock still holds.
        if (setLock(fd, F_WRLCK, at, kSlotSize)) {
            const QByteArray record = identity();
            if (::pwrite(fd, record.constData(), static_cast<size_t>(record.size()), at) != record.size())
                setLock(fd, F_UNLCK, at, kSlotSize);
            return;
        }
    }
}

QString holdersSeenFrom(int fd)
{
    QStringList named;
    for (int i = 0; i < kSlots; ++i) {
        const off_t at = kSlotBase + i * kSlotSize;
        // Records stay in the file after their holder has gone, so only a locked slot speaks for
        // someone present.
        if (!lockedElsewhere(fd, at, kSlotSize))
            continue;
        char record[kSlotSize] = {};
        const QList<QByteArray> parts =
            ::pread(fd, record, sizeof record, at) > 0 ? QByteArray(record, kSlotSize).split('\n') : QList<QByteArray>();
        if (parts.size() >= 3 && !parts[0].isEmpty())
            named << QStringLiteral("user '%1' on machine '%2' (process %3)")
                         .arg(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2]));
    }
    // Covers the gate and the pending byte together, for a holder that has no readable slot.
    if (named.isEmpty() && lockedElsewhere(fd, kGate, 2))
        named << QStringLiteral("another program");
    return named.join(QStringLiteral(", "));
}

// SQLite's own steps for a busy file: short at first, longer later.
std::chrono::milliseconds step(int n)
{
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25};
    // Waits 1 ms for n = 0 and stays at 25 ms from n = 6 on.
    return std::chrono::milliseconds(kSteps[std::min<size_t>(static_cast<size_t>(n), std::size(kSteps) - 1)]);
}

}  // namespace

QString lockFileOf(const QString& databasePath)
{
    const qsizetype slash = databasePath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = databasePath.lastIndexOf(QLatin1Char('.'));
    // The dot must lie beyond the first character of the file name: "dir/.data" keeps its whole
    // name and gives "dir/.data.ldb", and a dot in a folder name is ignored.
    const QString stem = dot > slash + 1 ? databasePath.left(dot) : databasePath;
    return stem + QStringLiteral(".ldb");
}

QString lockHoldersOf(const QString& databasePath)
{
    // Opened without O_CREAT, so that asking leaves no lock file behind. The path is made absolute
    // as in take(), so both arrive at the same file.
    const int fd = ::open(QFile::encodeName(lockFileOf(QFileInfo(databasePath).absoluteFilePath())).constData(),
                          O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const QString holders = holdersSeenFrom(fd);
    ::close(fd);
    return holders;
}

LockFile::~LockFile() { release(); }

LockFile::LockFile(LockFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), kind_(other.kind_), path_(std::move(other.path_)),
      holders_(std::move(other.holders_))
{
}

LockFile& LockFile::operator=(LockFile&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        kind_ = other.kind_;
        path_ = std::move(other.path_);
        holders_ = std::move(other.holders_);
    }
    return *this;
}

LockFile::Outcome LockFile::tryShared()
{
    const QByteArray name = QFile::encodeName(path_);
    // A sole holder removes the file on release; a lock got on a removed file is no lock at all.
    for (int round = 0; round < 8; ++round) {
        bool writable = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            // A read lock needs only read access, so a connection can still hold the gate of an
            // existing lock file it may not write; it just leaves no name in a slot.
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            writable = false;
        }
        if (fd < 0)
            return Outcome::Unlockable;
        // Passing the pending byte: a sole taker waiting there keeps new connections out.
        if (!setLock(fd, F_RDLCK, kPending, 1) || !setLock(fd, F_RDLCK, kGate, 1)) {
            // Saved first, because the calls that look for the holders can overwrite errno.
            const int error = errno;
            holders_ = holdersSeenFrom(fd);
            ::close(fd);
            return error == EAGAIN || error == EACCES ? Outcome::InUse : Outcome::Unlockable;
        }
        // Given back at once: kept, it would stop a sole taker from getting the pending byte for
        // as long as this connection stays open.
        setLock(fd, F_UNLCK, kPending, 1);
        // Checked only now that the gate is held, since a sole holder may have removed the file
        // between the open and the lock.
        if (sameFile(fd, name)) {
            if (writable)
                claimSlot(fd);
            fd_ = fd;
            return Outcome::Taken;
        }
        ::close(fd);
    }
    // Each round met a removed file. Reported as in use, so that take() tries again while patience
    // lasts.
    return Outcome::InUse;
}

LockFile::Outcome LockFile::takeSole(std::chrono::milliseconds patience)
{
    const QByteArray name = QFile::encodeName(path_);
    QElapsedTimer waited;
    waited.start();
    const auto expired = [&] { return std::chrono::milliseconds(waited.elapsed()) >= patience; };
    const auto pause = [&](int n) {
        const auto left = patience - std::chrono::milliseconds(waited.elapsed());
        // Never sleeps beyond the patience left; a negative remainder returns at once.
        std::this_thread::sleep_for(std::min(step(n), left));
    };
    for (int n = 0;; ++n) {
        // Write locks need a writable descriptor, so there is no read-only second try as in
        // tryShared().
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return Outcome::Unlockable;
        if (!setLock(fd, F_WRLCK, kPending, 1)) {
            const int error = errno;
            if (error != EAGAIN && error != EACCES) {
                ::close(fd);
                return Outcome::Unlockable;
            }
            // Tested after the attempt, so a patience of zero still gets one try.
            if (expired()) {
                holders_ = holdersSeenFrom(fd);
                ::close(fd);
                return Outcome::InUse;
            }
            ::close(fd);
            pause(n);
            continue;
        }
        // Once is enough: a file is removed only by a sole holder, who has the pending byte, and
        // that byte is now ours. A removed file is left for a new one without a pause.
        if (!sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        // Holding the pending byte: whoever has the file open now finishes, nobody new comes in.
        for (int m = n;; ++m) {
            // The pending byte stays locked along with the gate after success, until release()
            // closes the descriptor.
            if (setLock(fd, F_WRLCK, kGate, 1)) {
                claimSlot(fd);
                fd_ = fd;
                return Outcome::Taken;
            }
            if (expired()) {
                holders_ = holdersSeenFrom(fd);
                ::close(fd);
                return Outcome::InUse;
            }
            pause(m);
        }
    }
}

LockFile::Outcome LockFile::take(const QString& databasePath, Kind kind, std::chrono::milliseconds patience)
{
    // Must come before kind_ and path_ change, since it uses them to decide whether to remove the
    // old file, and a lock still held by this object would exclude the new one.
    release();
    holders_.clear();
    kind_ = kind;
    path_ = lockFileOf(QFileInfo(databasePath).absoluteFilePath());
    if (kind == Kind::Sole)
        return takeSole(patience);
    QElapsedTimer waited;
    waited.start();
    for (int n = 0;; ++n) {
        const Outcome outcome = tryShared();
        // Only InUse can pass with time; Taken and Unlockable are final.
        if (outcome != Outcome::InUse)
            return outcome;
        const auto left = patience - std::chrono::milliseconds(waited.elapsed());
        if (left <= std::chrono::milliseconds(0))
            return outcome;
        std::this_thread::sleep_for(std::min(step(n), left));
    }
}

void LockFile::release() noexcept
{
    if (fd_ < 0)
        return;
    // Removed while the locks still stand. After the close another process could have locked this
    // very file, and the unlink would take the name away from under it.
    if (kind_ == Kind::Sole)
        ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace dao::detail
