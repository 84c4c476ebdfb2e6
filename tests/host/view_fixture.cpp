/*
 * Empties the hooks that would otherwise outlast each window test.
 */
#include "view_fixture.h"

#include "host/cls_main.h"

void HostWindowTest::TearDown()
{
    WindowTest::TearDown();
    ClsMainHooks().companyView = nullptr;
    testsupport::ResetBrowserHooks();
}
