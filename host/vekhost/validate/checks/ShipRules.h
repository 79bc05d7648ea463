// ShipRules.h - what a plug-in DLL must be before it goes to the engine's
// users, read from its file alone (`vekhost validate --ship`): the rules of
// vekPlugin.h's "Shipping your plug-in", each finding with what to change in
// the build.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SHIPRULES_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SHIPRULES_H

#include <string>
#include <vector>

#include "binary/BinaryExports.h"

namespace vekHost {

// The DLLs a shipped plug-in may import, compared without regard to the
// case of A-Z: the engine's four, kernel32.dll, and the UCRT's API sets
// (api-ms-win-crt-*.dll), which every Windows 10 has and the UCRT
// redistributable brings to older ones. No compiler runtime is allowed: the
// SDK's rules link none (vek_add_plugin).
bool ImportAllowedInShippedPlugin(const std::string& dll);

// Each thing that keeps the DLL from shipping, one sentence each with the
// change that fixes it; none when it is ready. Looked at:
//   - a 32-bit x86 PE DLL (machine 0x14C, the 32-bit optional header);
//   - Microsoft's C++ ABI (a g++-built DLL has the wrong tables);
//   - CreateObjClass exported under that plain name;
//   - no import outside ImportAllowedInShippedPlugin, a debug runtime
//     (vcruntime140d.dll, ucrtbased.dll, ...) named as such;
//   - the SDK's build mark saying Release (a DLL without one was not built
//     by vek_add_plugin, and cannot be told from a Debug build).
std::vector<std::string> ShipFindings(const vekDriver::BinaryFacts& facts);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SHIPRULES_H
