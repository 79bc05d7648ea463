// Save and backup_file where the file system refuses: every failure answers
// 0, the previous file stays whole, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "OwnMountNamespace.h"
#include "SavingModuleFixture.h"
#include "Unprivileged.h"
#include "platform/vekPlatform.h"

namespace {

namespace fs = std::filesystem;

const std::string kPrevious = "previous content, which must survive\n";

// Lowers the soft file size limit for its lifetime, with SIGXFSZ ignored, so
// a write past the limit fails with EFBIG as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

class FileFaultTest : public SavingModuleTest {
protected:
    void AddRecords() override {
        // Some 5 KB of text, so that a save takes more than one write.
        std::memset(longText, 'v', sizeof longText - 1);
        for (int i = 0; i < 20; ++i)
            module->AddParam(new vekParam(("text" + std::to_string(i)).c_str(), longText, -1));
    }

    int Save(const std::string& path) { return module->Save(Text(path)); }
    int BackupFile(const std::string& path) { return module->backup_file(Text(path)); }

    // Guard files anywhere under the test's folder.
    std::vector<std::string> LeftoverTemps() const {
        std::vector<std::string> found;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path(), ignored))
            if (entry.path().filename().string().find(VEK_SAVE_TEMP_SUFFIX) != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    std::string Previous(const std::string& name) {
        const std::string path = dir.Path(name);
        TempDir::Write(path, kPrevious);
        return path;
    }

    char longText[256] = {};
};

TEST_F(FileFaultTest, RefusedSaveTargetsAnswerZeroAndKeepWhatWasThere) {
    struct Case {
        const char* what;
        std::function<std::string()> target;  // prepares the folder, answers the path
    } cases[] = {
        {"empty path", [] { return std::string(); }},
        {"missing folder", [&] { return dir.Path("missing/omni2.txt"); }},
        {"a folder",
         [&] {
             fs::create_directory(dir.Path("folder"));
             return dir.Path("folder");
         }},
        // Read-only for everyone, root included, as the attribute is on Windows.
        {"read-only file",
         [&] {
             const std::string path = Previous("locked.txt");
             ::chmod(path.c_str(), 0444);
             return path;
         }},
        // Opened and written as fopen would; every write fails.
        {"character device that is full", [] { return std::string("/dev/full"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.target();
        const bool existed = fs::is_regular_file(target) && target.rfind(dir.path(), 0) == 0;
        EXPECT_EQ(Save(target), 0);
        if (existed) {
            EXPECT_EQ(TempDir::Read(target), kPrevious);
        }
        EXPECT_EQ(LeftoverTemps(), std::vector<std::string>());
    }
}

TEST_F(FileFaultTest, SaveOnAFullDiskAnswersZeroAndKeepsThePreviousFile) {
    // Replaced by rename; written in place behind a guard (a second name);
    // written in place unguarded, the text kept in memory (a name of 255
    // characters leaves no room for a side file's).
    const std::string longName(255, 'n');
    const struct Target {
        const char* what;
        std::string name;
        bool secondName;
    } targets[] = {{"plain file", "omni2.txt", false},
                   {"file with a second name", "linked.txt", true},
                   {"name of 255 characters", longName, false}};
    for (const Target& t : targets) {
        const std::string target = Previous(t.name);
        if (t.secondName) fs::create_hard_link(target, dir.Path("second-name.txt"));
        // Nothing fits; the heading alone fits; the first buffer fits.
        for (rlim_t limit : {rlim_t{0}, rlim_t{26}, rlim_t{4096}}) {
            // Put back in place, the previous text needs the room it had,
            // which a full disk gives back once the file is emptied and a
            // size limit does not.
            if (t.name == longName && limit < kPrevious.size()) continue;
            SCOPED_TRACE(std::string(t.what) + ", file size limit " + std::to_string(limit));
            int saved = -1;
            {
                FileSizeLimit full(limit);
                ASSERT_TRUE(full.ok());
                saved = Save(target);
            }
            EXPECT_EQ(saved, 0);
            EXPECT_STREQ(vekPlatform::LastErrorText(), std::strerror(EFBIG));
            EXPECT_EQ(TempDir::Read(target), kPrevious);
            if (t.secondName) {
                EXPECT_EQ(TempDir::Read(dir.Path("second-name.txt")), kPrevious);
            }
            EXPECT_EQ(LeftoverTemps(), std::vector<std::string>());
        }
        // Room again: the same save goes through, so the limit was the cause.
        EXPECT_EQ(Save(target), 1);
        EXPECT_GT(fs::file_size(target), 4096u);
        if (t.secondName) {
            EXPECT_TRUE(fs::equivalent(target, dir.Path("second-name.txt")));
        }
    }
}

// Each refusal answers 0 at once, and the seam says why in the system's words.
TEST_F(FileFaultTest, RefusedSavesSayWhy) {
    fs::create_symlink("loop-b", dir.Path("loop-a"));
    fs::create_symlink("loop-a", dir.Path("loop-b"));
    TempDir::Write(dir.Path("file.txt"), kPrevious);
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    // A reader on it: opening the FIFO to write would then succeed, and
    // every write would wait for the reader.
    const int reader = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    const struct Case {
        const char* what;
        std::string target;
        std::string why;
    } cases[] = {
        {"a loop of symbolic links", dir.Path("loop-a"), std::strerror(ELOOP)},
        {"a trailing slash after a file", dir.Path("file.txt/"), std::strerror(ENOTDIR)},
        {"a missing folder", dir.Path("missing/omni2.txt"), std::strerror(ENOENT)},
        {"a folder", dir.path(), std::strerror(EISDIR)},
        {"a FIFO with a reader", dir.Path("fifo"),
         "a FIFO or socket, not a file that takes a whole text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_EQ(Save(c.target), 0);
        // Handed back in errno too, for a host across the plug-in's boundary.
        const int handedBack = errno;
        EXPECT_EQ(vekPlatform::LastErrorText(), c.why);
        EXPECT_EQ(handedBack == EINVAL
                      ? std::string("a FIFO or socket, not a file that takes a whole text")
                      : std::string(std::strerror(handedBack)),
                  c.why);
    }
    // No descriptor left to open the file with (EMFILE): the lowest free
    // one made the limit.
    {
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int free = ::dup(0);
        ::close(free);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(free);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const int answer = Save(dir.Path("file.txt"));
        const std::string why = vekPlatform::LastErrorText();
        ::setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(why, std::strerror(EMFILE));
    }
    ::close(reader);
    // Without a reader, opening it to write would block for ever.
    EXPECT_EQ(Save(dir.Path("fifo")), 0);
    EXPECT_STREQ(vekPlatform::LastErrorText(), std::strerror(ENXIO));
    EXPECT_EQ(TempDir::Read(dir.Path("file.txt")), kPrevious);
    EXPECT_EQ(LeftoverTemps(), std::vector<std::string>());
}

// What a killed save left beside its target is found by the next save and
// cleared; a save that then fails (a full disk) leaves the previous text,
// put back from a complete guard where the kill had cut the target short.
TEST_F(FileFaultTest, NextSaveClearsWhatAKilledSaveLeft) {
    const std::string heading = "// *** Module autosave ***";
    const struct Case {
        const char* what;
        std::string left;    // the side file's text
        std::string target;  // the target's text after the kill
        std::string kept;    // the target's text after a failing save
        bool stays;          // the side file is not one of ours
    } cases[] = {
        {"a complete guard, target cut short", "K vek-save guard\n" + kPrevious, heading + "\nmod",
         kPrevious, false},
        {"a guard still being filled, target untouched", "P vek-save guard\nprevious con",
         kPrevious, kPrevious, false},
        {"a guard's first line cut short", "P vek-sa", kPrevious, kPrevious, false},
        {"an empty side file", "", kPrevious, kPrevious, false},
        {"a new text cut short", heading + "\nmodule = la", kPrevious, kPrevious, false},
        {"a file of the user's under a side file's name", "mine", kPrevious, kPrevious, true},
        {"a file of the user's that begins as the heading does", "// mine", kPrevious, kPrevious,
         true},
    };
    for (bool secondName : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (secondName ? ", in place" : ", by rename"));
            fs::remove_all(dir.path());
            fs::create_directory(dir.path());
            const std::string target = dir.Path("omni2.txt");
            TempDir::Write(target, c.target);
            if (secondName) fs::create_hard_link(target, dir.Path("second-name.txt"));
            const std::string left = target + VEK_SAVE_TEMP_SUFFIX "00";
            TempDir::Write(left, c.left);
            int saved = -1;
            {
                // Room for the previous text, not for the new one.
                FileSizeLimit full(100);
                ASSERT_TRUE(full.ok());
                saved = Save(target);
            }
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(TempDir::Read(target), c.kept);
            EXPECT_EQ(fs::exists(left), c.stays);
            EXPECT_EQ(Save(target), 1);
            EXPECT_GT(fs::file_size(target), 4096u);
            EXPECT_EQ(LeftoverTemps(),
                      c.stays ? std::vector<std::string>{left} : std::vector<std::string>());
        }
    }
}

TEST_F(FileFaultTest, SaveLeavesALiveSideFileAloneAndClearsEveryStaleName) {
    const std::string target = Previous("omni2.txt");
    // Every side file name taken by what killed saves left, the first one
    // held by a save still running (its lock, through another descriptor).
    const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (const char first : std::string(letters))
        for (const char second : std::string(letters))
            TempDir::Write(target + VEK_SAVE_TEMP_SUFFIX + first + second, "");
    const std::string live = target + VEK_SAVE_TEMP_SUFFIX "00";
    const int holder = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(Save(target), 1);
    EXPECT_GT(fs::file_size(target), 4096u);
    EXPECT_EQ(LeftoverTemps(), std::vector<std::string>{live});
    ::close(holder);
    EXPECT_EQ(Save(target), 1);
    EXPECT_EQ(LeftoverTemps(), std::vector<std::string>());
}

TEST_F(FileFaultTest, RefusedBackupsAnswerZeroAndKeepAnExistingBackup) {
    const std::string source = Previous("omni2.txt");
    struct Case {
        const char* what;
        std::function<std::string()> path;  // prepares the folder, answers the path to back up
    } cases[] = {
        {"missing source", [&] { return dir.Path("missing.txt"); }},
        {"a folder as source",
         [&] {
             fs::create_directory(dir.Path("folder"));
             return dir.Path("folder");
         }},
        {"backup name taken by a folder",
         [&] {
             fs::create_directory(source + kStamp);
             return source;
         }},
        {"read-only existing backup",
         [&] {
             const std::string backup = source + kStamp;
             fs::remove(backup);
             TempDir::Write(backup, "old backup");
             ::chmod(backup.c_str(), 0444);
             return source;
         }},
        // The stamp has 21 characters: the name would take 256.
        {"backup name over 255 characters",
         [&] {
             std::string path = dir.path() + "/";
             path += std::string(235 - path.size(), 'p');
             TempDir::Write(path, kPrevious);
             return path;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.path();
        const std::string backup = path + kStamp;
        const bool backupExisted = fs::exists(backup);
        const std::string backupBefore = fs::is_regular_file(backup) ? TempDir::Read(backup) : "";
        EXPECT_EQ(BackupFile(path), 0);
        EXPECT_EQ(fs::exists(backup), backupExisted);
        if (fs::is_regular_file(backup)) {
            EXPECT_EQ(TempDir::Read(backup), backupBefore);
        }
        EXPECT_EQ(TempDir::Read(source), kPrevious);
        EXPECT_EQ(LeftoverTemps(), std::vector<std::string>());
    }
    EXPECT_EQ(module->backup_file(nullptr), 0);
    EXPECT_EQ(BackupFile(""), 0);
    EXPECT_STREQ(vekPlatform::LastErrorText(), std::strerror(ENOENT));
}

TEST_F(FileFaultTest, BackupOnAFullDiskAnswersZeroAndKeepsTheExistingBackup) {
    const std::string source = dir.Path("omni2.txt");
    TempDir::Write(source, std::string(20000, 's'));
    const std::string backup = source + kStamp;
    TempDir::Write(backup, "old backup");
    for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{16384}}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        int made = -1;
        {
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.ok());
            made = BackupFile(source);
        }
        EXPECT_EQ(made, 0);
        EXPECT_EQ(TempDir::Read(backup), "old backup");
        EXPECT_EQ(fs::file_size(source), 20000u);
        EXPECT_EQ(LeftoverTemps(), std::vector<std::string>());
    }
    EXPECT_EQ(BackupFile(source), 1);
    EXPECT_EQ(fs::file_size(backup), 20000u);
}

// Where no side file can be made the text is written in place, unguarded:
// a write that fails answers 0 and the previous text, kept in memory, is put
// back, so a full disk does not lose it.
TEST_F(FileFaultTest, ReadOnlyFolderWritesInPlaceAndKeepsThePreviousTextOnAFailedWrite) {
    const std::string folder = dir.Path("locked");
    fs::create_directory(folder);
    const std::string target = folder + "/omni2.txt";
    TempDir::Write(target, kPrevious);
    ::chmod(target.c_str(), 0666);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);

    const int saved = CallUnprivileged([&] {
        FileSizeLimit full(100);
        return full.ok() ? Save(target) : 99;
    });
    ::chmod(folder.c_str(), 0755);
    if (saved < 0) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(TempDir::Read(target), kPrevious);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
    EXPECT_EQ(names, std::vector<std::string>{target});
}

// Fills the file system that holds folder, then gives back room bytes of it.
bool FillLeaving(const std::string& folder, std::size_t room) {
    const std::string filler = folder + "/filler";
    const int file = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return false;
    static const std::string block(65536, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t put = ::write(file, block.data(), block.size());
        if (put <= 0) break;
        size += put;
    }
    const bool full = errno == ENOSPC && size > static_cast<off_t>(room);
    const bool left = full && ::ftruncate(file, size - static_cast<off_t>(room)) == 0;
    ::close(file);
    return left;
}

// On a file system that really fills (a tmpfs of 4 MiB) and on a target
// that is a mount point, Save on each of its ways leaves the old text or the
// new one whole, and no side file. The old text is over 1 MiB and the new
// one longer still, so that neither fits where the other stood. Run in a
// child with mounts of its own, which writes what went wrong to a file the
// test reads.
TEST_F(FileFaultTest, OnAFullDiskOrAMountPointTheTargetHoldsOneWholeText) {
    for (int i = 0; i < 4500; ++i)
        module->AddParam(new vekParam(("more" + std::to_string(i)).c_str(), longText, -1));
    const std::string old = std::string(1100000, 'o');
    const std::string disk = dir.Path("disk");
    const std::string faults = dir.Path("faults.txt");
    fs::create_directory(disk);
    const int entered = CallInOwnMountNamespace([&] {
        std::ofstream said(faults);
        const auto expect = [&said](bool holds, const std::string& what) {
            if (!holds) said << what << "\n";
        };
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0) return 98;
        const struct Way {
            const char* what;
            std::string name;
            bool secondName;
        } ways[] = {
            {"replaced by rename", "omni2.txt", false},
            {"in place behind a guard (a second name)", "linked.txt", true},
            {"in place unguarded (no room for a side file's name)", std::string(255, 'n'), false}};
        for (const Way& way : ways) {
            const std::string target = disk + "/" + way.name;
            // None; a little; the old text's size and a little, room for a guard.
            for (std::size_t room : {std::size_t{0}, std::size_t{65536}, old.size() + 65536}) {
                const std::string what =
                    std::string(way.what) + ", " + std::to_string(room) + " bytes free: ";
                fs::remove_all(disk + "/second-name.txt");
                TempDir::Write(target, old);
                if (way.secondName) fs::create_hard_link(target, disk + "/second-name.txt");
                if (!FillLeaving(disk, room)) return 97;
                // Below the new text's growth nothing fits; with the old
                // text's room left only a save that needs no side file may.
                const int saved = Save(target);
                expect(saved == 0 || room > 65536, what + "Save answered 1");
                if (saved == 0) {
                    expect(std::strcmp(vekPlatform::LastErrorText(), std::strerror(ENOSPC)) == 0,
                           what + "the reason is " + vekPlatform::LastErrorText());
                    expect(TempDir::Read(target) == old, what + "the old text is not whole");
                } else {
                    expect(fs::file_size(target) > old.size(),
                           what + "Save answered 1 without the new text");
                }
                expect(LeftoverTemps().empty(), what + "a side file stays");
                fs::remove(disk + "/filler");
                expect(Save(target) == 1, what + "with room, Save answered 0");
                expect(fs::file_size(target) > old.size(),
                       what + "with room, the new text is not there");
            }
            fs::remove(target);
        }
        // A rename over a mount point fails (EBUSY): written in place, into
        // the file mounted there.
        const std::string volume = dir.Path("volume.txt");
        const std::string target = disk + "/mounted.txt";
        TempDir::Write(volume, old);
        TempDir::Write(target, "");
        if (::mount(volume.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return 96;
        expect(Save(target) == 1,
               std::string("a mount point: Save answered 0: ") + vekPlatform::LastErrorText());
        expect(fs::file_size(volume) > old.size(),
               "a mount point: the new text is not in the mounted file");
        expect(LeftoverTemps().empty(), "a mount point: a side file stays");
        return 0;
    });
    if (entered < 0) GTEST_SKIP() << "no mount namespace to fill a file system in";
    ASSERT_EQ(entered, 0) << "the child could not set up its mounts";
    std::ifstream said(faults);
    const std::string told((std::istreambuf_iterator<char>(said)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(told, "");
}

}  // namespace
