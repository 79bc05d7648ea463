// nyConsole.h - control of the stand-in console (nyKernel).
#ifndef NY_CONSOLE_H
#define NY_CONSOLE_H

#include <string>

#include "vekAbi.h"

namespace nyConsole {

// While capturing, vekConsole_Print appends to a buffer instead of writing
// to standard output.
VEK_ENGINE_API void Capture(bool capture);
VEK_ENGINE_API const std::string& Captured();
VEK_ENGINE_API void ClearCaptured();

}  // namespace nyConsole

#endif  // NY_CONSOLE_H
