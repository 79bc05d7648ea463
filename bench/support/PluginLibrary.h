// PluginLibrary.h - the plug-in binary, loaded through the host's driver:
// by path, the factory by its export name, every call by slot number.
#ifndef VEK_BENCH_SUPPORT_PLUGINLIBRARY_H
#define VEK_BENCH_SUPPORT_PLUGINLIBRARY_H

#include <string>

#include "driver/ClassObject.h"
#include "driver/PluginBinary.h"

namespace vekBench {

class PluginLibrary {
public:
    // False with the loader's message in *error.
    bool Open(const std::string& path, std::string* error);

    // A class from the factory, set up under name and created, as a host
    // does after loading; a null view when the factory gives none or no
    // custom class. The caller deletes it before this library closes.
    vekDriver::ClassObject NewClass(const char* name) const;

private:
    vekDriver::PluginBinary binary_;
};

// The plug-in this build made, beside the benchmark programs.
std::string BuiltPluginPath();

}  // namespace vekBench

#endif  // VEK_BENCH_SUPPORT_PLUGINLIBRARY_H
