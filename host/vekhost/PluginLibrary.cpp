// Loading a plug-in binary through the platform seam.
#include "PluginLibrary.h"

#include "platform/HostPlatform.h"

namespace vekHost {

bool PluginLibrary::Open(const std::string& path, std::string* error) {
    Close();
    std::string reason;
    library_ = vekHostPlatform::OpenLibrary(path, &reason);
    if (library_ == nullptr) {
        *error = path + ": cannot load: " + reason;
        return false;
    }
    // The factory is exported undecorated; every other entry is reached
    // through the class object's virtual tables.
    factory_ = reinterpret_cast<Factory>(vekHostPlatform::FindSymbol(library_, "CreateObjClass"));
    if (factory_ == nullptr) {
        *error = path + ": exports no CreateObjClass";
        Close();
        return false;
    }
    return true;
}

vekModuleClass* PluginLibrary::CreateClass() const {
    return factory_ != nullptr ? factory_() : nullptr;
}

void PluginLibrary::Close() {
    vekHostPlatform::CloseLibrary(library_);
    library_ = nullptr;
    factory_ = nullptr;
}

vekCustomClass* AsCustomClass(vekModuleClass* module) {
    if (module == nullptr) return nullptr;
    // Every class a plug-in hands out derives from vekObjClass, so the
    // object's table has the Identify slot; static_cast needs no type
    // information from the plug-in.
    auto* custom = static_cast<vekCustomClass*>(module);
    char type[] = "custom";
    return custom->Identify(type) == 1 ? custom : nullptr;
}

}  // namespace vekHost
