// Loading and setting up a class object for a check.
#include "vekhost/validate/checks/CheckSession.h"

#include <vector>

namespace vekHost {

CheckSession::~CheckSession() {
    DeleteClass();
    library_.Close();
}

bool CheckSession::Open(const std::string& pluginPath, std::optional<vekDriver::PluginAbi> abi,
                        const std::string& autosavePath, std::string* message) {
    if (!library_.Open(pluginPath, abi, message)) return false;
    module_ = library_.CreateClass();
    if (module_.IsNull()) {
        *message = "CreateObjClass returned no class object";
        return false;
    }
    if (!module_.IsCustomClass()) {
        *message = "the class object does not answer Identify(\"custom\") with 1";
        return false;
    }
    std::string name = kCheckClassName;
    std::vector<char> file(autosavePath.begin(), autosavePath.end());
    file.push_back('\0');
    char moduleText[] = "validate";
    module_.Setup(&name[0], file.data(), moduleText, nullptr);
    return true;
}

void CheckSession::DeleteClass() {
    if (!module_.IsNull()) module_.Delete();
}

}  // namespace vekHost
