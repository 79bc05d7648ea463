// Loading and setting up a class object for a check.
#include "CheckSession.h"

#include <vector>

namespace vekHost {

// Loads a plug-in and readies its class object for a check, in the order library, object, custom
// interface, Setup. Teardown runs the other way, because the object's code lives in the library
// and its destructor must run before that closes.
CheckSession::~CheckSession() {
    DeleteClass();
    library_.Close();
}

bool CheckSession::Open(const std::string& pluginPath, const std::string& autosavePath,
                        std::string* message) {
    if (!library_.Open(pluginPath, message)) return false;
    module_ = library_.CreateClass();
    if (module_ == nullptr) {
        *message = "CreateObjClass returned no class object";
        return false;
    }
    custom_ = AsCustomClass(module_);
    if (custom_ == nullptr) {
        *message = "the class object does not answer Identify(\"custom\") with 1";
        return false;
    }
    std::string name = kCheckClassName;
    std::vector<char> file(autosavePath.begin(), autosavePath.end());
    file.push_back('\0');
    char moduleText[] = "validate";
    module_->Setup(&name[0], file.data(), moduleText, nullptr);
    return true;
}

void CheckSession::DeleteClass() {
    delete module_;
    // Nulled so that the destructor's own call deletes nothing after an earlier one.
    module_ = nullptr;
    custom_ = nullptr;
}

}  // namespace vekHost
