// Save and backup_file keep the file they write what it was: the same file
// with its permissions, owner or attributes, links and other names, and
// they succeed wherever opening the file to be emptied and written would.
// A guard file they make beside it never takes a name that is there, and
// is gone afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include "Unprivileged.h"
#endif

#include "SavingModuleFixture.h"

namespace {

namespace fs = std::filesystem;

// The old content that Previous gives a target, and the text each backup case expects to find in
// the copy, since the source of each is made by Previous.
const std::string kPrevious = "previous text\n";

#if defined(_WIN32)
const char kNullDevice[] = "nul";
#else
const char kNullDevice[] = "/dev/null";

// Uses lstat, so a symbolic link is described itself and not the file it names.
struct stat StatOf(const std::string& path) {
    // Zeroed first because the result of lstat is not looked at: for a path that is not there the
    // mode reads as 0, which no case here expects.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// A group the file can be given that is not this user's own: any group as
// root, else one of the user's other groups, else (a user of one group)
// its own, and the case shows the mode alone.
gid_t OtherGroup() {
    // Root can chown to any group, so a fixed one will do.
    if (::geteuid() == 0) return kNoGroup;
    gid_t groups[64];
    // With more than 64 groups getgroups fails and returns -1; the loop then runs zero times and
    // the user's own group is the answer.
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid()) return groups[i];
    return ::getegid();
}
#endif

enum class Operation { kSave, kBackup };

// One scenario for RunCase, which calls prepare, then the operation, then check. The entries are
// aggregates, so the last field can be left out and stays false.
struct Case {
    const char* what;
    Operation operation;
    // Prepares the folder and answers the path handed to Save or
    // backup_file, and the file that gets the text (which may be new).
    std::function<std::string(std::string* written)> prepare;
    // What Save or backup_file must return: 1 for success, 0 in the case where a new backup cannot
    // be made.
    int expected;
    // Looks at the folder afterwards; the expected text is given.
    std::function<void(const std::string& text)> check;
    // Makes RunCase call the operation through CallUnprivileged, because root passes the
    // permission checks such a case is about. Preparing and checking still happen as the test's
    // own user. The Windows branch does not read it.
    bool unprivileged = false;
};

// Fixture that learns in SetUp what text a save of its module writes, then lets each case compare
// files with that text byte for byte. RunCase also compares the names in the folder before and
// after the operation.
class KeptFileTest : public SavingModuleTest {
protected:
    // The module gets a pointer to the fixture's render field, so the saved text has a value in
    // it.
    void AddRecords() override { module->AddParam(NewIntParam("render", &render, -1)); }
    void SetUp() override {
        SavingModuleTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        const std::string reference = dir.Path("reference");
        // A save to a fresh name gives the reference text; the cases rely on later saves writing
        // the same bytes whatever the path is.
        ASSERT_EQ(module->Save(Text(reference)), 1);
        savedText = TempDir::Read(reference);
        fs::remove(reference);
    }

    // Every name under the folder, links not followed.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path(), ignored))
            names.insert(entry.path().string());
        return names;
    }

    // Makes a file with the old text and returns its full path. The name may contain a subfolder,
    // as in "shared/theirs.txt", and then the case creates that folder first.
    std::string Previous(const std::string& name) {
        const std::string path = dir.Path(name);
        TempDir::Write(path, kPrevious);
        return path;
    }

    int Run(Operation operation, const std::string& path) {
        return operation == Operation::kSave ? module->Save(Text(path))
                                             : module->backup_file(Text(path));
    }

