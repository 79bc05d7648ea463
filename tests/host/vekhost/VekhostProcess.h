// VekhostProcess.h - runs the built vekhost and collects what it printed.
#ifndef VEK_TESTS_HOST_VEKHOST_VEKHOSTPROCESS_H
#define VEK_TESTS_HOST_VEKHOST_VEKHOSTPROCESS_H

#include <string>
#include <vector>

struct VekhostResult {
    int exitCode = -1;  // 128 + the signal when it was killed
    std::string out;
    std::string err;
};

// vekhost with these arguments, waited for.
VekhostResult RunVekhost(const std::vector<std::string>& arguments);

// The same with its address space limited to kibibytes (the shell's
// ulimit -v), so that its allocations fail once that is used up.
VekhostResult RunVekhostInKibibytes(unsigned long kibibytes,
                                    const std::vector<std::string>& arguments);

// The same with folder as its working folder.
VekhostResult RunVekhostIn(const std::string& folder, const std::vector<std::string>& arguments);

#if defined(WITHOUT_NAMESPACES_PATH)
// RunVekhostIn where no new namespace can be made (vekWithoutNamespaces).
VekhostResult RunVekhostWithoutNamespacesIn(const std::string& folder,
                                            const std::vector<std::string>& arguments);
#endif

// The same with its standard output written to the file at path
// (/dev/full, say); out stays empty.
VekhostResult RunVekhostWithOutputTo(const std::string& path,
                                     const std::vector<std::string>& arguments);

// The same with its output on a terminal: script(1) gives it one, and
// whatever it wrote to either stream comes back in out, with the
// terminal's line ends.
VekhostResult RunVekhostOnTerminal(const std::vector<std::string>& arguments);

// The example files, by name.
std::string ExamplePath(const std::string& name);

// A seeded fault's plug-in (Fault_<fault> of tests/fixture-plugins/SeededFaults.def)
// and a misbehaving plug-in (Misbehaving_<name>), by name.
std::string FaultPluginPath(const std::string& fault);
std::string MisbehavingPluginPath(const std::string& name);

// True in a build under AddressSanitizer: its shadow memory needs the
// address space, and it takes a crash and the process's exit for its own
// reports, so a few cases cannot be seen as a plain build sees them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

#endif  // VEK_TESTS_HOST_VEKHOST_VEKHOSTPROCESS_H
