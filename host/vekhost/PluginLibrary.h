// PluginLibrary.h - a plug-in binary, loaded, with its factory found by its
// plain name.
#ifndef VEKHOST_VEKHOST_PLUGINLIBRARY_H
#define VEKHOST_VEKHOST_PLUGINLIBRARY_H

#include <string>

#include "vekQModule.h"
#include "vekQObjClass.h"

namespace vekHost {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary() { Close(); }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads path and finds CreateObjClass; false with the reason otherwise.
    bool Open(const std::string& path, std::string* error);
    // A new class object from the factory, owned by the caller, or null.
    vekModuleClass* CreateClass() const;
    // Unloads the library. Every object it made must be deleted first, and
    // nothing that points into it (tracker tags, say) read afterwards.
    void Close();

    bool IsOpen() const { return library_ != nullptr; }

private:
    using Factory = vekModuleClass* (*)();
    void* library_ = nullptr;
    Factory factory_ = nullptr;
};

// The class object as a custom class: null unless Identify("custom"),
// called through the custom class's table, answers 1.
vekCustomClass* AsCustomClass(vekModuleClass* module);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_PLUGINLIBRARY_H
