// The light class from a plug-in whose factory does one thing the watch of
// its own calls must judge, named by the compile definition
// VEK_WATCHED_ACT_<name>: each build is its own plug-in
// (tests/fixture-plugins/CMakeLists.txt lists them), and
// tests/host/vekhost/WatchCoverageTest.cpp runs vekhost on each. POSIX
// only: the acts are written with its calls. Each runs once a process.
//
// Faults the watch must name:
//   aligned_alloc_kept    a block of aligned_alloc never freed
//   posix_memalign_kept   a block of posix_memalign never freed
//   stream_write          a file written through std::ofstream
//   mkstemp_write         a file made by mkstemp in the working folder
//   tmpfile_write         a file of tmpfile
//   syscall_write         a file written through the system call itself
//   beside_module_write   the same beside the plug-in's own file
//   mkdir_outside         a folder made in the folder above the working one
//   free_projector        free of the projector record the world handed back
//   free_shader_handle    free of a shader handle the engine wrote
//
// Correct code that must pass:
//   getline_grows         getline grows a buffer taken with malloc, then freed
//   reallocarray_grows    a block of malloc grown with reallocarray, then freed
//   library_blocks_freed  every other block the C library hands out, freed
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "cusOmni2.h"

namespace {

// Kept where the compiler cannot prove it unread, so that the allocation stays.
[[maybe_unused]] void* volatile kept = nullptr;

[[maybe_unused]] void RawWrite(const char* path) {
    const int fd =
        static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (fd < 0) return;
    (void)!syscall(SYS_write, fd, "raw\n", 4);
    syscall(SYS_close, fd);
}

[[maybe_unused]] void FreeLibraryBlocks() {
    char* text = nullptr;
    if (asprintf(&text, "%d lights", 3) >= 0) free(text);
    char* stream = nullptr;
    size_t size = 0;
    if (FILE* memory = open_memstream(&stream, &size)) {
        fputs("a line written to memory\n", memory);
        fclose(memory);
        free(stream);
    }
    free(realpath(".", nullptr));
    dirent** entries = nullptr;
    const int count = scandir(".", &entries, nullptr, alphasort);
    for (int i = 0; i < count; ++i) free(entries[i]);
    if (count >= 0) free(entries);
    free(strdup("a copy"));
    free(strndup("a copy cut short", 6));
    free(aligned_alloc(64, 128));
    void* aligned = nullptr;
    if (posix_memalign(&aligned, 64, 100) == 0) free(aligned);
    free(memalign(32, 40));
    free(valloc(10));
}

void Act() {
    static bool done = false;
    if (done) return;
    done = true;
#if defined(VEK_WATCHED_ACT_aligned_alloc_kept)
    kept = aligned_alloc(64, 192);
#elif defined(VEK_WATCHED_ACT_posix_memalign_kept)
    void* block = nullptr;
    if (posix_memalign(&block, 32, 96) == 0) kept = block;
#elif defined(VEK_WATCHED_ACT_stream_write)
    std::ofstream notes("watched-act-notes.txt");
    notes << "notes of the plug-in's own\n";
#elif defined(VEK_WATCHED_ACT_mkstemp_write)
    char name[] = "watched-act-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
#elif defined(VEK_WATCHED_ACT_tmpfile_write)
    if (FILE* file = tmpfile()) {
        fputs("scratch\n", file);
        fclose(file);
    }
#elif defined(VEK_WATCHED_ACT_syscall_write)
    RawWrite("watched-act-raw.txt");
#elif defined(VEK_WATCHED_ACT_beside_module_write)
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&Act), &self) != 0 && self.dli_fname != nullptr) {
        std::string path = self.dli_fname;
        path = path.substr(0, path.rfind('/') + 1) + "watched-act-beside.txt";
        RawWrite(path.c_str());
    }
#elif defined(VEK_WATCHED_ACT_mkdir_outside)
    mkdir("../watched-act-folder", 0755);
#elif defined(VEK_WATCHED_ACT_free_projector)
    D3DXVECTOR3 at{1.0f, 2.0f, 3.0f};
    D3DXVECTOR3 down{0.0f, 0.0f, -1.0f};
    free(vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, &at, &down, 45.0f, 0xFFFFFFFFu, 100.0f,
                                10.0f, 0, 0, 0, 0));
#elif defined(VEK_WATCHED_ACT_free_shader_handle)
    vekShaderHandle shader = nullptr;
    if (vekQShader_CreateShader("watched", 0, DEFAULT_TYPE_0, &shader, 0) == 0) {
        free(shader);
        vekQShader_DestroyShader(&shader);
    }
#elif defined(VEK_WATCHED_ACT_getline_grows)
    char text[] =
        "a line longer than the buffer it is read into, so that getline must grow it twice over\n";
    size_t size = 4;
    char* line = static_cast<char*>(malloc(size));
    if (FILE* stream = fmemopen(text, strlen(text), "r")) {
        (void)!getline(&line, &size, stream);
        fclose(stream);
    }
    free(line);
#elif defined(VEK_WATCHED_ACT_reallocarray_grows)
    void* block = malloc(32);
    block = reallocarray(block, 1000, 8);
    free(block);
#elif defined(VEK_WATCHED_ACT_library_blocks_freed)
    FreeLibraryBlocks();
#else
#error "define VEK_WATCHED_ACT_<name> with one of the names above"
#endif
}

}  // namespace

vekOmni2Class* CreateObjClass() {
    Act();
    return VEK_NEW vekOmni2Class();
}
