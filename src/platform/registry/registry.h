#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// The per-user registry: keys below HKEY_CURRENT_USER holding typed values, kept in
// registry.ini of the user's configuration folder ($XDG_CONFIG_HOME/pellorin, else ~/.config/pellorin).
// Calls return Win32 status codes and never throw. Key paths and value names compare without
// regard to case, as Windows does; path elements are separated by "\".
// Value data is raw bytes as the ANSI registry functions see them: a REG_SZ value is its text in the
// ANSI code page followed by its NUL, a REG_DWORD value four little-endian bytes.
namespace registry {

// Win32 status codes.
constexpr long Success = 0;         // ERROR_SUCCESS
constexpr long FileNotFound = 2;    // ERROR_FILE_NOT_FOUND: a missing key or value
constexpr long AccessDenied = 5;    // ERROR_ACCESS_DENIED: the store could not be written
constexpr long InvalidHandle = 6;   // ERROR_INVALID_HANDLE: a closed key
constexpr long LockViolation = 33;  // ERROR_LOCK_VIOLATION: another writer held the store too long
constexpr long InvalidParameter = 87;

// Value types (REG_*).
constexpr uint32_t RegNone = 0;
constexpr uint32_t RegSz = 1;
constexpr uint32_t RegExpandSz = 2;
constexpr uint32_t RegBinary = 3;
constexpr uint32_t RegDword = 4;

// What createKey found (REG_CREATED_NEW_KEY, REG_OPENED_EXISTING_KEY).
enum class Disposition { CreatedNewKey = 1, OpenedExistingKey = 2 };

// An open key below HKEY_CURRENT_USER; closed when it goes out of scope.
class Key {
public:
    Key() = default;
    ~Key() = default;
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }  // below HKEY_CURRENT_USER, as first created

    // RegQueryValueEx: the value's type and data. A missing value or key gives FileNotFound.
    long queryValue(const QString& name, uint32_t* type, QByteArray* data) const;
    // RegSetValueEx: stores the data under the type as given, replacing a value of any type.
    long setValue(const QString& name, uint32_t type, const QByteArray& data);
    // RegCloseKey.
    long close();

private:
    friend long createKey(const QString&, Key&, Disposition*);
    friend long openKey(const QString&, Key&);
    QString path_;
    bool open_ = false;
};

// RegCreateKeyEx below HKEY_CURRENT_USER: creates the key and any missing parent, or opens it.
long createKey(const QString& subKey, Key& key, Disposition* disposition = nullptr);
// RegOpenKeyEx below HKEY_CURRENT_USER: FileNotFound when the key does not exist.
long openKey(const QString& subKey, Key& key);

// Data as RegSetValueEx expects it for the common types.
QByteArray szData(const QByteArray& ansiText);  // the text and its terminating NUL
QByteArray dwordData(uint32_t value);
// A REG_DWORD's data read back; false when it is not four bytes long.
bool dwordFromData(const QByteArray& data, uint32_t* value);

// The file behind the store.
QString storeFile();

}  // namespace registry
