// A light class made by the factory, deleted (and checked for leaks) at the
// end of each test.
#ifndef VEK_TESTS_PLUGIN_OMNI2FIXTURE_H
#define VEK_TESTS_PLUGIN_OMNI2FIXTURE_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "StandInFixture.h"
#include "cusOmni2.h"

class Omni2Test : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        light = CreateObjClass();
        ASSERT_NE(light, nullptr);
        nyJournal::Clear();
    }
    void ReleaseFixture() override { delete light; }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < light->paramCount; ++i) names.push_back(light->GetParam(i)->name);
        return names;
    }

    static std::string Float(float value) { return nyJournal::ArgFloat(value); }

    vekOmni2Class* light = nullptr;
};

#endif  // VEK_TESTS_PLUGIN_OMNI2FIXTURE_H
