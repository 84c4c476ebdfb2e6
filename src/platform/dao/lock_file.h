#pragma once
// Internal to the dao sources: the lock file beside a database, which says who has the database open.
#include <QString>
#include <chrono>

namespace dao::detail {

// "dir/rivedor.ldb" for "dir/rivedor.mdb" (any last suffix is replaced; a name without one gets ".ldb").
QString lockFileOf(const QString& databasePath);

// Who holds the lock file of databasePath (a connection or sole use, of any process on any machine
// that shares the folder): "user 'u' on machine 'm' (process p)" for each that left its name, joined
// by ", "; "another program" for a lock without one. Empty when nobody holds it.
QString lockHoldersOf(const QString& databasePath);

// One open file description of a lock file with advisory locks on its bytes (open file description
// locks: two opens in one process exclude each other as two processes do, and closing another
// descriptor of the file drops nothing). Byte 0 is the gate: shared for a connection, sole for
// whatever replaces or removes the database. Byte 1 is held by a sole taker while it waits, so that
// new connections wait behind it and a steady stream of them cannot starve it. Each holder also
// locks a slot of its own further on and writes its user, machine and process there, as Jet's lock
// file named its users.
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
    // After InUse: who was in the way, as lockHoldersOf says it.
    const QString& holders() const { return holders_; }
    // Drops the lock. A sole holder removes the lock file first, so a folder is left as it was found;
    // whoever opened the file before that sees it gone once it gets the lock, and takes a new one.
    void release() noexcept;

private:
    Outcome tryShared();
    Outcome takeSole(std::chrono::milliseconds patience);
    int fd_ = -1;
    Kind kind_ = Kind::Shared;
    QString path_;
    QString holders_;
};

}  // namespace dao::detail
