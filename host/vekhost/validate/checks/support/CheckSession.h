// CheckSession.h - one plug-in loaded for a conformance check, with one
// class object set up as the engine sets it up; both go at the end, the
// object first. And a bare class object, for the checks of what a class
// does before Setup.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKSESSION_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKSESSION_H

#include <string>

#include "driver/ClassObject.h"
#include "driver/PluginBinary.h"
#include "vekhost/validate/checks/CheckTable.h"

namespace vekHost {

// The class name the checks set their objects up with.
constexpr const char* kCheckClassName = "vekcheck";

class CheckSession {
public:
    CheckSession() = default;
    ~CheckSession();
    CheckSession(const CheckSession&) = delete;
    CheckSession& operator=(const CheckSession&) = delete;

    // Loads the context's plug-in, makes a class object, requires it to be
    // a custom class and calls Setup with kCheckClassName, autosavePath and
    // the module text "validate". False with the reason in *message.
    bool Open(const CheckContext& context, std::string* message,
              const std::string& autosavePath = std::string());
    // Open, then the class's Create, as most checks begin. What Create
    // answers is left to the checks that judge it.
    bool OpenCreated(const CheckContext& context, std::string* message,
                     const std::string& autosavePath = std::string());

    vekDriver::ClassObject Module() const { return module_; }
    vekDriver::PluginBinary& Library() { return library_; }

    // Deletes the class object through its deleting destructor (once).
    void DeleteClass();

private:
    vekDriver::PluginBinary library_;
    vekDriver::ClassObject module_;
};

// Loads the context's plug-in into *library and makes a class object with
// no Setup, which the caller deletes. False with the reason in *message.
bool OpenBareClass(const CheckContext& context, vekDriver::PluginBinary* library,
                   vekDriver::ClassObject* module, std::string* message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKSESSION_H
