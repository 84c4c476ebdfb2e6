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
    Neighbours() = BrowserNeighbours{};
    site.handOverHostContext();
    Retry().intRetryCount = 2;
    SetEndProcessHook([this] { ++ends; });
    RegisterWindowHooks();
}

void HostWindowTest::TearDown()
{
    forms::discardAllForms();
    SetEndProcessHook(nullptr);
    SetCompanyViewHook(nullptr);
    Neighbours() = BrowserNeighbours{};
}
