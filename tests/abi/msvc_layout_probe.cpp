// Compiled by clang for the host's target (i686-pc-windows-msvc) only to
// dump record and virtual table layouts: the layout checks in the headers
// compute every record, and a delete through each class computes its table.
#include "cusOmni2.h"

// The headers must see the host's compiler, as VEK_OVERLOADED_VIRTUAL_PAIR does.
#if !defined(_MSC_VER)
#error "clang must define _MSC_VER for the i686-pc-windows-msvc target"
#endif

void vekAbiProbe(vekParam* param, vekModuleClass* module, vekObjClass* objClass, vekObj* obj,
                 vekCustomClass* custom, vekOmni2Class* omni2) {
    delete param;
    delete module;
    delete objClass;
    delete obj;
    delete custom;
    delete omni2;
}
