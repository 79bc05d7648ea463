// Loading a plug-in binary and choosing its slot layout.
#include "driver/PluginBinary.h"

#include <cstring>

#include "driver/CallGuard.h"
#include "driver/SlotCall.h"
#include "platform/HostPlatform.h"
#include "watch/ImportWatch.h"

namespace vekDriver {

bool PluginBinary::Open(const std::string& path, std::optional<PluginAbi> forcedAbi,
                        std::string* error) {
    Close();
    std::string reason;
    if (!ReadBinaryFacts(path, &facts_, &reason)) {
        *error = path + ": cannot load: " + reason;
        return false;
    }
    if (forcedAbi.has_value()) {
        layout_ = &SlotsOf(*forcedAbi);
        abiReason_ = std::string("given by --abi ") + AbiName(*forcedAbi) + " (the file is " +
                     facts_.abiReason + ")";
    } else {
        layout_ = &SlotsOf(facts_.abi);
        abiReason_ = facts_.abiReason;
    }
    library_ = vekHostPlatform::OpenLibrary(path, &reason);
    if (library_ == nullptr) {
        *error = path + ": cannot load: " + reason;
        return false;
    }
    // The plug-in's own heap, file and clock calls recorded from here on,
    // before its factory makes anything.
    vekWatch::Attach(library_);
    const vekHostPlatform::SymbolAddress factory =
        vekHostPlatform::FindSymbol(library_, VEK_FACTORY_EXPORT_NAME);
    if (factory == nullptr) {
        // A factory left with C++ linkage is named, with the fix.
        *error = path + ": exports no " VEK_FACTORY_EXPORT_NAME + FactoryLinkageFault(facts_);
        Close();
        return false;
    }
    factory_ = reinterpret_cast<vekObjClassFactory>(factory);
    return true;
}

// Clearing both pointers makes a second Close do nothing, as when the destructor runs after a
// failed Open. The layout, facts and reason are left in place and can still be read.
void PluginBinary::Close() {
    if (library_ != nullptr) vekHostPlatform::CloseLibrary(library_);
    library_ = nullptr;
    factory_ = nullptr;
}

VEK_DRIVER_FOREIGN_CALL ClassObject PluginBinary::CreateClass() const {
    if (factory_ == nullptr) return ClassObject();
    // Single inheritance throughout: the factory's pointer is the object's.
    const vekObjClassFactory factory = factory_;
    return ClassObject(
        GuardedCall(VEK_FACTORY_EXPORT_NAME,
                    [factory]() VEK_DRIVER_FOREIGN_CALL { return static_cast<void*>(factory()); }),
        layout_);
}

void* PluginBinary::FindExport(const char* name) const {
    const vekHostPlatform::SymbolAddress address = vekHostPlatform::FindSymbol(library_, name);
    void* result = nullptr;
    // Copying the bytes avoids a cast between the symbol's address type and void*, and relies on
    // the address filling a pointer's size.
    std::memcpy(&result, &address, sizeof result);
    return result;
}

}  // namespace vekDriver
