#pragma once
// Internal to the dao sources: what every SQLCipher connection of the layer shares.
#include "platform/vb/error.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sqlite3.h>

namespace dao::detail {

// What a statement needs from its connection beyond SQLite's own state.
struct ConnectionState {
    // A runtime error raised inside a SQL function; the statement that ran it raises it again.
    std::optional<vb::RuntimeError> functionError;
};

// The collation JETTEXT, Jet's LIKE and the jet_* functions the translated SQL calls.
void registerJetFunctions(sqlite3* db, ConnectionState* state);

constexpr int kSaltSize = 16;

// Every file, old or new, keeps SQLCipher 3's format (PBKDF2-HMAC-SHA1 64,000 rounds, 1,024-byte pages,
// HMAC-SHA1): files written before need no migration, the derived keys kept for them stay valid, and
// SQLCipher 3's shell opens them all. Set once per process, before its first connection.
void useFileFormat();

// The raw key SQLCipher takes for a password and a file's salt, "x'<key hex><salt hex>'", derived as
// SQLCipher derives it from a passphrase. Derived once per (password, salt) and kept in memory only.
QByteArray rawKey(const QString& password, const QByteArray& salt, const QString& file);
QByteArray newSalt();

}  // namespace dao::detail
