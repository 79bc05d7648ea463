// NumberText.h - numbers and blank-separated number lists in text.
//
// Map values, autosave values and --set options must read the same on every
// machine, so everything here goes through std::from_chars and never through
// the C library's locale-aware conversions.
#ifndef VEKHOST_COMMON_NUMBERTEXT_H
#define VEKHOST_COMMON_NUMBERTEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vekHost {

enum class NumberStatus {
    kOk,
    kMalformed,   // not a number, or something follows it
    kOutOfRange,  // a number, but the target type cannot hold it
};

// Decimal digits with an optional '+' or '-' in front and nothing else: no
// blanks, no hex prefix. *out is untouched unless the result is kOk.
NumberStatus ParseInt32Text(std::string_view text, int32_t* out);

// from_chars' general float syntax ("12", "-0.5", "1e3", "nan", "inf") with
// an optional '+' in front; no blanks, no commas, no hex floats. Values that
// overflow a float, or are too small for even its least subnormal, are
// kOutOfRange; a subnormal ("1e-40") is a number like any other. *out is
// untouched unless the result is kOk.
NumberStatus ParseFloatText(std::string_view text, float* out);

// Splits text at runs of blanks (space, tab); blanks before the first or
// after the last field only separate nothing. Returns how many fields there
// are and stores the first `capacity` of them, so callers that need an
// exact count can tell "too many" without a bigger array.
std::size_t SplitBlankFields(std::string_view text, std::string_view* fields, std::size_t capacity);

}  // namespace vekHost

#endif  // VEKHOST_COMMON_NUMBERTEXT_H
