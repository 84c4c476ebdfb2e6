#pragma once
#include <QWidget>  // before the forms headers

#include "platform/forms/testing.h"
#include "support/addin_test.h"
#include "support/site_fixture.h"

#include <gtest/gtest.h>

// A site whose host context the host has handed over, with a recording host library, scripted boxes
// and modal windows, and the windows' hooks wired as the add-in wires them. The process's end is
// counted, not taken.
class HostWindowTest : public testsupport::AddInTest {
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::TempSite site;
    testsupport::RecordingHost host;
    forms::testing::ScriptedBoxes boxes;
    forms::testing::ModalDriver modals;
    int ends = 0;
};
