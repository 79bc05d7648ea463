// Loading a plug-in binary and choosing its slot layout.
#include "driver/PluginBinary.h"

#include <cstring>

#include "driver/SlotCall.h"
#include "platform/HostPlatform.h"

namespace vekDriver {

namespace {

constexpr char kGnuMangledFactory[] = "_Z14CreateObjClassv";
constexpr char kGnuMangledPrefix[] = "_Z14" VEK_FACTORY_EXPORT_NAME;
constexpr char kMicrosoftMangledPrefix[] = "?" VEK_FACTORY_EXPORT_NAME "@@";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The factory under a C++ name (g++'s or Microsoft's decoration), which the
// engine never looks up; empty when there is none.
std::string MangledFactory(void* library, const BinaryFacts& facts) {
    if (vekHostPlatform::FindSymbol(library, kGnuMangledFactory) != nullptr) return kGnuMangledFactory;
    for (const std::string& name : facts.exportNames)
        if (StartsWith(name, kGnuMangledPrefix) || StartsWith(name, kMicrosoftMangledPrefix)) return name;
    return std::string();
}

}  // namespace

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
    const vekHostPlatform::SymbolAddress factory =
        vekHostPlatform::FindSymbol(library_, VEK_FACTORY_EXPORT_NAME);
    if (factory == nullptr) {
        const std::string mangled = MangledFactory(library_, facts_);
        *error = path + ": exports no " VEK_FACTORY_EXPORT_NAME;
        if (!mangled.empty())
            *error += ": it exports the factory with C++ linkage, as " + mangled +
                      "; declare it with VEK_DECLARE_FACTORY(YourClass) from vekPlugin.h, or "
                      "extern \"C\" as VEK_PLUGIN_EXPORT does, so that it is exported as "
                      "plain " VEK_FACTORY_EXPORT_NAME;
        Close();
        return false;
    }
    factory_ = reinterpret_cast<vekObjClassFactory>(factory);
    return true;
}

void PluginBinary::Close() {
    if (library_ != nullptr) vekHostPlatform::CloseLibrary(library_);
    library_ = nullptr;
    factory_ = nullptr;
}

VEK_DRIVER_FOREIGN_CALL ClassObject PluginBinary::CreateClass() const {
    if (factory_ == nullptr) return ClassObject();
    // Single inheritance throughout: the factory's pointer is the object's.
    return ClassObject(static_cast<void*>(factory_()), layout_);
}

void* PluginBinary::FindExport(const char* name) const {
    const vekHostPlatform::SymbolAddress address = vekHostPlatform::FindSymbol(library_, name);
    void* result = nullptr;
    std::memcpy(&result, &address, sizeof result);
    return result;
}

}  // namespace vekDriver
