// The autosave reader over arbitrary bytes, and each assignment it finds
// written the way the host writes it: into a value of the type the
// assignment's name picks, with a guard behind it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "GuardedValue.h"
#include "ValueWriteCheck.h"
#include "params/ParamFile.h"
#include "params/ParamValue.h"

namespace {

constexpr std::string_view kFileName = "fuzz.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vekHost::ParamFileResult result = vekHost::ParseParamFile(text, kFileName);

    if (!result.ok) {
        FUZZ_CHECK(!result.hasModule && result.module.empty() && result.assignments.empty());
        FUZZ_CHECK_DETAIL(result.error.compare(0, kFileName.size() + 1, "fuzz.txt:") == 0,
                          result.error);
        return 0;
    }
    FUZZ_CHECK_DETAIL(result.error.empty(), result.error);
    FUZZ_CHECK(result.module.find_first_of("\r\n") == std::string::npos);
    uint32_t previousLine = 0;
    for (const vekHost::ParamAssignment& assignment : result.assignments) {
        FUZZ_CHECK(!assignment.name.empty());
        FUZZ_CHECK(assignment.line > previousLine);
        previousLine = assignment.line;
        // Lines end in LF, CR LF or a CR alone: no part holds a line end.
        for (const std::string_view part : {assignment.name, assignment.value})
            FUZZ_CHECK(part.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos);

        const int32_t type = vekFuzz::TypeCodeFor(assignment.name);
        GuardedValue value(vekFuzz::ValueSize(type));
        std::string error;
        const bool written =
            vekHost::WriteParamValue(type, value.Value(), assignment.value, &error);
        vekFuzz::CheckWrite(type, value, written, error);
    }
    return 0;
}
