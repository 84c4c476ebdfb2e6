#pragma once
#include <QWidget>  // before the forms headers

#include "platform/forms/testing.h"
#include "support/addin_test.h"
#include "support/site_fixture.h"

#include <gtest/gtest.h>

// The window fixture of the host's own windows (the company view, the About box): the main window's
// hooks and the company view's are emptied again after each case.
class HostWindowTest : public testsupport::WindowTest {
protected:
    void TearDown() override;
};
