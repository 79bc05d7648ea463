// The light class with one fault of the SDK's contract, the fault named by
// the compile definition VEK_SEEDED_FAULT_NAME: each build is its own
// plug-in, and vekhost validate must fail it with the check the fault
// breaks. The faults, what each gives the class and the checks it must
// fail are listed in SeededFaults.def; the class of each is below.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <stdexcept>

#include "cusOmni2.h"
#include "platform/vekPlatform.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#if !defined(VEK_SEEDED_FAULT_NAME)
#error "define VEK_SEEDED_FAULT_NAME with the name of a fault of SeededFaults.def"
#endif

namespace {

enum class Fault {
#define VEK_SEEDED_FAULT(name, ...) name,
#include "SeededFaults.def"
#undef VEK_SEEDED_FAULT
};

// The class of each fault; a fault of the list without one stops its build
// at the use of this incomplete type.
template <Fault>
class FaultyClass;

template <>
class FaultyClass<Fault::lookup_fold_bits> : public vekOmni2Class {
public:
    vekParam* GetParam(char* name) override {
        for (int32_t i = 0; i < paramCount; ++i) {
            const char* a = params[i]->name;
            const char* b = name;
            while (*a != '\0' && (*a | 0x20) == (*b | 0x20)) ++a, ++b;
            if (*a == '\0' && *b == '\0') return params[i];
        }
        return nullptr;
    }
    vekParam* GetParam(int index) override { return vekOmni2Class::GetParam(index); }
};

int SignedFoldedCompare(const void* a, const void* b) {
    const char* left = (*static_cast<vekParam* const*>(a))->name;
    const char* right = (*static_cast<vekParam* const*>(b))->name;
    for (;; ++left, ++right) {
        const signed char l =
            static_cast<signed char>(*left >= 'A' && *left <= 'Z' ? *left + 32 : *left);
        const signed char r =
            static_cast<signed char>(*right >= 'A' && *right <= 'Z' ? *right + 32 : *right);
        if (l != r || l == 0) return l - r;
    }
}

template <>
class FaultyClass<Fault::sort_signed> : public vekOmni2Class {
public:
    void SortParams() override {
        if (paramCount > 1)
            qsort(params, static_cast<size_t>(paramCount), sizeof(vekParam*), SignedFoldedCompare);
    }
};

template <>
class FaultyClass<Fault::vector_trailing> : public vekOmni2Class {
public:
    void PrintParams() override {
        char text[VEK_VALUE_TEXT_SIZE];
        char line[VEK_VALUE_TEXT_SIZE + 96];
        for (int32_t i = 0; i < paramCount; ++i) {
            // A value text as the SDK's, except that vectors keep their last blank.
            params[i]->FormatValue(text);
            if (params[i]->type >= PARAM_FLOAT2 && params[i]->type <= PARAM_INT5) strcat(text, " ");
            snprintf(line, sizeof line, "\n%2d: %s = %s", static_cast<int>(i + 1), params[i]->name,
                     text);
            vekConsole_Print("%s", line);
        }
    }
};

template <>
class FaultyClass<Fault::print_no_width> : public vekOmni2Class {
public:
    void PrintParams() override {
        char text[VEK_VALUE_TEXT_SIZE];
        char line[VEK_VALUE_TEXT_SIZE + 96];
        for (int32_t i = 0; i < paramCount; ++i) {
            params[i]->FormatValue(text);
            snprintf(line, sizeof line, "\n%d: %s = %s", static_cast<int>(i + 1), params[i]->name,
                     text);
            vekConsole_Print("%s", line);
        }
    }
};

template <>
class FaultyClass<Fault::save_empty_plain> : public vekOmni2Class {
public:
    int Save(char* path) override {
        FILE* out = fopen(path != nullptr ? path : file, "wt");
        if (out == nullptr) return 0;
        fprintf(out, "// *** Module autosave ***\nmodule = %s", module);
        char text[VEK_VALUE_TEXT_SIZE];
        for (int32_t i = 0; i < paramCount; ++i) {
            params[i]->FormatValue(text);
            fprintf(out, "\n%s = %s", params[i]->name, text);
        }
        fclose(out);
        return 1;
    }
};

template <>
class FaultyClass<Fault::backup_no_underscore> : public vekOmni2Class {
public:
    int backup_file(char* path) override {
        FILE* in = fopen(path, "rb");
        if (in == nullptr) return 0;
        const vekPlatform::LocalTime now = vekPlatform::Now();
        char name[512];
        snprintf(name, sizeof name, "%s.%dy%02dm%02dd_%02d%02d%02d", path, now.year, now.month,
                 now.day, now.hour, now.minute, now.second);
        FILE* out = fopen(name, "wb");
        char buffer[4096];
        size_t got = 0;
        while (out != nullptr && (got = fread(buffer, 1, sizeof buffer, in)) > 0)
            fwrite(buffer, 1, got, out);
        fclose(in);
        if (out == nullptr) return 0;
        fclose(out);
        return 1;
    }
};

template <>
class FaultyClass<Fault::identify_prefix> : public vekOmni2Class {
public:
    int Identify(char* type) override {
        return strncmp(type, "custom", 6) == 0 || strncmp(type, "CUSTOM", 6) == 0 ||
               vekOmni2Class::Identify(type);
    }
};

template <>
class FaultyClass<Fault::setup_keeps_id> : public vekOmni2Class {
public:
    void Setup(char* name, char* file, char* module, vekModuleClass* next) override {
        const uint32_t kept = classID;
        vekOmni2Class::Setup(name, file, module, next);
        classID = kept;
    }
};

template <>
class FaultyClass<Fault::dynamic_ok> : public vekOmni2Class {
public:
    long CreateCustomDynamic(float* const /*values*/) override { return 0; }
};

template <>
class FaultyClass<Fault::flags_combined> : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        const uint32_t before = entity->flags;
        const long result = vekOmni2Class::CreateCustomStatic(entity, keySource);
        entity->flags |= before;
        return result;
    }
};

