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
#include "params/ParamFile.h"
#include "vekQModule.h"

namespace vekHost {

// One value to write: a line of the parameter file as ParamFile reads it,
// or a --set option split at its first '=' with line 0. Its texts are
// views into what the run holds while the values are written (the file's
// bytes, the options), so a file of millions of lines is not copied again.
using ParameterText = ParamAssignment;

// Writes one value: GetParam(name), then the text parsed for the record's
// type into its value address. False with the reason otherwise. Takes
// every text a module saves, "inf" and "nan" among them, for reading a
// saved file back.
bool WriteParameter(vekDriver::ClassObject module, const std::string& name,
                    const std::string& value, std::string* reason);

// Writes every text in order and returns one message per failure, each
// prefixed with where it came from; empty when all were written. These are
// the user's values, so a float must be finite. Past kMostFailuresNamed
// failures the rest are counted in one last message: a file of a million
// bad lines gives a page to read, not a million lines.
constexpr std::size_t kMostFailuresNamed = 100;
// A file line's message starts "fileName:line: " and names the parameter,
// an option's starts "--set NAME=VALUE: ". A value written that changed
// another parameter's value (a field too small for it, its bytes run into
// the next) adds a message to *overruns, when not null: the plug-in's
// fault, not the input's.
std::vector<std::string> WriteParameters(vekDriver::ClassObject module,
                                         const std::vector<ParameterText>& texts,
                                         std::string_view fileName,
                                         std::vector<std::string>* overruns = nullptr);

}  // namespace vekHost

#endif  // VEKHOST_DRIVER_PARAMETERWRITER_H
