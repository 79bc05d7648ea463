// The Win32 side of rewriting a library's imports. This build does not yet
// point a DLL's import address table at the watch's recorders: the watch
// says so ("not watched") rather than judge calls it never saw. Naming an
// address, and telling an image or stack address, work as on POSIX.
#include "platform/ImportPatch.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace vekHostPlatform {

std::string ImportPatchUnavailable() {
    return "this build of vekhost does not rewrite a Windows DLL's import address table";
}

bool ReplaceImports(void*, const std::vector<ImportReplacement>& replacements, std::vector<bool>* replaced,
                    std::string* error) {
    replaced->assign(replacements.size(), false);
    *error = ImportPatchUnavailable();
    return false;
}

std::string DescribeAddress(const void* address) {
    char text[MAX_PATH + 64];
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(address), &module) != 0) {
        char path[MAX_PATH] = "";
        const DWORD length = GetModuleFileNameA(module, path, sizeof path);
        if (length > 0 && length < sizeof path) {
            const char* name = path;
            for (const char* at = path; *at != '\0'; ++at)
                if (*at == '\\' || *at == '/') name = at + 1;
            std::snprintf(text, sizeof text, "%s+0x%llx", name,
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address) -
                                                          reinterpret_cast<uintptr_t>(module)));
            return text;
        }
    }
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

bool IsImageOrStackAddress(const void* address) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(address, &region, sizeof region) == sizeof region && region.Type == MEM_IMAGE) return true;
    // The thread's stack is one reservation: an address in the reservation
    // that holds this frame's own variable lies on it.
    MEMORY_BASIC_INFORMATION stack;
    const char* here = reinterpret_cast<const char*>(&stack);
    return VirtualQuery(here, &stack, sizeof stack) == sizeof stack &&
           VirtualQuery(address, &region, sizeof region) == sizeof region && region.State != MEM_FREE &&
           region.AllocationBase == stack.AllocationBase;
}

}  // namespace vekHostPlatform
