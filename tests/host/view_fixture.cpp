#include "view_fixture.h"

#include "browser/browser.h"
#include "common/rating_names.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "host/cls_main.h"
#include "host/window_hooks.h"

void HostWindowTest::SetUp()
{
    AddInTest::SetUp();
    testsupport::ResetBrowserHooks();
    site.handOverHostContext();
    Retry().intRetryCount = 2;
    ClsMainHooks().endProcess = [this] { ++ends; };
    RegisterWindowHooks();
}

void HostWindowTest::TearDown()
{
    forms::discardAllForms();
    ClsMainHooks().endProcess = nullptr;
    ClsMainHooks().companyView = nullptr;
    CategoryListHooks() = CategoryListNeighbours{};
    LifecycleHooks() = LifecycleNeighbours{};
    CompanyCommandHooks() = CompanyCommandNeighbours{};
    PeopleListHooks() = PeopleListNeighbours{};
    ToolHooks() = ToolNeighbours{};
    HostActionHooks() = HostActionNeighbours{};
}
