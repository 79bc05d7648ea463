// The module autosave file and its timestamped backups.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "StandInFixture.h"
#include "platform/vekPlatformFaults.h"
#include "TempDir.h"
#include "vekQModule.h"

namespace {

// Checks Save, Backup and backup_file on a plain module object, with real files in a temporary
// folder, by comparing the complete content or listing the folder. Save writes a heading, a module
// line and a line for each parameter record, reading values through the record's pointer at that
// moment, so the test's variables must outlive the call. Backup copies the file under a name made
// from the clock, which tests fix to get a known name. The tests hand records to AddParam and
// delete none themselves; the fixture deletes the module.
class AutosaveTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        module = VEK_NEW vekModuleClass();
        // Without a folder the test paths would point outside the temporary area.
        ASSERT_FALSE(dir.path().empty());
    }
    void ReleaseFixture() override { delete module; }

    int Save(const std::string& path) { return module->Save(Text(path)); }

    vekModuleClass* module = nullptr;
    TempDir dir;
};

// Each kind has its own text form: a single float has five decimals, a vector two. An empty text
// and a kind without text become comment lines that keep the name.
TEST_F(AutosaveTest, WritesTheHeadingModuleLineAndOneLinePerParameter) {
    char shader[VEK_PARAM_TEXT_SIZE] = "white";
    char empty[VEK_PARAM_TEXT_SIZE] = "";
    int32_t render = -3;
    float radius = 300.0f;
    // Written from the high byte down: FF, 80, 40, 20 give 255 128 64 32.
    uint32_t color = 0xFF804020u;
    float axis[3] = {1.0f, 0.5f, -2.0f};
    int32_t noText = 0;
    module->AddParam(new vekParam("shader", shader, -1));
    module->AddParam(new vekParam("empty", empty, -1));
    module->AddParam(NewIntParam("render", &render, -1));
    module->AddParam(new vekParam("radius", &radius, -1));
    module->AddParam(NewColorParam("color", &color, -1));
    module->AddParam(new vekParam("axis", PARAM_FLOAT3, axis, -1));
    module->AddParam(new vekParam("hidden", PARAM_NOTEXT, &noText, -1));
    module->SetModule(Text("lamp1"));

    const std::string path = dir.Path("omni2.txt");
    // Clears what building the module may have recorded, so the empty journal below speaks for
    // Save alone.
    nyJournal::Clear();
    EXPECT_EQ(Save(path), 1);
    EXPECT_EQ(TempDir::Read(path), "// *** Module autosave ***\n"
                                   "module = lamp1\n"
                                   "shader = white\n"
                                   "//empty = \n"
                                   "render = -3\n"
                                   "radius = 300.00000\n"
                                   "color = 255 128 64 32\n"
                                   "axis = 1.00 0.50 -2.00\n"
                                   "//hidden = ");
    EXPECT_TRUE(nyJournal::Entries().empty());  // no console, no tracker
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              1);  // no guard left
}

// The module line stays active even when empty, unlike an empty parameter. Lines are separated by
// breaks, so the file does not end with one.
TEST_F(AutosaveTest, ModuleWithoutParametersAndEmptyModuleText) {
    const std::string path = dir.Path("empty.txt");
    EXPECT_EQ(Save(path), 1);
    EXPECT_EQ(TempDir::Read(path), "// *** Module autosave ***\nmodule = ");
}

// Null stands for the path given to Setup as its second argument.
TEST_F(AutosaveTest, NullPathSavesToTheModulesFile) {
    const std::string path = dir.Path("own.txt");
    module->Setup(Text("m"), Text(path), Text("x"), nullptr);
    EXPECT_EQ(module->Save(nullptr), 1);
    EXPECT_EQ(TempDir::Read(path), "// *** Module autosave ***\nmodule = x");
}

// The second text is shorter, so any rest of the first content would show at the end.
TEST_F(AutosaveTest, SavingTwiceLeavesOnlyTheSecondContent) {
    const std::string path = dir.Path("twice.txt");
    module->SetModule(Text("a-much-longer-first-module-text"));
    ASSERT_EQ(Save(path), 1);
    module->SetModule(Text("b"));
    ASSERT_EQ(Save(path), 1);
    EXPECT_EQ(TempDir::Read(path), "// *** Module autosave ***\nmodule = b");
}

// The value has 300 characters and the limit counts the closing zero, so 255 are written. The cut
// is silent: Save still answers 1.
TEST_F(AutosaveTest, LongStringValueIsCutTo255Characters) {
    std::string value(300, 'v');
    module->AddParam(new vekParam("long", &value[0], -1));
    const std::string path = dir.Path("long.txt");
    ASSERT_EQ(Save(path), 1);
    EXPECT_EQ(TempDir::Read(path), "// *** Module autosave ***\nmodule = \nlong = " +
                                       std::string(VEK_VALUE_TEXT_SIZE - 1, 'v'));
}

// The format has no escape: a line break in a text would save a parameter
// line of its own, which the next read takes. Each is saved as a blank.
TEST_F(AutosaveTest, LineBreaksInTextsAreSavedAsBlanks) {
    char shader[VEK_PARAM_TEXT_SIZE] = "a\nradius = 999\r\nb";
    module->AddParam(new vekParam("shader", shader, -1));
    module->AddParam(new vekParam("na\rme", shader, -1));
    module->SetModule(Text("lamp\n1"));
    const std::string path = dir.Path("breaks.txt");
    ASSERT_EQ(Save(path), 1);
    // Every break character becomes one blank, so the pair \r\n gives the two blanks before b.
    // Names and the module text are treated like values.
    EXPECT_EQ(TempDir::Read(path), "// *** Module autosave ***\nmodule = lamp 1\nshader = a radius "
                                   "= 999  b\nna me = a radius = 999  b");
}

