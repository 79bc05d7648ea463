// ParameterWriter.h - parameter values from the --params file and the --set
// options, written into a class object through its records' value
// addresses, as the engine loads a module's autosave file.
#ifndef VEKHOST_DRIVER_PARAMETERWRITER_H
#define VEKHOST_DRIVER_PARAMETERWRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ClassObject.h"
#include "vekQModule.h"

namespace vekHost {

// One value to write, as views into what the run holds for as long as the
// values are written: the parameter file's bytes, the --set options.
struct ParameterText {
    std::string_view name;
    std::string_view value;
    // The file's name for a file line, the whole NAME=VALUE for an option;
    // the message is "file:line: ..." or "--set NAME=VALUE: ...".
    std::string_view source;
    uint32_t line = 0;  // from 1 for a file line (which then names the parameter too); 0 for --set
};

// Writes one value: GetParam(name), then the text parsed for the record's
// type into its value address. False with the reason otherwise. Takes
// every text a module saves, "inf" and "nan" among them, for reading a
// saved file back.
bool WriteParameter(vekDriver::ClassObject module, const std::string& name, const std::string& value,
                    std::string* reason);

// Writes every text in order and returns one message per failure, each
// prefixed with where it came from; empty when all were written. These are
// the user's values, so a float must be finite. Past kMostFailuresNamed
// failures the rest are counted in one last message: a file of a million
// bad lines gives a page to read, not a million lines.
constexpr std::size_t kMostFailuresNamed = 100;
std::vector<std::string> WriteParameters(vekDriver::ClassObject module,
                                         const std::vector<ParameterText>& texts);

}  // namespace vekHost

#endif  // VEKHOST_DRIVER_PARAMETERWRITER_H
