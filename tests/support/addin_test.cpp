/*
 * Brings the add-in's global state back to its starting point between tests and drives the main
 * window as a user would. A window test first clears module states and hooks, then takes the host
 * context from its site, and finally wires the program's hooks. The browsing helpers work on the
 * one shared main form, so they rely on that set-up having run.
 */
#include "support/addin_test.h"

#include "associations/associations.h"
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "common/host_context.h"
#include "common/lookup_handover.h"
#include "common/rating_names.h"
#include "common/registry_settings.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "common/sibling_folders.h"
#include "companies/companies.h"
#include "companies/rating_texts.h"
#include "contacts/contact_state.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"
#include "output/printouts.h"
#include "output/report_header.h"
#include "platform/forms/testing.h"

#include <QApplication>

namespace testsupport {

void ResetModuleStates()
{
    ResetHostContext();
    ResetRetryState();
    ResetSettings();
    ResetShownCompany();
    ResetSiblingFolders();
    ResetRatingTexts();
    ResetRegistryVariables();
    ResetLookupHandover();
    ResetBrowserState();
    ResetCompanyState();
    ResetContactState();
    ResetCategoryChart();
    ResetPrintState();
    ResetReportHeader();
}

void ResetBrowserHooks()
{
    CategoryListHooks() = CategoryListNeighbours{};
    LifecycleHooks() = LifecycleNeighbours{};
    CompanyCommandHooks() = CompanyCommandNeighbours{};
    PeopleListHooks() = PeopleListNeighbours{};
    ToolHooks() = ToolNeighbours{};
    HostActionHooks() = HostActionNeighbours{};
}

void AddInTest::SetUp() { ResetModuleStates(); }

// The order matters: the resets come first because they would wipe the host context, retry values
// and hooks that the later lines put in place.
void WindowTest::SetUp()
{
    AddInTest::SetUp();
    ResetBrowserHooks();
    site.handOverHostContext();
    Retry().intRetryCount = 2;
    Retry().strDataPath = site.dataDir();
    ClsMainHooks().endProcess = [this] { ++ends; };
    RegisterWindowHooks();
}

void WindowTest::TearDown()
{
    // Forms are unloaded while endProcess is still set, since closing them may call it. The hook
    // is cleared afterwards because it captures this fixture, which is about to be destroyed.
    forms::discardAllForms();
    ClsMainHooks().endProcess = nullptr;
}

frmMain& AddInTest::main() { return forms::get<frmMain>(); }

// The access level has to be in the host context before the rights are applied, and the rating
// names are loaded before the first company is shown.
void AddInTest::startBrowsing(const QString& accessLevel)
{
    Host().strAccessLevel = accessLevel;
    LoadRatingTexts();
    ApplyAccessRights();
    LoadCategoryCombos();
    main().Form_Resize();
    main().show();
    QApplication::processEvents();  // the window becomes the active one, so focus can move
}

namespace {
// Picks the first entry whose text matches exactly, including case and blanks. A missing entry
// marks the test as failed but does not stop it, and the selection stays as it was.
void chooseIn(forms::ComboBox& combo, const QString& entry, const char* what)
{
    for (int i = 0; i < combo.listCount(); ++i) {
        if (combo.list(i) == entry) {
            forms::testing::choose(combo, i);
            return;
        }
    }
    ADD_FAILURE() << "no " << what << " " << entry.toStdString();
}
}  // namespace

void AddInTest::chooseCategory(const QString& category) { chooseIn(main().Combo1, category, "category"); }

void AddInTest::chooseCompany(const QString& name) { chooseIn(main().Combo2, name, "company"); }

QStringList AddInTest::entries(const forms::ComboBox& combo)
{
    QStringList out;
    for (int i = 0; i < combo.listCount(); ++i)
        out << combo.list(i);
    return out;
}

QStringList AddInTest::entries(const forms::ListBox& list)
{
    QStringList out;
    for (int i = 0; i < list.listCount(); ++i)
        out << list.list(i);
    return out;
}

}  // namespace testsupport
