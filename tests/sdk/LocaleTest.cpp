// Number texts and name folding do not follow the process's locale.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

#include "StandInFixture.h"
#include "TempDir.h"
#include "vekQModule.h"

namespace {

// Switches the whole process to a locale for one test; the locales come from
// LOCPATH, which the test set-up fills.
class UnderLocale : public StandInTest {
protected:
    // windowsName: the same locale under the Windows C runtime's name.
    void Use(const char* name, const char* windowsName) {
#if defined(_WIN32)
        name = windowsName;
#else
        (void)windowsName;
#endif
        if (std::setlocale(LC_ALL, name) == nullptr) {
            if (std::getenv("LOCPATH") != nullptr) FAIL() << "locale " << name << " is missing";
            GTEST_SKIP() << "locale " << name << " is not installed";
        }
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        StandInTest::TearDown();
    }
};

TEST_F(UnderLocale, NumbersKeepThePointUnderACommaLocale) {
    Use("de_DE.UTF-8", "German_Germany.1252");
    if (HasFatalFailure() || IsSkipped()) return;
    char check[32];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    ASSERT_STREQ(check, "1,5") << "the locale does not use a comma; the test proves nothing";

    vekModuleClass* module = VEK_NEW vekModuleClass();
    float radius = 300.0f;
    float pair[2] = {1.0f, 2.5f};
    module->AddParam(new vekParam("radius", &radius, -1));
    module->AddParam(new vekParam("pair", PARAM_FLOAT2, pair, -1));
    module->PrintParams();
    EXPECT_EQ(nyConsole::Captured(), "\n 1: radius = 300.00000\n 2: pair = 1.00 2.50");

    TempDir dir;
    const std::string path = dir.Path("x.txt");
    ASSERT_EQ(module->Save(Text(path)), 1);
    EXPECT_EQ(TempDir::Read(path),
              "// *** Module autosave ***\nmodule = \nradius = 300.00000\npair = 1.00 2.50");
    delete module;
}

TEST_F(UnderLocale, NamesFoldOnlyAsciiLetters) {
    Use("tr_TR.ISO-8859-9", "Turkish_Turkey.1254");
    if (HasFatalFailure() || IsSkipped()) return;
    // Here tolower('I') is the dotless i, so a locale fold would miss; the
    // Windows C runtime folds I to i in every locale, but folds \xC4 to \xE4
    // (asked at run time: g++ folds tolower of a constant as in the C locale).
    volatile int capitalOutsideAscii = 0xC4;
    ASSERT_TRUE(std::tolower('I') != 'i' || std::tolower(capitalOutsideAscii) == 0xE4)
        << "the locale folds only A-Z; the test proves nothing";

    vekModuleClass* module = VEK_NEW vekModuleClass();
    int32_t value = 0;
    module->AddParam(NewIntParam("radius", &value, -1));
    module->AddParam(NewIntParam("\xC4", &value, -1));  // a capital letter outside A-Z
    EXPECT_NE(module->GetParam(Text("RADIUS")), nullptr);
    EXPECT_EQ(module->GetParam(Text("\xE4")), nullptr);
    EXPECT_EQ(vekCompareNames("I", "i"), 0);
    EXPECT_GT(vekCompareNames("\xC4", "a"), 0);  // unsigned bytes: above every ASCII letter
    delete module;
}

}  // namespace