// A null entry takes a place in the table but leaves no line, not even an empty one.
TEST_F(AutosaveTest, NullEntriesAreSkipped) {
    int32_t value = 1;
    module->AddParam(nullptr);
    module->AddParam(NewIntParam("kept", &value, -1));
    const std::string path = dir.Path("nulls.txt");
    ASSERT_EQ(Save(path), 1);
    EXPECT_EQ(TempDir::Read(path), "// *** Module autosave ***\nmodule = \nkept = 1");
}

// Covers no path at all, an empty path, a missing folder, a folder as target and a read-only file.
// A failed Save leaves neither a new file nor a changed old one.
TEST_F(AutosaveTest, FailuresAnswerZeroAndKeepThePreviousFile) {
    EXPECT_EQ(module->Save(nullptr), 0);  // file never set
    EXPECT_EQ(Save(""), 0);
    EXPECT_EQ(Save(dir.Path("missing/folder/x.txt")), 0);
    EXPECT_EQ(Save(dir.path()), 0);  // a folder as target
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    const std::string locked = dir.Path("locked.txt");
    TempDir::Write(locked, "previous");
    // Read-only for every user, root included, as the attribute is on
    // Windows: Save refuses it.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    EXPECT_EQ(Save(locked), 0);
    EXPECT_EQ(TempDir::Read(locked), "previous");
}

// The clock is given as year, month, day, hour, minute, second; all but the year are padded to two
// digits, so 6 and 5 become 06 and 05.
TEST_F(AutosaveTest, BackupNameCarriesTheLocalDateAndTime) {
    const std::string file = dir.Path("a.txt");
    TempDir::Write(file, "content");
    module->Setup(Text("m"), Text(file), Text(""), nullptr);
    vekPlatformFaults::FixClock({2003, 11, 6, 10, 5, 55});

    // Backup takes the path from Setup, while backup_file below is given it. Success is any value
    // other than zero.
    EXPECT_NE(module->Backup(), 0);
    const std::string backup = file + ".2003y11m06d_10_05_55";
    EXPECT_EQ(TempDir::Read(backup), "content");
    EXPECT_EQ(TempDir::Read(file), "content");

    // A second backup within the same second replaces the first, whole.
    TempDir::Write(file, "new");
    EXPECT_NE(module->backup_file(Text(file)), 0);
    EXPECT_EQ(TempDir::Read(backup), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              2);  // no guard left
}

// The year is not cut to four digits, so this suffix is one character longer than usual.
TEST_F(AutosaveTest, FiveDigitYearIsWrittenWhole) {
    const std::string file = dir.Path("b.txt");
    TempDir::Write(file, "x");
    vekPlatformFaults::FixClock({10000, 1, 2, 3, 4, 5});
    EXPECT_NE(module->backup_file(Text(file)), 0);
    EXPECT_TRUE(TempDir::Exists(file + ".10000y01m02d_03_04_05"));
}

TEST_F(AutosaveTest, BackupOfNothingOrAFolderAnswersZeroAndCreatesNothing) {
    EXPECT_EQ(module->backup_file(Text(dir.Path("missing.txt"))), 0);
    EXPECT_EQ(module->backup_file(Text(dir.path())), 0);
    EXPECT_EQ(module->Backup(), 0);  // file is empty
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The path is checked before anything else, so a hopeless backup costs neither a clock reading nor
// an opened file.
TEST_F(AutosaveTest, BackupOfAPathNamingNothingReadsNoClockAndOpensNoFile) {
    EXPECT_EQ(module->backup_file(Text(dir.Path("missing.txt"))), 0);
    EXPECT_EQ(vekPlatformFaults::ClockReadCount(), 0u);
    EXPECT_EQ(vekPlatformFaults::FileOpenCount(), 0u);

    // The counters see a backup that goes ahead.
    const std::string file = dir.Path("present.txt");
    TempDir::Write(file, "x");
    EXPECT_NE(module->backup_file(Text(file)), 0);
    EXPECT_EQ(vekPlatformFaults::ClockReadCount(), 1u);
    EXPECT_GE(vekPlatformFaults::FileOpenCount(), 2u);  // the file, and its backup
}

// The limit applies to the finished name: 234 + 21 = 255 is accepted, 235 + 21 = 256 is refused.
// The clock is fixed so that the suffix length and text are known.
TEST_F(AutosaveTest, BackupNameOver255CharactersIsRefused) {
    vekPlatformFaults::FixClock({2003, 11, 6, 10, 5, 55});
    // The suffix has 21 characters: a 234-character path just fits.
    const std::string suffix = ".2003y11m06d_10_05_55";
    const std::size_t fits = VEK_FILE_SIZE - 1 - suffix.size();
    for (std::size_t length : {fits, fits + 1}) {
        SCOPED_TRACE(length);
        std::string file = dir.path() + "/";
        // Pads the file name until the whole path has the wanted length. The folder's path must be
        // shorter than that, as the unsigned subtraction would otherwise wrap around.
        file += std::string(length - file.size(), 'p');
        TempDir::Write(file, "x");
        ASSERT_TRUE(TempDir::Exists(file));
        EXPECT_EQ(module->backup_file(Text(file)) != 0, length == fits);
        // A refused backup leaves no file under the full name.
        EXPECT_EQ(TempDir::Exists(file + suffix), length == fits);
    }
}

}  // namespace