    // Runs one case from start to end. The checks are EXPECTs, so a failure in one does not hide
    // the others or stop the cases after it.
    void RunCase(const Case& c) {
        SCOPED_TRACE(c.what);
        std::string written;
        const std::string path = c.prepare(&written);
        // Taken after prepare, so the files that the case itself laid out count as having been
        // there and must survive the operation.
        const std::set<std::string> before = Names();
#if defined(_WIN32)
        const int result = Run(c.operation, path);
#else
        const int result = c.unprivileged ? CallUnprivileged([&] { return Run(c.operation, path); })
                                          : Run(c.operation, path);
        // A negative result stands for a case that could not be run as another user. It is noted
        // for the skip message and its checks are left out, since the operation did not take
        // place.
        if (result < 0) {
            skipped += std::string("\n  ") + c.what;
            return;
        }
#endif
        EXPECT_EQ(result, c.expected);
        // A save writes the module's text; a backup copies its source, which holds the old text.
        const std::string text = c.operation == Operation::kSave ? savedText : kPrevious;
        // The null device and the refused backup have nothing to read back, so their check is
        // null.
        if (c.check) c.check(text);
        // Nothing taken away, nothing left beside: only the written file may be new.
        const std::set<std::string> after = Names();
        for (const std::string& name : before) EXPECT_EQ(after.count(name), 1u) << "gone: " << name;
        for (const std::string& name : after)
            if (before.count(name) == 0) {
                // Compared as paths, so that a different separator on Windows does not make one
                // name look like two. Where prepare leaves written empty, as for the null device,
                // no new name can match and whatever appears is reported.
                EXPECT_TRUE(fs::path(name) == fs::path(written)) << "left behind: " << name;
            }
    }

    std::string skipped;  // cases that needed an unprivileged user and found none
    int32_t render = 7;
    std::string savedText;
};

// The cases run one after another in the same folder, so each uses file names of its own; what
// earlier cases left is simply part of the next one's "before" set.
TEST_F(KeptFileTest, WritesTheFileItselfAndLeavesEveryOtherNameAlone) {
    const Case cases[] = {
        {"a file of the user's named as the guard's prefix, and one as a guard", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("own.txt");
             // Both the bare prefix and the prefix with "00", the form the side files take, are
             // occupied by foreign text. A save that opened its side file without checking for an
             // existing one would overwrite "mine too".
             TempDir::Write(*written + VEK_SAVE_TEMP_SUFFIX, "mine");
             TempDir::Write(*written + VEK_SAVE_TEMP_SUFFIX "00", "mine too");
             return *written;
         },
         1,
         [&](const std::string& text) {
             EXPECT_EQ(TempDir::Read(dir.Path("own.txt")), text);
             EXPECT_EQ(TempDir::Read(dir.Path("own.txt" VEK_SAVE_TEMP_SUFFIX)), "mine");
             EXPECT_EQ(TempDir::Read(dir.Path("own.txt" VEK_SAVE_TEMP_SUFFIX "00")), "mine too");
         }},
        {"a folder named as the guard's prefix", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("folder.txt");
             // A folder cannot be opened as a file for writing, so a save that insisted on exactly
             // this name would fail here.
             fs::create_directory(*written + VEK_SAVE_TEMP_SUFFIX);
             return *written;
         },
         1,
         [&](const std::string& text) { EXPECT_EQ(TempDir::Read(dir.Path("folder.txt")), text); }},
        {"a second name of the file (hard link)", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("first.txt");
             fs::create_hard_link(*written, dir.Path("second.txt"));
             return *written;
         },
         1,
         [&](const std::string& text) {
             // Read through the other name on purpose: had the save put a new file in place by
             // rename, first.txt would have the new text and second.txt would still have the old
             // one.
             EXPECT_EQ(TempDir::Read(dir.Path("second.txt")), text);
             EXPECT_TRUE(fs::equivalent(dir.Path("first.txt"), dir.Path("second.txt")));
         }},
        // Written over in place, then cut: nothing of the longer old text stays.
        {"a second name, over a longer text", Operation::kSave,
         [&](std::string* written) {
             *written = dir.Path("long.txt");
             TempDir::Write(*written, std::string(20000, 'o'));
             fs::create_hard_link(*written, dir.Path("long-second.txt"));
             return *written;
         },
         1,
         [&](const std::string& text) {
             EXPECT_EQ(TempDir::Read(dir.Path("long-second.txt")), text);
         }},
        {"the null device", Operation::kSave, [](std::string*) { return std::string(kNullDevice); },
         1, nullptr},
        {"a new file", Operation::kSave,
         [&](std::string* written) { return *written = dir.Path("new.txt"); }, 1,
         [&](const std::string& text) { EXPECT_EQ(TempDir::Read(dir.Path("new.txt")), text); }},
        {"an existing backup with a second name (hard link)", Operation::kBackup,
         [&](std::string* written) {
             // For a backup the path handed over is the source, while written is the source's name
             // plus the stamp. The backup exists already, with a second name that shows whether it
             // was written in place.
             const std::string source = Previous("hard.txt");
             *written = source + kStamp;
             TempDir::Write(*written, "old backup");
             fs::create_hard_link(*written, dir.Path("other-name"));
             return source;
         },
         1,
         [&](const std::string& text) { EXPECT_EQ(TempDir::Read(dir.Path("other-name")), text); }},
