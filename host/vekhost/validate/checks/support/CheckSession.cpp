// Loading and setting up a class object for a check.
#include "vekhost/validate/checks/support/CheckSession.h"

#include <vector>

#include "vekhost/validate/checks/support/CheckHelpers.h"

namespace vekHost {

// The object goes first, because its destructor is code inside the library that Close lets go.
CheckSession::~CheckSession() {
    DeleteClass();
    library_.Close();
}

bool CheckSession::Open(const CheckContext& context, std::string* message,
                        const std::string& autosavePath) {
    if (!library_.Open(context.pluginPath, context.abi, message)) return false;
    // From here on the session holds the object, so a later failure needs no cleanup here: the
    // destructor deletes it.
    module_ = library_.CreateClass();
    if (module_.IsNull()) return Fail(message, "CreateObjClass returned no class object");
    if (!module_.IsCustomClass())
        return Fail(message, "the class object does not answer Identify(\"custom\") with 1");
    // Setup gets writable copies of the texts, each ended by a zero; an empty autosavePath becomes
    // just that zero. The copies are gone when Open returns.
    std::string name = kCheckClassName;
    std::vector<char> file(autosavePath.begin(), autosavePath.end());
    file.push_back('\0');
    char moduleText[] = "validate";
    module_.Setup(&name[0], file.data(), moduleText, nullptr);
    return true;
}

bool CheckSession::OpenCreated(const CheckContext& context, std::string* message,
                               const std::string& autosavePath) {
    if (!Open(context, message, autosavePath)) return false;
    module_.Create();
    return true;
}

void CheckSession::DeleteClass() {
    // The test lets the destructor run after an Open that got no object.
    if (!module_.IsNull()) module_.Delete();
}

// Does not ask whether the class is a custom one. When no object comes back, the library is left
// open in *library for the caller.
bool OpenBareClass(const CheckContext& context, vekDriver::PluginBinary* library,
                   vekDriver::ClassObject* module, std::string* message) {
    if (!library->Open(context.pluginPath, context.abi, message)) return false;
    *module = library->CreateClass();
    if (module->IsNull()) return Fail(message, "CreateObjClass returned null");
    return true;
}

}  // namespace vekHost
