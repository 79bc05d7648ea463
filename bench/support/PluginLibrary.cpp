#include "PluginLibrary.h"

#include <dlfcn.h>

#include <string>

namespace vekBench {

PluginLibrary::~PluginLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

bool PluginLibrary::Open(const std::string& path, std::string* error) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        *error = dlerror();
        return false;
    }
    factory_ = reinterpret_cast<vekModuleClass* (*)()>(dlsym(handle_, "CreateObjClass"));
    if (factory_ == nullptr) {
        *error = path + ": no CreateObjClass";
        return false;
    }
    return true;
}

vekCustomClass* PluginLibrary::NewClass(const char* name) const {
    vekModuleClass* module = factory_();
    if (module == nullptr) return nullptr;
    std::string custom = "custom";
    // Only a custom class takes static entities.
    if (static_cast<vekObjClass*>(module)->Identify(&custom[0]) != 1) {
        delete module;
        return nullptr;
    }
    // Setup takes writable texts, as the host's own buffers are.
    std::string className = name;
    std::string file;
    std::string moduleName = name;
    module->Setup(&className[0], &file[0], &moduleName[0], nullptr);
    module->Create();
    return static_cast<vekCustomClass*>(module);
}

std::string BuiltPluginPath() { return CUS_OMNI2_PATH; }

}  // namespace vekBench
