// ScratchFolder.h - the one folder a fuzzer may write files into, made
// fresh under the system's temporary folder and removed at exit. Holds two
// fixtures a save must refuse: a folder and a read-only file.
#ifndef VEK_FUZZ_SUPPORT_SCRATCHFOLDER_H
#define VEK_FUZZ_SUPPORT_SCRATCHFOLDER_H

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "FuzzCheck.h"

class ScratchFolder {
public:
    static constexpr const char* kFolder = "folder";
    static constexpr const char* kReadOnly = "locked";
    static constexpr const char* kReadOnlyText = "kept";

    static ScratchFolder& Get() {
        static ScratchFolder* folder = new ScratchFolder();  // outlives the exit handler
        return *folder;
    }

    const std::string& Path() const { return path_; }

    // A file name inside the folder from any bytes: '/' becomes '_', the
    // first NUL ends it, so no name leads out of the folder.
    std::string FileFor(std::string_view bytes) const {
        std::string name = path_ + "/";
        for (char c : bytes) {
            if (c == '\0') break;
            name += c == '/' ? '_' : c;
        }
        return name;
    }

    // Back to the fixtures alone, when anything may have been written.
    void Refresh() {
        if (!dirty_) return;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
        std::filesystem::create_directory(path_ + "/" + kFolder, ignored);
        const std::string readOnly = path_ + "/" + kReadOnly;
        std::ofstream(readOnly, std::ios::binary) << kReadOnlyText;
        ::chmod(readOnly.c_str(), 0444);
        dirty_ = false;
    }
    void MarkDirty() { dirty_ = true; }

private:
    ScratchFolder() {
        std::error_code error;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        std::string pattern = (temp / "vekfuzz-XXXXXX").string();
        FUZZ_CHECK(!error && ::mkdtemp(&pattern[0]) != nullptr);
        path_ = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Get().path_, ignored);
        });
        Refresh();
    }

    std::string path_;
    bool dirty_ = true;
};

#endif  // VEK_FUZZ_SUPPORT_SCRATCHFOLDER_H
