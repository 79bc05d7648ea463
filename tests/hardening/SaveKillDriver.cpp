// saveKillDriver - Save under SIGKILL and under a second saver, for
// tools/save-kill-test.sh. Not a unit test: it runs a bounded, seeded
// number of kills and prints what it found, one line per case, and exits 1
// when a case broke its promise.
//
//   saveKillDriver kill FOLDER CASE KILLS SEED SIZE
//     CASE  rename: a plain file, which a save replaces by rename; every kill
//                   must leave the old or the new text whole
//           inplace: a file with a second name (hard link), written in place;
//                   every kill must leave the old or the new text whole or
//                   the whole old text in a guard; the next Save must work
//                   after every kill, with at most
//                   one side file left beside the target meanwhile and none
//                   after that Save
//     SIZE  small (some 250 bytes) or large (some 150 KB)
//   saveKillDriver race FOLDER CASE ROUNDS SAVES
//     two processes save their own text SAVES times each into one file
//     while this one reads it; the file must end as one of the two texts
//     whole, and in the rename case no read may see anything else.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vekPlatform.h"
#include "vekQModule.h"

namespace {

namespace fs = std::filesystem;

constexpr int kValueLength = VEK_PARAM_TEXT_SIZE - 1;

// A module whose text is told apart by its module line and fills the size asked.
class TextModule {
public:
    explicit TextModule(int params) : values_(static_cast<size_t>(params)) {
        module_ = VEK_NEW vekModuleClass();
        for (int i = 0; i < params; ++i) {
            std::memset(values_[static_cast<size_t>(i)].text, 'a' + i % 26, kValueLength);
            module_->AddParam(new vekParam(("value" + std::to_string(i)).c_str(),
                                           values_[static_cast<size_t>(i)].text, -1));
        }
    }
    ~TextModule() { delete module_; }
    TextModule(const TextModule&) = delete;
    TextModule& operator=(const TextModule&) = delete;

