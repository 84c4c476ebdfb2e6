/*
 * Saves and reads values under the current user's hive, with one shared RegistryVariables carrying
 * input for a save and the result of a read. A save creates the key first and then opens it to
 * write; a read opens the key and converts the stored bytes by type. Steps run through resume, so
 * a std::exception in one does not stop the next.
 */
#include "common/registry_settings.h"

#include "common/resume.h"
#include "platform/registry/registry.h"

RegistryVariables& RegVars()
{
    static RegistryVariables vars;
    return vars;
}

void ResetRegistryVariables() { RegVars() = RegistryVariables{}; }

void SaveConsoleSetting()
{
    const QString path = QStringLiteral("Software\\") + RegVars().strRegKey;
    resume([&] { CreateRegistryKey(path, HKEY_CURRENT_USER); });
    // Runs after the key's creation because SaveRegistryValue only opens a key and writes nothing
    // when that fails.
    resume([&] { SaveRegistryValue(path, RegVars().strRegValueName, RegVars().strRegValue, REG_SZ); });
}

void GetRegistryValue(const QString& subKey, const QString& valueName)
{
    vb::Variant value;
    registry::Key key;
    resume([&] {
        if (registry::openKey(subKey, key) == registry::Success)
            QueryRegistryValue(key, valueName, value);
    });
    // Assigned even when the open or query failed, so an earlier read's value never passes for
    // this one.
    RegVars().varRegValue = value;
    resume([&] { key.close(); });
}

void CreateRegistryKey(const QString& subKey, uint32_t rootKey)
{
    if (rootKey != HKEY_CURRENT_USER)
        return;  // the stand-in keeps the current user's hive only
    registry::Key key;
    resume([&] { registry::createKey(subKey, key); });
    // A step of its own, so the close is still tried after createKey throws.
    resume([&] { key.close(); });
}

void SaveRegistryValue(const QString& subKey, const QString& valueName, const vb::Variant& value, int type)
{
    registry::Key key;
    resume([&] {
        if (registry::openKey(subKey, key) == registry::Success)
            SetRegistryValue(key, valueName, type, value);
    });
    resume([&] { key.close(); });
}

// Status 0 alone does not prove that value was set: empty text data or bytes that do not decode as
// a dword leave it untouched.
long QueryRegistryValue(const registry::Key& key, const QString& valueName, vb::Variant& value)
{
    uint32_t type = registry::RegNone;
    QByteArray data;
    long status = key.queryValue(valueName, &type, &data);
    if (status != registry::Success)
        return status;
    try {
        if (type == registry::RegSz) {
            if (data.isEmpty())
                return status;  // no room for even the terminator: nothing read
            // The stored size counts the terminator, so a text stored without one loses its last character.
            value = vb::fromWindows1252(data.left(data.size() - 1));
        } else if (type == registry::RegDword) {
            uint32_t dword = 0;
            if (!registry::dwordFromData(data, &dword))
                return status;
            // The cast keeps the bits and makes them signed: 0xFFFFFFFF is read as -1, matching
            // the opposite cast in SetRegistryValue.
            value = vb::Variant(static_cast<int32_t>(dword));
        } else {
            status = -1;
        }
    } catch (...) {
    }
    return status;
}

long SetRegistryValue(registry::Key& key, const QString& valueName, int type, const vb::Variant& value)
{
    if (type == REG_SZ)
        return key.setValue(valueName, registry::RegSz, registry::szData(vb::toWindows1252(value.toText())));
    if (type == REG_DWORD)
        return key.setValue(valueName, registry::RegDword,
                            registry::dwordData(static_cast<uint32_t>(value.toLong())));
    return 0;
}
