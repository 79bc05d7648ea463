// BinaryInterfaceCheck.h - the validate check of a plug-in binary's
// interface: the slot layout of its tables, as the engine will call them.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_BINARYINTERFACECHECK_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_BINARYINTERFACECHECK_H

#include <string>

#include "vekhost/validate/checks/ValidateChecks.h"

namespace vekHost {

// A Windows DLL passes only in Microsoft's layout with every slot holding
// the function the engine calls there (matched against the DLL's exported
// members); a g++-built DLL fails with the reason the engine cannot use it.
// An ELF plug-in passes with its layout stated: the engine never loads one.
bool CheckBinaryInterface(const CheckContext& context, std::string* message);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_BINARYINTERFACECHECK_H
