/*
 * Creates sibling add-in objects and records the data folder each one reports. The load walks
 * kSiblingAddIns and writes each answer through the entry's member pointer into the shared
 * SiblingFolders.
 */
#include "common/sibling_folders.h"

#include "common/host_context.h"
#include "common/site_secrets.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

SiblingFolders& Siblings()
{
    static SiblingFolders folders;
    return folders;
}

void ResetSiblingFolders() { Siblings() = {}; }

automation::ObjectPtr CreateSiblingObject(const QString& progId)
{
    automation::ObjectPtr sibling = automation::CreateObject(progId);
    const QString& overridePath = Host().strSiteOverridePath;
    // Trimming only tests for a blank override; the path itself is passed on as stored.
    if (!vb::Trim(overridePath).isEmpty())
        sibling->call(QStringLiteral("SetOverride"), {overridePath, site_secrets::overrideCode()});
    return sibling;
}

void LoadSiblingDataFolders()
{
    for (const SiblingAddIn& s : kSiblingAddIns) {
        try {
            const automation::ObjectPtr sibling =
                CreateSiblingObject(QString::fromLatin1(s.name) + QStringLiteral(".clsMain"));
            // A throw on the right skips the assignment, which keeps the earlier folder.
            Siblings().*s.folder = vb::Trim(sibling->call(QStringLiteral("DLOC")).textOrEmpty());
        } catch (const vb::RuntimeError&) {
            // not installed, or it failed: keep what it told us before
        }
    }
}
