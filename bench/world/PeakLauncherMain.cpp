// benchPeak PROGRAM [ARGUMENTS...]: runs the program with its output to
// /dev/null and prints "exit STATUS peak_kib KIB seconds SECONDS", STATUS -1
// when it did not exit normally.
//
// A child's ru_maxrss counts the memory of the process that started it as
// it stood at the exec (Linux keeps the larger of the old and the new
// address space's peak), so a benchmark that holds a large map measures
// through this small launcher, whose own children start clean.
#include <cstdio>
#include <string>

#include "MarkdownTable.h"
#include "platform/HostPlatform.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: benchPeak PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    vekHostPlatform::ProgramRequest request;
    request.arguments.assign(argv + 1, argv + argc);
    request.output = vekHostPlatform::Stream::kDiscard;
    const vekHostPlatform::ChildOutcome child = vekHostPlatform::RunProgram(request);
    using End = vekHostPlatform::ChildOutcome::End;
    if (child.end == End::kNotStarted) {
        std::fprintf(stderr, "benchPeak: %s\n", child.how.c_str());
        return 1;
    }
    const int status = child.end == End::kExited ? child.exitCode : -1;
    const std::string line = "exit " + std::to_string(status) + " peak_kib " +
                             std::to_string(child.peakKibibytes) + " seconds " +
                             vekBench::Fixed(child.seconds, 6) + "\n";
    std::fputs(line.c_str(), stdout);
    return 0;
}
