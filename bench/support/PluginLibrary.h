// PluginLibrary.h - the plug-in binary, loaded as a host loads it: by path,
// the factory by its plain name, every call through the virtual tables.
#ifndef VEK_BENCH_PLUGIN_LIBRARY_H
#define VEK_BENCH_PLUGIN_LIBRARY_H

#include <string>

#include "vekQObjClass.h"

namespace vekBench {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // False with the loader's message in *error.
    bool Open(const std::string& path, std::string* error);

    // A class from the factory, set up under name and created, as a host
    // does after loading; null when the factory gives none. The caller
    // deletes it before this library closes.
    vekCustomClass* NewClass(const char* name) const;

private:
    void* handle_ = nullptr;
    vekModuleClass* (*factory_)() = nullptr;
};

// The plug-in this build made, beside the benchmark programs.
std::string BuiltPluginPath();

}  // namespace vekBench

#endif  // VEK_BENCH_PLUGIN_LIBRARY_H
