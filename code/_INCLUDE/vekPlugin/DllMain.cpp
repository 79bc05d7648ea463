// The Windows DllMain a plug-in gets unless it brings its own
// (vek_add_plugin's DLLMAIN): no setup, every notification accepted. In the
// DLL in Microsoft's ABI, which links no compiler runtime, the entry point
// is vekDllStartUp (DllStartUp.cpp), which calls this after the static
// objects are constructed and before they are destroyed; elsewhere the
// toolchain's runtime calls it in the same places.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
