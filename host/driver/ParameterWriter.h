// ParameterWriter.h - parameter values from the --params file and the --set
// options, written into a class object through its records' value
// addresses, as the engine loads a module's autosave file.
#ifndef VEKHOST_DRIVER_PARAMETERWRITER_H
#define VEKHOST_DRIVER_PARAMETERWRITER_H

#include <string>
#include <vector>

#include "driver/ClassObject.h"
#include "vekQModule.h"

namespace vekHost {

struct ParameterText {
    std::string name;
    std::string value;
    // Prefixes the message: "file:line" for a file line, "--set NAME=VALUE"
    // for an option.
    std::string where;
    bool fromFile = false;  // then the message names the parameter too
};

// Writes one value: GetParam(name), then the text parsed for the record's
// type into its value address. False with the reason otherwise. Takes
// every text a module saves, "inf" and "nan" among them, for reading a
// saved file back.
bool WriteParameter(vekDriver::ClassObject module, const std::string& name, const std::string& value,
                    std::string* reason);

// Writes every text in order and returns one message per failure, each
// prefixed with where it came from; empty when all were written. These are
// the user's values, so a float must be finite. A value written that
// changed another parameter's value (a field too small for it, its bytes
// run into the next) adds a message to *overruns, when not null: the
// plug-in's fault, not the input's.
std::vector<std::string> WriteParameters(vekDriver::ClassObject module,
                                         const std::vector<ParameterText>& texts,
                                         std::vector<std::string>* overruns = nullptr);

}  // namespace vekHost

#endif  // VEKHOST_DRIVER_PARAMETERWRITER_H
