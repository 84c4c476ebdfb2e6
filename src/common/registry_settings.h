#pragma once
#include "platform/vb/variant.h"

#include <QString>
#include <cstdint>

namespace registry {
class Key;
}

// The user's own settings under HKEY_CURRENT_USER\Software\MorvConsole (PL_FntSz, PL_RPMax).
// Nothing here reports or raises: a failed read leaves varRegValue Empty, a failed save changes nothing.

constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
constexpr int REG_SZ = 1;
constexpr int REG_DWORD = 4;

struct RegistryVariables {
    vb::Variant varRegValue;  // the last read: text (REG_SZ), 32-bit integer (REG_DWORD) or Empty
    QString strRegKey;        // below HKEY_CURRENT_USER\Software, set by a caller before saving
    QString strRegValueName;
    QString strRegValue;
};
RegistryVariables& RegVars();
void ResetRegistryVariables();  // tests

// Stores strRegValue as REG_SZ strRegValueName under HKEY_CURRENT_USER\Software\<strRegKey>.
void SaveConsoleSetting();
// Reads HKEY_CURRENT_USER\<subKey>\<valueName> into varRegValue.
void GetRegistryValue(const QString& subKey, const QString& valueName);

void CreateRegistryKey(const QString& subKey, uint32_t rootKey);
void SaveRegistryValue(const QString& subKey, const QString& valueName, const vb::Variant& value, int type);
// 0 on success; -1 for a type other than REG_SZ and REG_DWORD; value is filled only on success.
long QueryRegistryValue(const registry::Key& key, const QString& valueName, vb::Variant& value);
// The status of the store; 0 (nothing stored) for a type other than REG_SZ and REG_DWORD.
long SetRegistryValue(registry::Key& key, const QString& valueName, int type, const vb::Variant& value);