#if defined(_WIN32)
        {"a hidden file keeps its attributes", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("hidden.txt");
             ::SetFileAttributesA(written->c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
             return *written;
         },
         1,
         [&](const std::string& text) {
             const std::string path = dir.Path("hidden.txt");
             EXPECT_EQ(TempDir::Read(path), text);
             // GetFileAttributesA returns all bits set when it fails, so this line alone would
             // pass for a missing file; the text comparison before it covers that.
             EXPECT_NE(::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
         }},
#else
        {"a private file keeps its permission bits and its owner", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("private.txt");
             ::chmod(written->c_str(), 0600);
             // Giving a file to another user takes root. For an ordinary user the file stays their
             // own, and the check below expects the owner by the same rule.
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(written->c_str(), kNobody, kNoGroup), 0);
             }
             return *written;
         },
         1,
         [&](const std::string& text) {
             const struct stat info = StatOf(dir.Path("private.txt"));
             // The mask 07777 drops the file type but keeps the set-user-ID, set-group-ID and
             // sticky bits, so a bit gained there would show as well.
             EXPECT_EQ(info.st_mode & 07777, 0600u);
             EXPECT_EQ(info.st_uid, ::geteuid() == 0 ? kNobody : ::geteuid());
             EXPECT_EQ(TempDir::Read(dir.Path("private.txt")), text);
         }},
        // Not only a private file's bits: whatever the file had, the group's
        // too, and its group where that is not the saver's.
        {"a file of mode 0644 keeps it", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("shared.txt");
             ::chmod(written->c_str(), 0644);
             return *written;
         },
         1,
         [&](const std::string& text) {
             EXPECT_EQ(StatOf(dir.Path("shared.txt")).st_mode & 07777, 0644u);
             EXPECT_EQ(TempDir::Read(dir.Path("shared.txt")), text);
         }},
        {"a file of mode 0640 of another group keeps its mode and its group", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("grouped.txt");
             ::chmod(written->c_str(), 0640);
             // An owner of -1 tells chown to leave the owner as it is. An ordinary user may give
             // their own file to a group they belong to, which is why OtherGroup picks from those.
             EXPECT_EQ(::chown(written->c_str(), static_cast<uid_t>(-1), OtherGroup()), 0);
             return *written;
         },
         1,
         [&](const std::string& text) {
             const struct stat info = StatOf(dir.Path("grouped.txt"));
             EXPECT_EQ(info.st_mode & 07777, 0640u);
             EXPECT_EQ(info.st_gid, OtherGroup());
             EXPECT_EQ(TempDir::Read(dir.Path("grouped.txt")), text);
         }},
        {"a symbolic link stays a link and the file it names gets the text", Operation::kSave,
         [&](std::string* written) {
             *written = Previous("named.txt");
             // The link's text is relative and is resolved from the link's own folder. The path
             // saved to is the link, while written is the file it names.
             fs::create_symlink("named.txt", dir.Path("link.txt"));
             return dir.Path("link.txt");
         },
         1,
         [&](const std::string& text) {
             EXPECT_TRUE(fs::is_symlink(dir.Path("link.txt")));
             // The stored link text must be unchanged too, not merely lead to the same file.
             EXPECT_EQ(fs::read_symlink(dir.Path("link.txt")), "named.txt");
             EXPECT_EQ(TempDir::Read(dir.Path("named.txt")), text);
         }},
        {"a dangling symbolic link: the file it names is made", Operation::kSave,
         [&](std::string* written) {
             *written = dir.Path("absent.txt");
             // Nothing is at absent.txt yet, so the save has to create the link's target; that is
             // the one new name the case allows.
             fs::create_symlink("absent.txt", dir.Path("dangling.txt"));
             return dir.Path("dangling.txt");
         },
         1,
         [&](const std::string& text) {
             EXPECT_TRUE(fs::is_symlink(dir.Path("dangling.txt")));
             EXPECT_EQ(TempDir::Read(dir.Path("absent.txt")), text);
         }},
        {"a file whose owner this user cannot give keeps it, written in place", Operation::kSave,
         [&](std::string* written) {
             // Anyone may create files in the folder (0777) and write this one (0666), so a rename
             // would work but would leave a file owned by the saver. Mode 0755 on the test folder
             // lets the other user pass through it.
             fs::create_directory(dir.Path("shared"));
             *written = Previous("shared/theirs.txt");
             ::chmod(written->c_str(), 0666);
             ::chmod(dir.path().c_str(), 0755);
             ::chmod(dir.Path("shared").c_str(), 0777);
             return *written;
         },
         1,
         [&](const std::string& text) {
             const std::string path = dir.Path("shared/theirs.txt");
             EXPECT_EQ(StatOf(path).st_uid, ::geteuid());  // the test's user, not the saver
             EXPECT_EQ(StatOf(path).st_mode & 07777, 0666u);
             EXPECT_EQ(TempDir::Read(path), text);
         },
         true},
        {"a writable file in a read-only folder is written in place", Operation::kSave,
         [&](std::string* written) {
             // The file is made before its folder is closed with 0555, as an ordinary test user
             // could not add it afterwards. The saver can then create no side file there and has
             // to write into the existing file.
             fs::create_directory(dir.Path("locked"));
             *written = Previous("locked/omni2.txt");
             ::chmod(written->c_str(), 0666);
             ::chmod(dir.path().c_str(), 0755);
             ::chmod(dir.Path("locked").c_str(), 0555);
             return *written;
         },
         1,
         [&](const std::string& text) {
             EXPECT_EQ(TempDir::Read(dir.Path("locked/omni2.txt")), text);
         },
         true},
        {"a private existing backup keeps its bits and owner", Operation::kBackup,
         [&](std::string* written) {
             const std::string source = Previous("b.txt");
             *written = source + kStamp;
             TempDir::Write(*written, "old backup");
             ::chmod(written->c_str(), 0600);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(written->c_str(), kNobody, kNoGroup), 0);
             }
             return source;
         },
         1,
         [&](const std::string& text) {
             const std::string backup = dir.Path("b.txt") + kStamp;
             const struct stat info = StatOf(backup);
             EXPECT_EQ(info.st_mode & 07777, 0600u);
             EXPECT_EQ(info.st_uid, ::geteuid() == 0 ? kNobody : ::geteuid());
             EXPECT_EQ(TempDir::Read(backup), text);
         }},
        {"an existing backup that is a symbolic link", Operation::kBackup,
         [&](std::string* written) {
             const std::string source = Previous("c.txt");
             *written = dir.Path("kept-backup");
             TempDir::Write(*written, "old backup");
             // The stamped backup name is a link, so the copy must go through it into kept-backup,
             // and the link must remain.
             fs::create_symlink("kept-backup", source + kStamp);
             return source;
         },
         1,
         [&](const std::string& text) {
             EXPECT_TRUE(fs::is_symlink(dir.Path("c.txt") + kStamp));
             EXPECT_EQ(TempDir::Read(dir.Path("kept-backup")), text);
         }},
        {"a new backup is as private as its file", Operation::kBackup,
         [&](std::string* written) {
             // No backup exists beforehand, so its mode can come only from the operation; the
             // source's 0600 is what it is compared with.
             const std::string source = Previous("d.txt");
             ::chmod(source.c_str(), 0600);
             *written = source + kStamp;
             return source;
         },
         1,
         [&](const std::string& text) {
             const std::string backup = dir.Path("d.txt") + kStamp;
             EXPECT_EQ(StatOf(backup).st_mode & 0777, 0600u);
             EXPECT_EQ(TempDir::Read(backup), text);
         }},
        {"an existing writable backup in a read-only folder is written in place",
         Operation::kBackup,
         [&](std::string* written) {
             // The source is readable to others (0644) so that the unprivileged user can copy it,
             // and the backup is writable to them (0666). The closed folder rules out any new file
             // beside them.
             fs::create_directory(dir.Path("shut"));
             const std::string source = Previous("shut/e.txt");
             *written = source + kStamp;
             TempDir::Write(*written, "old backup");
             ::chmod(written->c_str(), 0666);
             ::chmod(source.c_str(), 0644);
             ::chmod(dir.path().c_str(), 0755);
             ::chmod(dir.Path("shut").c_str(), 0555);
             return source;
         },
         1,
         [&](const std::string& text) {
             EXPECT_EQ(TempDir::Read(dir.Path("shut/e.txt") + kStamp), text);
         },
         true},
        {"no new backup in a read-only folder", Operation::kBackup,
         [&](std::string* written) {
             // Here the backup would be a new name in a folder closed to new names, so 0 is
             // expected. The empty written means that no file may appear at all.
             fs::create_directory(dir.Path("closed"));
             const std::string source = Previous("closed/f.txt");
             *written = "";
             ::chmod(source.c_str(), 0644);
             ::chmod(dir.path().c_str(), 0755);
             ::chmod(dir.Path("closed").c_str(), 0555);
             return source;
         },
         0, nullptr, true},
