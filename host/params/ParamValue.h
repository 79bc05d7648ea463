// ParamValue.h - writing a parameter's value from its text, as found in an
// autosave file or a --set option.
#ifndef VEKHOST_PARAMS_PARAMVALUE_H
#define VEKHOST_PARAMS_PARAMVALUE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vekQModule.h"  // PARAM_TYPE, the codes the host reads from records; VEK_PARAM_TEXT_SIZE

namespace vekHost {

// Which float texts a value may take. Infinities and NaN are texts the
// module writes (Save prints "inf" and "nan"), but no value a user gives
// for a light: the host's inputs take finite numbers only.
enum class FloatTexts {
    kFiniteOnly,
    kAlsoInfinityAndNan,  // reading back what a module saved
};

// Parses text for a value of the given type and stores it at value, which
// is the record's value address; the value is written only on success and
// never beyond its type's size (at most 64 bytes for a text). The texts are
// those the module writes, and no blanks are trimmed:
//   text   up to 63 bytes, verbatim                    lamp1
//   int    decimal int32, optional sign                -12
//   float  from_chars' syntax, optional '+'; finite     300.00000  1e3
//          unless floats allows inf and nan
//   color  A R G B bytes 0..255, separated by blanks,  255 128 0 64
//          or 0x / 0X with 1 to 8 hex digits           0xFF800040
//   lists  2 to 5 floats or ints separated by blanks,  1.00 0.50 -2.00
//          exactly as many as the type holds           7 -3
// Codes 13, 14 and unknown ones cannot be written. False with a short
// reason in *error (when not null), which the caller prefixes with where
// the text came from.
bool WriteParamValue(int32_t type, void* value, std::string_view text, std::string* error,
                     FloatTexts floats = FloatTexts::kFiniteOnly) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_PARAMS_PARAMVALUE_H
