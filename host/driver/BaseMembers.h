// BaseMembers.h - a slot that still holds the SDK base class's own member:
// the author's function of that name was meant to replace it and does not
// (another signature, so it overrides nothing).
#ifndef VEKHOST_DRIVER_BASEMEMBERS_H
#define VEKHOST_DRIVER_BASEMEMBERS_H

#include <string>

#include "driver/ClassObject.h"
#include "driver/PluginBinary.h"

namespace vekDriver {

// True when the class's CreateCustomStatic slot holds
// vekCustomClass::CreateCustomStatic, which fails every entity, by the
// binary's exports; false when it holds another function or the binary
// does not say.
bool HoldsBaseCreateCustomStatic(const PluginBinary& binary, const ClassObject& object);

// The note for such a class: which slot holds what, and the declaration
// that overrides it.
std::string BaseCreateCustomStaticNote(const ClassObject& object);

}  // namespace vekDriver

#endif  // VEKHOST_DRIVER_BASEMEMBERS_H
