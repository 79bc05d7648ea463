// CheckHelpers.h - the small pieces every conformance check uses:
// its failure, names as the messages quote them, lookups by name.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKHELPERS_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKHELPERS_H

#include <cstring>
#include <string>

#include "driver/ClassObject.h"
#include "writers/ByteEscape.h"
#include "vekQModule.h"

namespace vekHost {

// Sets the check's message and answers false: `return Fail(message, ...)`.
inline bool Fail(std::string* message, const std::string& text) {
    *message = text;
    return false;
}

// In single quotes, with bytes outside printable ASCII, the quote and the
// backslash as \xNN, so that a message stays one readable line whose
// quotes are its own.
inline std::string Quoted(const std::string& text) { return QuotedBytes(text); }

// A record's name, read within its VEK_NAME_SIZE-byte field.
inline std::string NameOf(const vekParam* param) {
    return std::string(param->name, strnlen(param->name, VEK_NAME_SIZE));
}

// GetParam by name, with a writable copy of the name as the slot takes it.
inline vekParam* Lookup(vekDriver::ClassObject module, const std::string& name) {
    std::string writable = name;
    return module.GetParam(&writable[0]);
}

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKHELPERS_H