    int Save(const std::string& path, const std::string& name) {
        module_->SetModule(const_cast<char*>(name.c_str()));
        std::string target = path;
        return module_->Save(&target[0]);
    }
    // The text Save writes for name, as it reads back.
    std::string TextFor(const std::string& name) {
        const std::string scratch =
            fs::temp_directory_path() / ("vek-kill-reference-" + std::to_string(getpid()));
        Save(scratch, name);
        std::string text = Read(scratch);
        fs::remove(scratch);
        return text;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    struct Value {
        char text[VEK_PARAM_TEXT_SIZE] = {};
    };
    std::vector<Value> values_;
    vekModuleClass* module_ = nullptr;
};

// Names beside target that a save made: the target's name and the side files' suffix.
int SideFiles(const std::string& target) {
    const std::string prefix = fs::path(target).filename().string() + VEK_SAVE_TEMP_SUFFIX;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
}

// True when a guard beside target holds old whole: a complete guard is its
// state line "K vek-save guard" and the previous text.
bool GuardHolds(const std::string& target, const std::string& old) {
    const std::string prefix = fs::path(target).filename().string() + VEK_SAVE_TEMP_SUFFIX;
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
            TextModule::Read(entry.path().string()) == "K vek-save guard\n" + old)
            return true;
    return false;
}

double SecondsOf(const std::chrono::steady_clock::duration& d) {
    return std::chrono::duration<double>(d).count();
}

int Kill(const std::string& folder, const std::string& which, int kills, unsigned seed,
         const std::string& size) {
    const bool rename = which == "rename";
    TextModule module(size == "large" ? 2000 : 4);
    const std::string target = folder + "/omni2.txt";
    fs::remove(target);
    if (module.Save(target, "start") != 1) {
        std::printf("%s %s: the first save failed\n", which.c_str(), size.c_str());
        return 1;
    }
    if (!rename) fs::create_hard_link(target, folder + "/second-name.txt");

    // How long one save takes, so that kills fall anywhere in a save.
    const auto started = std::chrono::steady_clock::now();
    constexpr int kProbes = 20;
    for (int i = 0; i < kProbes; ++i) module.Save(target, "start");
    const double saveSeconds = SecondsOf(std::chrono::steady_clock::now() - started) / kProbes;

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> delay(0.0, 300e-6 + 4 * saveSeconds);
    int whole = 0, keptInGuard = 0, nextSaveWorked = 0, mostSideFiles = 0,
        sideFilesAfterNextSave = 0;
    std::string old = module.TextFor("start");
    for (int k = 0; k < kills; ++k) {
        const std::string name = "round-" + std::to_string(k);
        const std::string fresh = module.TextFor(name);
        const pid_t child = fork();
        if (child < 0) return 2;
        if (child == 0) {
            for (;;) module.Save(target, name);
        }
        const double wait = delay(random);
        timespec pause{static_cast<time_t>(wait),
                       static_cast<long>((wait - static_cast<time_t>(wait)) * 1e9)};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const std::string now = TextModule::Read(target);
        if (now == old || now == fresh) {
            ++whole;
        } else if (!rename && (GuardHolds(target, old) || GuardHolds(target, fresh))) {
            ++keptInGuard;
        }
        const int side = SideFiles(target);
        if (side > mostSideFiles) mostSideFiles = side;
        if (rename) {
            old = now;  // the next kill starts from whatever this one left
        } else {
            const std::string next = "next-" + std::to_string(k);
            if (module.Save(target, next) == 1 && TextModule::Read(target) == module.TextFor(next))
                ++nextSaveWorked;
            if (SideFiles(target) != 0) ++sideFilesAfterNextSave;
            old = module.TextFor(next);
        }
    }
    std::printf(
        "kill %s %s (%zu bytes, seed %u): %d of %d kills left the old or the new text whole",
        which.c_str(), size.c_str(), old.size(), seed, whole, kills);
    if (!rename)
        std::printf(", and %d more a guard with a whole earlier text; the next save worked after "
                    "%d; side files after it: %d times",
                    keptInGuard, nextSaveWorked, sideFilesAfterNextSave);
    std::printf("; most side files beside the target: %d\n", mostSideFiles);
    const bool kept = rename ? whole == kills
                             : whole + keptInGuard == kills && nextSaveWorked == kills &&
                                   sideFilesAfterNextSave == 0;
    return kept && mostSideFiles <= 1 ? 0 : 1;
}

int Race(const std::string& folder, const std::string& which, int rounds, int saves) {
    const bool rename = which == "rename";
    TextModule module(50);
    const std::string target = folder + "/race.txt";
    const std::string first = module.TextFor("first-saver"),
                      second = module.TextFor("second-saver");
    int mixed = 0, failedSaves = 0, reads = 0, partialReads = 0;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(target);
        fs::remove(folder + "/race-second-name.txt");
        module.Save(target, "first-saver");
        if (!rename) fs::create_hard_link(target, folder + "/race-second-name.txt");
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            if (children[c] == 0) {
                int failed = 0;
                for (int i = 0; i < saves; ++i) {
                    if (module.Save(target, c == 0 ? "first-saver" : "second-saver") == 1) continue;
                    if (failed++ == 0)
                        std::fprintf(stderr, "race %s: a save failed: %s\n", which.c_str(),
                                     vekPlatform::LastErrorText());
                }
                _exit(failed > 0 ? 1 : 0);
            }
        }
        int running = 2;
        while (running > 0) {
            const std::string now = TextModule::Read(target);
            ++reads;
            if (now != first && now != second && partialReads++ == 0 && rename)
                std::fprintf(stderr, "race %s: read %zu bytes, neither text whole\n", which.c_str(),
                             now.size());
            for (pid_t& child : children) {
                int status = 0;
                if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
                    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedSaves;
                    child = 0;
                    --running;
                }
            }
        }
        const std::string end = TextModule::Read(target);
        if (end != first && end != second) ++mixed;
    }
    std::printf("race %s: %d of %d rounds of two savers (%d saves each) ended mixed; "
                "savers with a failed save: %d; reads seeing neither text whole: %d of %d\n",
                which.c_str(), mixed, rounds, saves, failedSaves, partialReads, reads);
    return mixed == 0 && failedSaves == 0 && (!rename || partialReads == 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "kill")
        return Kill(args[1], args[2], std::atoi(args[3].c_str()),
                    static_cast<unsigned>(std::atoi(args[4].c_str())), "small");
    if (args.size() == 6 && args[0] == "kill")
        return Kill(args[1], args[2], std::atoi(args[3].c_str()),
                    static_cast<unsigned>(std::atoi(args[4].c_str())), args[5]);
    if (args.size() == 5 && args[0] == "race")
        return Race(args[1], args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()));
    std::fprintf(stderr,
                 "usage: saveKillDriver kill FOLDER rename|inplace KILLS SEED [small|large]\n"
                 "       saveKillDriver race FOLDER rename|inplace ROUNDS SAVES\n");
    return 2;
}
