// Save and backup_file where the file system refuses: every failure answers
// 0, the previous file stays whole, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SavingModuleFixture.h"
#include "Unprivileged.h"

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
        {"a folder", [&] {
             fs::create_directory(dir.Path("folder"));
             return dir.Path("folder");
         }},
        // Read-only for everyone, root included, as the attribute is on Windows.
        {"read-only file", [&] {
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
    // Nothing fits; the heading alone fits; the first buffer fits.
    for (rlim_t limit : {rlim_t{0}, rlim_t{26}, rlim_t{4096}}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        const std::string target = Previous("omni2.txt");
        int saved = -1;
        {
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.ok());
            saved = Save(target);
        }
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(TempDir::Read(target), kPrevious);
        EXPECT_EQ(LeftoverTemps(), std::vector<std::string>());
    }
    // Room again: the same save goes through, so the limit was the cause.
    const std::string target = dir.Path("omni2.txt");
    EXPECT_EQ(Save(target), 1);
    EXPECT_GT(fs::file_size(target), 4096u);
}

TEST_F(FileFaultTest, RefusedBackupsAnswerZeroAndKeepAnExistingBackup) {
    const std::string source = Previous("omni2.txt");
    struct Case {
        const char* what;
        std::function<std::string()> path;  // prepares the folder, answers the path to back up
    } cases[] = {
        {"missing source", [&] { return dir.Path("missing.txt"); }},
        {"a folder as source", [&] {
             fs::create_directory(dir.Path("folder"));
             return dir.Path("folder");
         }},
        {"backup name taken by a folder", [&] {
             fs::create_directory(source + kStamp);
             return source;
         }},
        {"read-only existing backup", [&] {
             const std::string backup = source + kStamp;
             fs::remove(backup);
             TempDir::Write(backup, "old backup");
             ::chmod(backup.c_str(), 0444);
             return source;
         }},
        // The stamp has 21 characters: the name would take 256.
        {"backup name over 255 characters", [&] {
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

}  // namespace
