// A scratch folder removed with everything in it at the end of a test.
#ifndef VEK_TESTS_SUPPORT_TEMPDIR_H
#define VEK_TESTS_SUPPORT_TEMPDIR_H

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

class TempDir {
public:
    TempDir() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            auto candidate = std::filesystem::temp_directory_path() /
                             ("vektest-" + std::to_string(random()) + std::to_string(attempt));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    // text with each "@dir/" standing for this folder: a table of command
    // lines written before the folder has its name.
    std::string Expand(const std::string& text) const {
        std::string out = text;
        for (std::size_t at; (at = out.find("@dir/")) != std::string::npos;)
            out.replace(at, 5, path_ + "/");
        return out;
    }
    const std::string& path() const { return path_; }

    // Text mode, as the SDK writes its autosave files: on Windows their CRLF
    // line ends read back as \n.
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static bool Exists(const std::string& file) { return std::filesystem::exists(file); }

private:
    std::string path_;
};

#endif  // VEK_TESTS_SUPPORT_TEMPDIR_H
