#include "PluginLibrary.h"

#include <string>

namespace vekBench {

bool PluginLibrary::Open(const std::string& path, std::string* error) {
    return binary_.Open(path, std::nullopt, error);
}

vekDriver::ClassObject PluginLibrary::NewClass(const char* name) const {
    vekDriver::ClassObject module = binary_.CreateClass();
    if (module.IsNull()) return module;
    // Only a custom class takes static entities.
    if (!module.IsCustomClass()) {
        module.Delete();
        return module;
    }
    // Setup takes writable texts, as the host's own buffers are.
    std::string className = name;
    std::string file;
    std::string moduleName = name;
    module.Setup(&className[0], &file[0], &moduleName[0], nullptr);
    module.Create();
    return module;
}

std::string BuiltPluginPath() { return CUS_OMNI2_PATH; }

}  // namespace vekBench
