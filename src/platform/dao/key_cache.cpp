#include "platform/dao/connection.h"

#include "platform/dao/dao.h"

#include <QCryptographicHash>
#include <atomic>
#include <map>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace dao::detail {

namespace {

constexpr int kKeySize = 32;

struct KdfSettings {
    int iterations = 64000;
    const EVP_MD* digest = nullptr;
};

std::mutex& storeMutex()
{
    static std::mutex m;
    return m;
}

KeyStore& store()
{
    static KeyStore s;
    return s;
}

std::atomic<int> derivations{0};

// The SQLCipher's defaults for a passphrase under our file format, so that its shell opens our files and we open its.
KdfSettings installedDefaults()
{
    useFileFormat();
    KdfSettings s;
    s.digest = EVP_sha1();
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return s;
    }
    sqlite3_key(db, "probe", 5);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA kdf_iter", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        s.iterations = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    st = nullptr;
    // Only SQLCipher 4 and later name the algorithm; before, it is always HMAC-SHA1.
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_kdf_algorithm", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (name.endsWith("SHA512"))
            s.digest = EVP_sha512();
        else if (name.endsWith("SHA256"))
            s.digest = EVP_sha256();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// The password and the derivation's settings in one hash: what a key kept outside the process is
// filed under beside the salt, so that a key derived for another password or another derivation is
// never taken.
QByteArray derivationId(const QByteArray& password, const KdfSettings& kdf)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("sqlcipher-pbkdf2-hmac\0", 22));
    hash.addData(QByteArray(EVP_MD_get0_name(kdf.digest)) + '\0' + QByteArray::number(kdf.iterations) + '\0');
    hash.addData(password);
    return hash.result();
}

QByteArray rawKeyText(const QByteArray& key, const QByteArray& salt)
{
    return "x'" + key.toHex().toUpper() + salt.toHex().toUpper() + "'";
}

class KeyCache {
public:
    QByteArray get(const QString& password, const QByteArray& salt, const QString& file)
    {
        const QByteArray pw = password.toUtf8();
        // The cache is keyed by a hash, so no copy of the password stays behind.
        const QByteArray id = QCryptographicHash::hash(pw, QCryptographicHash::Sha256) + salt;
        std::lock_guard lock(mutex_);
        if (auto it = keys_.find(id); it != keys_.end())
            return it->second;
        if (keys_.size() >= 64)
            keys_.clear();
        static const KdfSettings kdf = installedDefaults();
        const QByteArray derivation = derivationId(pw, kdf);
        KeyStore kept;
        {
            std::lock_guard storeLock(storeMutex());
            kept = store();
        }
        QByteArray key = kept.find ? kept.find(salt, derivation) : QByteArray();
        const bool found = key.size() == kKeySize;
        if (!found) {
            key = QByteArray(kKeySize, '\0');
            if (PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                                  reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                                  kdf.iterations, kdf.digest, kKeySize, reinterpret_cast<unsigned char*>(key.data())) != 1)
                throw std::runtime_error("key derivation failed");
            ++derivations;
        }
        const QByteArray raw = rawKeyText(key, salt);
        if (!found && kept.keep)
            kept.keep(salt, derivation, key, file);
        OPENSSL_cleanse(key.data(), static_cast<std::size_t>(key.size()));
        keys_.emplace(id, raw);
        return raw;
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        keys_.clear();
    }

private:
    std::mutex mutex_;
    std::map<QByteArray, QByteArray> keys_;
};

KeyCache& cache()
{
    static KeyCache c;
    return c;
}

}  // namespace

void useFileFormat()
{
    static const bool set = [] {
        sqlite3* db = nullptr;
        // A wrong password is an error the caller raises; SQLCipher need not log it as well.
        const bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK &&
                        sqlite3_exec(db, "PRAGMA cipher_default_compatibility = 3", nullptr, nullptr, nullptr) == SQLITE_OK &&
                        sqlite3_exec(db, "PRAGMA cipher_log_level = NONE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }();
    if (!set)
        throw std::runtime_error("SQLCipher refused its file format");
}

QByteArray rawKey(const QString& password, const QByteArray& salt, const QString& file)
{
    return cache().get(password, salt, file);
}

QByteArray newSalt()
{
    QByteArray salt(kSaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1)
        throw std::runtime_error("no random bytes for a salt");
    return salt;
}

}  // namespace dao::detail

namespace dao {

void setKeyStore(KeyStore store)
{
    std::lock_guard lock(detail::storeMutex());
    detail::store() = std::move(store);
}

int keysDerived() { return detail::derivations.load(); }

void forgetDerivedKeys() { detail::cache().clear(); }

void prepareEngine() { detail::useFileFormat(); }

}  // namespace dao