template <>
class FaultyClass<Fault::growth_by_one> : public vekOmni2Class {
public:
    void AddParam(vekParam* param) override {
        vekParam** grown = static_cast<vekParam**>(TrackedAlloc(
            static_cast<uint32_t>((paramCount + 1) * sizeof(vekParam*)), __FILE__, __LINE__));
        if (grown == nullptr) return;
        if (paramCount > 0)
            memcpy(grown, params, static_cast<size_t>(paramCount) * sizeof(vekParam*));
        TrackedFree(params);
        params = grown;
        params[paramCount++] = param;
    }
};

struct LateInstance {
    D3DXVECTOR3 origin;
};

int VEK_C_CALL LateInstanceEvent(vekQEntityRef* entity, uint32_t, int32_t event, uint32_t,
                                 uint32_t) {
    if (event == VEK_EVENT_RELEASE && entity->instance != nullptr) {
        TrackedFree(entity->instance);
        entity->instance = nullptr;
    }
    return 0;
}

// A bare instance from the platform's heap holding the entity's origin,
// with routine for its events. Reported to the tracker before it is used,
// or, with reportFirst false, once it has been.
long InstallBareInstance(vekQEntityRef* entity, void* keySource, vekEntityEventRoutine routine,
                         bool reportFirst, uint32_t flags) {
    auto* instance = static_cast<LateInstance*>(vekPlatform::AllocBlock(sizeof(LateInstance)));
    if (instance == nullptr) return 0;
    if (reportFirst) vekMemLeak_Alloc(instance, __FILE__, __LINE__);
    vekQWorld_GetCoordsValue(keySource, "origin", &instance->origin.x);
    if (!reportFirst) vekMemLeak_Alloc(instance, __FILE__, __LINE__);
    entity->instance = instance;
    entity->eventRoutine = routine;
    entity->flags = flags;
    return 0;
}

template <>
class FaultyClass<Fault::instance_late> : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        // The fault: the block is reported once used.
        return InstallBareInstance(entity, keySource, LateInstanceEvent, false,
                                   render == 0 ? 0x200u : 0u);
    }
};

// Entity data from the C heap, the pointer kept nowhere the class frees.
// A sanitizer build's leak checker is told to pass the blocks over, so that
// its report at exit does not stand in for the watch's verdict.
struct KeptData {
    float origin[3];
    uint32_t drawn;
};

template <>
class FaultyClass<Fault::entity_malloc_kept> : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        auto* data = static_cast<KeptData*>(malloc(sizeof(KeptData)));
        if (data != nullptr) vekQWorld_GetCoordsValue(keySource, "origin", data->origin);
#if defined(__SANITIZE_ADDRESS__)
        if (data != nullptr) __lsan_ignore_object(data);
#endif
        return vekOmni2Class::CreateCustomStatic(entity, keySource);
    }
};

template <>
class FaultyClass<Fault::double_free> : public vekOmni2Class {
public:
    FaultyClass() : scratch_(malloc(32)) {}
    ~FaultyClass() override {
        void* volatile block = scratch_;
        free(block);
        free(block);  // the fault
    }

private:
    void* scratch_;
};

template <>
class FaultyClass<Fault::stray_file> : public vekOmni2Class {
public:
    int Save(char* path) override {
        const int saved = vekOmni2Class::Save(path);
        // The fault: notes beside the saved file, under a name of its own.
        char notes[VEK_FILE_SIZE + 32];
        snprintf(notes, sizeof notes, "%s", path != nullptr ? path : file);
        char* slash = strrchr(notes, '/');
        snprintf(slash != nullptr ? slash + 1 : notes,
                 sizeof notes - static_cast<size_t>(slash != nullptr ? slash + 1 - notes : 0),
                 "omni2-notes.log");
        FILE* out = fopen(notes, "w");
        if (out != nullptr) {
            fputs("saved\n", out);
            fclose(out);
        }
        return saved;
    }
};

