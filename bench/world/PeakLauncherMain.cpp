// benchPeak PROGRAM [ARGUMENTS...]: runs the program with its output to
// /dev/null and prints "exit STATUS peak_kib KIB seconds SECONDS". Started
// small, it gives its child a clean ru_maxrss however large the process
// that started it (see ChildRun.h).
#include <cstdio>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "TextTable.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: benchPeak PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const vekBench::ChildResult child = vekBench::RunChild(arguments);
    if (!child.started) {
        std::fprintf(stderr, "benchPeak: %s\n", child.error.c_str());
        return 1;
    }
    const std::string line = "exit " + std::to_string(child.exitStatus) + " peak_kib " +
                             std::to_string(child.peakKibibytes) + " seconds " +
                             vekBench::Fixed(child.seconds, 6) + "\n";
    std::fputs(line.c_str(), stdout);
    return 0;
}
