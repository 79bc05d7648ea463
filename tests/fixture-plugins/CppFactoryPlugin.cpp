// A plug-in whose factory was left with C++ linkage: it exports
// _Z14CreateObjClassv (or a ?CreateObjClass@@ name), which the engine never
// looks up. vekhost validate must name it with the fix and skip the rest.
#include "vekQObjClass.h"

VEK_DLL_EXPORT vekCustomClass* CreateObjClass();  // the fault: no extern "C"
vekCustomClass* CreateObjClass() { return VEK_NEW vekCustomClass(); }