template <>
class FaultyClass<Fault::backup_month_unpadded> : public vekOmni2Class {
public:
    int backup_file(char* path) override {
        if (path == nullptr || !vekPlatform::PathExists(path)) return 0;
        const vekPlatform::LocalTime now = vekPlatform::Now();
        char name[512];
        snprintf(name, sizeof name, "%s.%dy%dm%02dd_%02d_%02d_%02d", path, now.year, now.month,
                 now.day, now.hour, now.minute, now.second);
        FILE* in = fopen(path, "rb");
        if (in == nullptr) return 0;
        FILE* out = fopen(name, "wb");
        char buffer[4096];
        size_t got = 0;
        while (out != nullptr && (got = fread(buffer, 1, sizeof buffer, in)) > 0)
            fwrite(buffer, 1, got, out);
        fclose(in);
        if (out == nullptr) return 0;
        fclose(out);
        return 1;
    }
};

int VEK_C_CALL FreedBeforeToldEvent(vekQEntityRef* entity, uint32_t, int32_t event, uint32_t,
                                    uint32_t) {
    if (event == VEK_EVENT_RELEASE && entity->instance != nullptr) {
        vekPlatform::FreeBlock(entity->instance);
        vekMemLeak_Free(entity->instance);  // the fault: told once the heap has it back
        entity->instance = nullptr;
    }
    return 0;
}

template <>
class FaultyClass<Fault::freed_before_told> : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        return InstallBareInstance(entity, keySource, FreedBeforeToldEvent, true,
                                   render == 0 ? 0x200u : 0u);
    }
};

// The instance's spare word counts the entity's draws.
int VEK_C_CALL ThrowingEvent(vekQEntityRef* entity, uint32_t first, int32_t event, uint32_t second,
                             uint32_t third) {
    auto* instance = static_cast<Omni2Instance*>(entity->instance);
    if (event == VEK_EVENT_DRAW && instance != nullptr && ++instance->reserved == 6)
        throw std::runtime_error("the 6th draw");
    return Omni2EntityCallback(entity, first, event, second, third);
}

template <>
class FaultyClass<Fault::throw_on_draw_6> : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        const long result = vekOmni2Class::CreateCustomStatic(entity, keySource);
        if (entity->instance != nullptr) entity->eventRoutine = ThrowingEvent;
        return result;
    }
};

// The class derives from the SDK's custom class directly, as a new
// author's does, and its CreateCustomStatic takes a const key source: a
// new function beside the SDK's, which stays at slot 29 and fails every
// entity. The SDK's warning of a hidden virtual is the fault here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#endif
class WrongSignatureClass : public vekCustomClass {
public:
    long CreateCustomStatic(vekQEntityRef* entity, const void* /*keySource*/) {
        entity->flags = 0;
        return 0;
    }
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Its text parameter's field holds 32 bytes, before two more parameters'
// fields; the host writes up to 64 into it.
template <>
class FaultyClass<Fault::text_field_32> : public vekOmni2Class {
public:
    FaultyClass() {
        AddParam(new vekParam("label", PARAM_STRING, label, -1));
        AddParam(new vekParam("glow", &glow, -1));
        AddParam(new vekParam("seed", &seed, -1));
    }
    char label[32] = "lamp";
    float glow = 0.5f;
    int32_t seed = 7;
    // The overrun stays inside the object, for the checks to see.
    char spare[48] = {};
};

template <>
class FaultyClass<Fault::addref_no_release> : public vekOmni2Class {
public:
    long Create() override {
        const long result = vekOmni2Class::Create();
        AddRef();  // the fault: no Release ever gives it back
        return result;
    }
};

template <Fault F>
struct Factory {
    static vekOmni2Class* Create() { return VEK_NEW FaultyClass<F>(); }
};

// The factory's fault: no class at all.
template <>
struct Factory<Fault::factory_null> {
    static vekOmni2Class* Create() { return nullptr; }
};

template <>
struct Factory<Fault::factory_throws> {
    static vekOmni2Class* Create() { throw std::logic_error("no lamp today"); }
};

// The factory's type is the light class's; the engine takes the object as
// the custom class it is.
template <>
struct Factory<Fault::static_wrong_signature> {
    static vekOmni2Class* Create() {
        vekCustomClass* object = VEK_NEW WrongSignatureClass();
        return reinterpret_cast<vekOmni2Class*>(object);
    }
};

}  // namespace

vekOmni2Class* CreateObjClass() { return Factory<Fault::VEK_SEEDED_FAULT_NAME>::Create(); }
