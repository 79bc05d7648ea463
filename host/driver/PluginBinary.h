// PluginBinary.h - a plug-in binary loaded through the host's platform seam,
// its factory found by its export name, and the slot layout of its tables
// read from the file (or given by the caller).
#ifndef VEKHOST_DRIVER_PLUGINBINARY_H
#define VEKHOST_DRIVER_PLUGINBINARY_H

#include <optional>
#include <string>

#include "binary/BinaryExports.h"
#include "driver/ClassObject.h"
#include "binary/SlotTables.h"
#include "vekAbi.h"

namespace vekDriver {

class PluginBinary {
public:
    PluginBinary() = default;
    ~PluginBinary() { Close(); }
    PluginBinary(const PluginBinary&) = delete;
    PluginBinary& operator=(const PluginBinary&) = delete;

    // Reads the file's facts, loads it and finds the factory. forcedAbi,
    // when given, wins over the layout the file shows. False with the
    // reason otherwise.
    bool Open(const std::string& path, std::optional<PluginAbi> forcedAbi, std::string* error);
    // Unloads the library. Every object it made must be deleted first, and
    // nothing that points into it (tracker tags, say) read afterwards.
    void Close();
    // Forgets the library without unloading it: after the plug-in crashed
    // or ended the process, none of its code may run again, its static
    // objects' destructors included.
    void Abandon() {
        library_ = nullptr;
        factory_ = nullptr;
    }
    bool IsOpen() const { return library_ != nullptr; }

    // A new class object from the factory, owned by the caller (end it with
    // Delete), or a null view.
    ClassObject CreateClass() const;

    PluginAbi Abi() const { return layout_->abi; }
    const SlotLayout& Layout() const { return *layout_; }
    const BinaryFacts& Facts() const { return facts_; }
    // How the layout was chosen: the file's evidence or the override.
    const std::string& AbiReason() const { return abiReason_; }
    // An export of the loaded library, or null.
    void* FindExport(const char* name) const;

private:
    void* library_ = nullptr;
    vekObjClassFactory factory_ = nullptr;
    const SlotLayout* layout_ = &kGnuSlots;
    BinaryFacts facts_;
    std::string abiReason_;
};

}  // namespace vekDriver

#endif  // VEKHOST_DRIVER_PLUGINBINARY_H
