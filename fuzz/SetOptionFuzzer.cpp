// --set NAME=VALUE over arbitrary bytes, then the value written as every
// type code into a value of exactly that type's size with a guard behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "GuardedValue.h"
#include "ValueWriteCheck.h"
#include "params/ParamValue.h"
#include "params/SetOption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view arg(reinterpret_cast<const char*>(data), size);
    std::string name = "untouched";
    std::string value = "untouched";
    std::string error;
    const bool parsed = vekHost::ParseSetOption(arg, &name, &value, &error);

    const std::size_t equals = arg.find('=');
    const bool lineBreak = arg.find_first_of("\r\n") != std::string_view::npos;
    if (parsed) {
        FUZZ_CHECK(equals != std::string_view::npos && equals != 0 && !lineBreak);
        FUZZ_CHECK(name == arg.substr(0, equals) && value == arg.substr(equals + 1));
    } else {
        FUZZ_CHECK(equals == std::string_view::npos || equals == 0 || lineBreak);
        FUZZ_CHECK(name == "untouched" && value == "untouched" && !error.empty());
        value.assign(arg);  // the value text on its own still reaches every type
    }

    for (int32_t type : vekFuzz::kTypeCodes) {
        GuardedValue target(vekFuzz::ValueSize(type));
        std::string writeError;
        const bool written = vekHost::WriteParamValue(type, target.Value(), value, &writeError);
        vekFuzz::CheckWrite(type, target, written, writeError);
    }
    // No value at all is refused, never dereferenced.
    FUZZ_CHECK(!vekHost::WriteParamValue(PARAM_INT, nullptr, value, nullptr));
    return 0;
}
