// The build that made a Windows plug-in, written into the DLL for
// `vekhost validate --ship`: a Debug build (one without NDEBUG) is not one to
// hand to the engine's users. The mark is a section of its own, which the
// check finds by name, and the linker is told to keep it whatever the
// Release link drops.
#if defined(NDEBUG)
#define VEK_BUILD_MARK_TEXT "vekSDK build: release"
#else
#define VEK_BUILD_MARK_TEXT "vekSDK build: debug"
#endif

#if defined(_MSC_VER)
#pragma section(".vekbld", read)
#pragma comment(linker, "/include:_vekBuildMark")
extern "C" __declspec(allocate(".vekbld")) const char vekBuildMark[] = VEK_BUILD_MARK_TEXT;
#else
extern "C" __attribute__((section(".vekbld"), used)) const char vekBuildMark[] =
    VEK_BUILD_MARK_TEXT;
#endif
