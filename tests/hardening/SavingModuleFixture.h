// SavingModuleFixture.h - a module "lamp1" in a folder of its own with the
// platform clock fixed, for the tests of Save and backup_file. A test adds
// the module's records in AddRecords.
#ifndef VEK_TESTS_HARDENING_SAVINGMODULEFIXTURE_H
#define VEK_TESTS_HARDENING_SAVINGMODULEFIXTURE_H

#include <string>

#include "StandInFixture.h"
#include "TempDir.h"
#include "platform/vekPlatformFaults.h"
#include "vekQModule.h"

// The clock backups are stamped with, and the stamp it gives their names.
inline const vekPlatform::LocalTime kClock{2003, 11, 6, 10, 5, 55};
inline const std::string kStamp = ".2003y11m06d_10_05_55";

class SavingModuleTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        ASSERT_FALSE(dir.path().empty());
        module = VEK_NEW vekModuleClass();
        ASSERT_NE(module, nullptr);
        AddRecords();
        module->SetModule(Text("lamp1"));
        vekPlatformFaults::FixClock(kClock);
    }
    void ReleaseFixture() override { delete module; }

    virtual void AddRecords() = 0;

    vekModuleClass* module = nullptr;
    TempDir dir;
};

#endif  // VEK_TESTS_HARDENING_SAVINGMODULEFIXTURE_H
