// CustomDynamicEventMsvc.cpp - vekCustomClass::CreateCustomDynamicEvent as
// a plug-in built in Microsoft's C++ ABI imports it: a thiscall member under
// its Microsoft name, which exports/nyWorld.def gives to this function. The
// object pointer arrives as the first argument (in ECX), the float pointer
// on the stack, as thiscall passes them.
//
// The call is the GNU-named member's, so the journal entry is the same
// whichever ABI the plug-in was built in. Only the object's address is
// used: its layout is the other compiler's.
#include "vekQObjClass.h"

// g++ applies thiscall to a free function too, but -Wpedantic warns that it
// is no member.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
extern "C" long __attribute__((thiscall))
nyWorld_CreateCustomDynamicEventMsvc(vekCustomClass* self, float* const values) {
    return self->vekCustomClass::CreateCustomDynamicEvent(values);
}
#pragma GCC diagnostic pop
