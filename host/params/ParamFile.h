// ParamFile.h - a module's autosave file, as assignments for the host to
// apply to the module's parameters.
//
//   // *** Module autosave ***
//   module = lamp1
//   //shader =
//   radius = 300.00000
//   color = 255 255 255 255
//
// A UTF-8 byte-order mark before the first line is skipped, with a warning.
// Lines end in "\n", "\r\n" or a "\r" alone; the last needs no line break. Lines that
// start with "//" and lines of blanks only are skipped; the module writes
// a parameter with an empty value commented out, so "//shader = " is one.
// "module = X" or "module =" sets the module text (empty for the second);
// a second module line, or a text of more than the module field's 63
// characters, is an error. Every other line is NAME = VALUE, split
// at its first " = ": the name must not be empty, the value is everything
// after the separator, verbatim, and may be empty ("name = "), while
// "name =" has no separator and is an error. Nothing is trimmed.
#ifndef VEKHOST_PARAMS_PARAMFILE_H
#define VEKHOST_PARAMS_PARAMFILE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/InputFile.h"
#include "common/OwnedBytes.h"

namespace vekHost {

// Views into the text parsed: a file of millions of lines costs its lines'
// places, not two strings a line.
struct ParamAssignment {
    std::string_view name;
    std::string_view value;
    uint32_t line = 0;  // from 1, for the host's messages
};

// Move-only when it owns the text its assignments view.
struct ParamFileResult {
    bool ok = false;
    bool hasModule = false;
    std::string module;
    std::vector<ParamAssignment> assignments;  // in file order
    std::string error;                         // "file:line: expected ..." unless ok
    std::vector<std::string> warnings;         // "file:1:1: warning: ..."; none unless ok
    // The file's bytes for ReadParamFile, whose assignments view them;
    // empty for ParseParamFile.
    OwnedBytes bytes;
};

// The assignments view text, which must outlive them. fileName only
// prefixes the error.
ParamFileResult ParseParamFile(std::string_view text, std::string_view fileName) noexcept;

// Reads the whole file at path, at most maxBytes of it, and parses it under
// that name; the result holds the bytes. A file that cannot be read fails
// with ReadWholeFile's "path: ..." message.
ParamFileResult ReadParamFile(const std::string& path,
                              std::size_t maxBytes = kDefaultInputLimitBytes) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_PARAMS_PARAMFILE_H
