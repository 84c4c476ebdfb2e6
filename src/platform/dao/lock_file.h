#pragma once
// Internal to the dao sources: the lock file beside a database, which says who has the database open.
#include <QString>
#include <chrono>

namespace dao::detail {

// "dir/rivedor.ldb" for "dir/rivedor.mdb" (any last suffix is replaced; a name without one gets ".ldb").
QString lockFileOf(const QString& databasePath);

// One open file description of a lock file with an advisory lock on the whole file (an open file
// description lock: two opens in one process exclude each other as two processes do, and closing
// another descriptor of the file drops nothing). Shared for a connection, sole for whatever replaces
// or removes the database.
class LockFile {
public:
    enum class Kind { Shared, Sole };
    enum class Outcome {
        Taken,
        InUse,      // another holds a lock that excludes this one
        Unlockable  // no lock file can be made or opened here (a read-only folder)
    };

    LockFile() = default;
    ~LockFile();
    LockFile(LockFile&& other) noexcept;
    LockFile& operator=(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Takes the lock beside databasePath, trying again for up to `patience` while it is in use.
    Outcome take(const QString& databasePath, Kind kind, std::chrono::milliseconds patience);
    bool held() const { return fd_ >= 0; }
    // Drops the lock. A sole holder removes the lock file first, so a folder is left as it was found;
    // whoever opened the file before that sees it gone once it gets the lock, and takes a new one.
    void release() noexcept;

private:
    Outcome tryOnce(Kind kind);
    int fd_ = -1;
    Kind kind_ = Kind::Shared;
    QString path_;
};

}  // namespace dao::detail
