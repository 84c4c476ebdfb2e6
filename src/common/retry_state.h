#pragma once
#include <QString>
#include <cstdint>

// The database frame's module state: one instance for the process.
struct RetryState {
    int16_t intRetryCount = 0;  // attempts allowed per operation; 0 until the host's Retry_Count is read
    int16_t intAttempts = 0;    // attempts used by the running operation
    QString strLastError;       // "source: number: description" of the last runtime error caught
    QString strDataPath;        // the data folder (rivedor.mdb, gSecplg.mdb)
};

RetryState& Retry();       // the process's retry state
void ResetRetryState();    // back to the empty start state (tests)
