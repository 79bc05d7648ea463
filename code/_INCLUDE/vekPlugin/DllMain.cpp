// The Windows entry point a plug-in gets unless it brings its own
// (vek_add_plugin's DLLMAIN): no setup, every notification accepted.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
