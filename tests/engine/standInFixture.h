// standInFixture.h - every test starts from fresh stand-ins.
#ifndef STAND_IN_FIXTURE_H
#define STAND_IN_FIXTURE_H

#include <gtest/gtest.h>

#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyStandIns.h"
#include "ny/nyWorld.h"

class StandIn : public ::testing::Test {
protected:
    void SetUp() override {
        nyStandIns::Reset();
        nyConsole::Capture(true);
    }
    // Undoes a mode switch made by the test, so it does not outlast it.
    void TearDown() override {
        nyJournal::SetMode(nyJournal::Mode::kFull);
        nyConsole::Capture(false);
    }
};

#endif  // STAND_IN_FIXTURE_H
