// Loading a plug-in binary by path and finding an export by its plain name,
// as a host does: dlopen/dlsym on POSIX, LoadLibraryA/GetProcAddress on
// Windows.
#ifndef VEK_TESTS_DYNAMIC_LIBRARY_H
#define VEK_TESTS_DYNAMIC_LIBRARY_H

#include <string>

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace DynamicLibrary {

#if defined(_WIN32)
inline void* Open(const char* path) { return reinterpret_cast<void*>(::LoadLibraryA(path)); }
inline void* Find(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}
inline void Close(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }
inline std::string LastError() { return "Windows error " + std::to_string(::GetLastError()); }
#else
inline void* Open(const char* path) { return ::dlopen(path, RTLD_NOW | RTLD_LOCAL); }
inline void* Find(void* library, const char* name) { return ::dlsym(library, name); }
inline void Close(void* library) { ::dlclose(library); }
inline std::string LastError() {
    const char* error = ::dlerror();
    return error != nullptr ? error : "";
}
#endif

}  // namespace DynamicLibrary

#endif  // VEK_TESTS_DYNAMIC_LIBRARY_H
