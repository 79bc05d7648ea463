// HundredParamModule.h - a module with a hundred parameter records of every
// type code, for the table operations at a size the light class never
// reaches.
#ifndef VEK_BENCH_PARAMS_HUNDREDPARAMMODULE_H
#define VEK_BENCH_PARAMS_HUNDREDPARAMMODULE_H

#include <cstdint>
#include <string>
#include <vector>

#include "vekQModule.h"

namespace vekBench {

constexpr int kHundred = 100;

// Room for any type code's value: a text field, or up to five numbers.
struct ParamValue {
    char text[64];
    int32_t ints[5];
    float floats[5];
    uint32_t color;
};

// The module owns its records; the values live here, so destroy the module
// first.
class HundredParamModule {
public:
    HundredParamModule();
    ~HundredParamModule();
    HundredParamModule(const HundredParamModule&) = delete;
    HundredParamModule& operator=(const HundredParamModule&) = delete;

    vekModuleClass* module() const { return module_; }
    // The name of the record added i-th, 0 to 99.
    const std::string& NameAt(int i) const { return names_[static_cast<std::size_t>(i)]; }

private:
    std::vector<ParamValue> values_;
    std::vector<std::string> names_;
    vekModuleClass* module_;
};

// The renderer of the benchmarks' PARAM_CUSTOM records.
int RenderCustomValue(char* text, void* value, int mode);

}  // namespace vekBench

#endif  // VEK_BENCH_PARAMS_HUNDREDPARAMMODULE_H
