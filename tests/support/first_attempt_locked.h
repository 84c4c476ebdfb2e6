#pragma once
// Another user's transaction that holds a file for the retry frame's first attempt and lets go while
// the frame pauses after it: the work the frame repeats runs twice, what comes before it once.
#include "common/site_secrets.h"
#include "data/frame.h"
#include "platform/dao/dao.h"

#include <QString>
#include <chrono>
#include <optional>

namespace testsupport {

class FirstAttemptLocked {
public:
    FirstAttemptLocked()
    {
        SetLockPause([this](std::chrono::milliseconds) {
            if (++pauses_ == 1 && other_) {
                other_->rollback();
                other_.reset();
            }
        });
    }
    ~FirstAttemptLocked() { SetLockPause({}); }
    FirstAttemptLocked(const FirstAttemptLocked&) = delete;
    FirstAttemptLocked& operator=(const FirstAttemptLocked&) = delete;

    // The other user's connection to `file`; the caller begins its transaction and takes its lock.
    dao::Database& otherUserOf(const QString& file)
    {
        other_ = dao::Engine::openDatabase(file, site_secrets::connectString());
        return *other_;
    }
    int pauses() const { return pauses_; }

private:
    std::optional<dao::Database> other_;
    int pauses_ = 0;
};

}  // namespace testsupport