#endif
    };
    for (const Case& c : cases) RunCase(c);
    // Comes last because GTEST_SKIP returns from the test. The cases that could run have been
    // checked by then, and their failures still count.
    if (!skipped.empty()) GTEST_SKIP() << "no unprivileged user to run as for:" << skipped;
}

// What saves that were killed left beside a target, on either side of the
// seam: the next save clears what is plainly its own (an empty side file,
// a guard, a new text cut short) and leaves a file of the user's under such
// a name alone.
TEST_F(KeptFileTest, WhatKilledSavesLeftIsClearedAndTheUsersFileStays) {
    // The same leftovers are tried against both ways of writing: a target with one name, and one
    // with a hard link that has to stay the same file.
    for (bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "written in place" : "replaced by rename");
        const std::string target = Previous(secondName ? "linked.txt" : "plain.txt");
        if (secondName) fs::create_hard_link(target, target + "-second-name");
        const std::string side = target + VEK_SAVE_TEMP_SUFFIX;
        // Five leftovers in a row: an empty file, a guard with its state line and the whole old
        // text, the first 40 bytes of a new text, a foreign file, and a guard with the other state
        // line and no text after it. All but "03" must be gone after one save.
        TempDir::Write(side + "00", "");
        TempDir::Write(side + "01", "K vek-save guard\n" + kPrevious);
        TempDir::Write(side + "02", savedText.substr(0, 40));
        TempDir::Write(side + "03", "mine");
        TempDir::Write(side + "04", "P vek-save guard\n");
        EXPECT_EQ(module->Save(Text(target)), 1);
        EXPECT_EQ(TempDir::Read(target), savedText);
        // The shared identity is checked besides the text, because the text under the target's
        // name would be right after a rename too.
        if (secondName) {
            EXPECT_TRUE(fs::equivalent(target, target + "-second-name"));
        }
        for (const char* left : {"00", "01", "02", "04"})
            EXPECT_FALSE(fs::exists(side + left)) << left;
        EXPECT_EQ(TempDir::Read(side + "03"), "mine");
        // The user's file keeps its name; the next save takes the next free one.
        EXPECT_EQ(module->Save(Text(target)), 1);
        EXPECT_EQ(TempDir::Read(side + "03"), "mine");
    }
}

}  // namespace
