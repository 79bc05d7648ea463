// CustomDynamicEvent.cpp - the one member of the SDK's vekCustomClass that
// the engine, not the plug-in, defines.
#include "../nyKernel/RecordCall.h"
#include "vekQObjClass.h"

// The world library compiles the SDK headers with VEK_SDK_NO_LINKAGE, so
// the class carries no export attribute here; under -fvisibility=hidden
// this member would stay private to the library without its own.
#if defined(_WIN32)
#define NY_EXPORT_MEMBER __declspec(dllexport)
#else
#define NY_EXPORT_MEMBER __attribute__((visibility("default")))
#endif

NY_EXPORT_MEMBER long vekCustomClass::CreateCustomDynamicEvent(float* const values) {
    nyRecord::Call("vekCustomClass::CreateCustomDynamicEvent", [&] {
        return nyRecord::Args(nyJournal::Value::Pointer(this), nyJournal::Value::Pointer(values));
    });
    return 0;
}
