// CheckSession.h - one plug-in loaded for a conformance check, with one
// class object set up as the engine sets it up; both go at the end, the
// object first.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKSESSION_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKSESSION_H

#include <optional>
#include <string>

#include "driver/ClassObject.h"
#include "driver/PluginBinary.h"

namespace vekHost {

// The class name the checks set their objects up with.
constexpr const char* kCheckClassName = "vekcheck";

class CheckSession {
public:
    CheckSession() = default;
    ~CheckSession();
    CheckSession(const CheckSession&) = delete;
    CheckSession& operator=(const CheckSession&) = delete;

    // Loads the plug-in, makes a class object, requires it to be a custom
    // class and calls Setup with kCheckClassName, autosavePath and the module
    // text "validate". False with the reason in *message.
    bool Open(const std::string& pluginPath, std::optional<vekDriver::PluginAbi> abi,
              const std::string& autosavePath, std::string* message);

    vekDriver::ClassObject Module() const { return module_; }
    vekDriver::PluginBinary& Library() { return library_; }

    // Deletes the class object through its deleting destructor (once).
    void DeleteClass();

private:
    vekDriver::PluginBinary library_;
    vekDriver::ClassObject module_;
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_CHECKSESSION_H
