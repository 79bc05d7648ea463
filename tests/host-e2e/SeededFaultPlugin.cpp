// The light class with one fault of the SDK's contract, picked by the
// compile definition VEK_FAULT_<fault>: each build is its own plug-in, and
// vekhost validate must fail it with the check the fault breaks.
//
//   fault                the class gets        the check that must fail
//   lookup_fold_bits     bytes folded by | 0x20 name-lookup
//   sort_signed          signed-byte sort       sort-order
//   vector_trailing      vectors end in a blank format-value
//   print_no_width       "\n%d: %s = %s"        print-params
//   save_empty_plain     "name = " for empties  save-bytes
//   backup_no_underscore ".%dy%02dm%02dd_%02d%02d%02d" backup-name
//   identify_prefix      "customs" answers 1    identify
//   setup_keeps_id       Setup ignores next     setup-class-id
//   dynamic_ok           CreateCustomDynamic 0  custom-dynamic
//   flags_combined       flags ORed in          custom-static
//   growth_by_one        the table grows by one table-growth
//   instance_late        instance used, then reported  tracker-order
//   factory_null         CreateObjClass gives null  factory (all else skipped)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "cusOmni2.h"
#include "platform/vekPlatform.h"

namespace {

// Helpers of the faults; each build uses one or none.

// A value text as the SDK's, except that vectors keep their last blank.
[[maybe_unused]] void FaultyValueText(vekParam* param, char* text) {
    param->FormatValue(text);
    if (param->type >= PARAM_FLOAT2 && param->type <= PARAM_INT5) strcat(text, " ");
}

[[maybe_unused]] int SignedFoldedCompare(const void* a, const void* b) {
    const char* left = (*static_cast<vekParam* const*>(a))->name;
    const char* right = (*static_cast<vekParam* const*>(b))->name;
    for (;; ++left, ++right) {
        const signed char l = static_cast<signed char>(*left >= 'A' && *left <= 'Z' ? *left + 32 : *left);
        const signed char r = static_cast<signed char>(*right >= 'A' && *right <= 'Z' ? *right + 32 : *right);
        if (l != r || l == 0) return l - r;
    }
}

struct LateInstance {
    D3DXVECTOR3 origin;
};

[[maybe_unused]] int VEK_C_CALL LateInstanceEvent(vekQEntityRef* entity, uint32_t, int32_t event, uint32_t, uint32_t) {
    if (event == VEK_EVENT_RELEASE && entity->instance != nullptr) {
        TrackedFree(entity->instance);
        entity->instance = nullptr;
    }
    return 0;
}

class SeededFaultClass : public vekOmni2Class {
public:
#if defined(VEK_FAULT_lookup_fold_bits)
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
#elif defined(VEK_FAULT_sort_signed)
    void SortParams() override {
        if (paramCount > 1) qsort(params, static_cast<size_t>(paramCount), sizeof(vekParam*), SignedFoldedCompare);
    }
#elif defined(VEK_FAULT_vector_trailing) || defined(VEK_FAULT_print_no_width)
    void PrintParams() override {
        char text[VEK_VALUE_TEXT_SIZE];
        char line[VEK_VALUE_TEXT_SIZE + 96];
        for (int32_t i = 0; i < paramCount; ++i) {
#  if defined(VEK_FAULT_vector_trailing)
            FaultyValueText(params[i], text);
            snprintf(line, sizeof line, "\n%2d: %s = %s", static_cast<int>(i + 1), params[i]->name, text);
#  else
            params[i]->FormatValue(text);
            snprintf(line, sizeof line, "\n%d: %s = %s", static_cast<int>(i + 1), params[i]->name, text);
#  endif
            vekConsole_Print("%s", line);
        }
    }
#elif defined(VEK_FAULT_save_empty_plain)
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
#elif defined(VEK_FAULT_backup_no_underscore)
    int backup_file(char* path) override {
        FILE* in = fopen(path, "rb");
        if (in == nullptr) return 0;
        const vekPlatform::LocalTime now = vekPlatform::Now();
        char name[512];
        snprintf(name, sizeof name, "%s.%dy%02dm%02dd_%02d%02d%02d", path, now.year, now.month, now.day, now.hour,
                 now.minute, now.second);
        FILE* out = fopen(name, "wb");
        char buffer[4096];
        size_t got = 0;
        while (out != nullptr && (got = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, got, out);
        fclose(in);
        if (out == nullptr) return 0;
        fclose(out);
        return 1;
    }
#elif defined(VEK_FAULT_identify_prefix)
    int Identify(char* type) override { return strncmp(type, "custom", 6) == 0 || strncmp(type, "CUSTOM", 6) == 0 ||
                                               vekOmni2Class::Identify(type); }
#elif defined(VEK_FAULT_setup_keeps_id)
    void Setup(char* name, char* file, char* module, vekModuleClass* next) override {
        const uint32_t kept = classID;
        vekOmni2Class::Setup(name, file, module, next);
        classID = kept;
    }
#elif defined(VEK_FAULT_dynamic_ok)
    long CreateCustomDynamic(float* const /*values*/) override { return 0; }
#elif defined(VEK_FAULT_flags_combined)
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        const uint32_t before = entity->flags;
        const long result = vekOmni2Class::CreateCustomStatic(entity, keySource);
        entity->flags |= before;
        return result;
    }
#elif defined(VEK_FAULT_growth_by_one)
    void AddParam(vekParam* param) override {
        vekParam** grown = static_cast<vekParam**>(
            TrackedAlloc(static_cast<uint32_t>((paramCount + 1) * sizeof(vekParam*)), __FILE__, __LINE__));
        if (grown == nullptr) return;
        if (paramCount > 0) memcpy(grown, params, static_cast<size_t>(paramCount) * sizeof(vekParam*));
        TrackedFree(params);
        params = grown;
        params[paramCount++] = param;
    }
#elif defined(VEK_FAULT_instance_late)
    long CreateCustomStatic(vekQEntityRef* entity, void* keySource) override {
        auto* instance = static_cast<LateInstance*>(vekPlatform::AllocBlock(sizeof(LateInstance)));
        if (instance == nullptr) return 0;
        vekQWorld_GetCoordsValue(keySource, "origin", &instance->origin.x);
        vekMemLeak_Alloc(instance, __FILE__, __LINE__);  // the fault: reported once used
        entity->instance = instance;
        entity->eventRoutine = LateInstanceEvent;
        entity->flags = render == 0 ? 0x200u : 0u;
        return 0;
    }
#elif defined(VEK_FAULT_factory_null)
    // the factory's fault, below
#else
#  error "define VEK_FAULT_<fault> with one fault of this file"
#endif
};

}  // namespace

#if defined(VEK_FAULT_factory_null)
vekOmni2Class* CreateObjClass() { return nullptr; }
#else
vekOmni2Class* CreateObjClass() { return VEK_NEW SeededFaultClass(); }
#endif
