// Writing parameter values by record type.
#include "driver/ParameterWriter.h"

#include "params/ParamValue.h"

namespace vekHost {

namespace {

enum class Written { kYes, kUnknownName, kBadValue };

Written Write(vekDriver::ClassObject module, const std::string& name, const std::string& value,
              std::string* reason, FloatTexts floats) {
    // GetParam takes a writable text; the name is not the caller's to lend.
    std::string lookup = name;
    vekParam* param = module.GetParam(&lookup[0]);
    if (param == nullptr) {
        *reason = "unknown parameter '" + name + "'";
        return Written::kUnknownName;
    }
    return WriteParamValue(param->type, param->value, value, reason, floats) ? Written::kYes
                                                                              : Written::kBadValue;
}

}  // namespace

bool WriteParameter(vekDriver::ClassObject module, const std::string& name, const std::string& value,
                    std::string* reason) {
    return Write(module, name, value, reason, FloatTexts::kAlsoInfinityAndNan) == Written::kYes;
}

std::vector<std::string> WriteParameters(vekDriver::ClassObject module,
                                         const std::vector<ParameterText>& texts) {
    std::vector<std::string> failures;
    for (const ParameterText& text : texts) {
        std::string reason;
        const Written written = Write(module, text.name, text.value, &reason, FloatTexts::kFiniteOnly);
        if (written == Written::kYes) continue;
        // A file line does not show which parameter a bad value was for.
        const bool namesIt = text.fromFile && written == Written::kBadValue;
        failures.push_back(text.where + ": " + (namesIt ? text.name + ": " : "") + reason);
    }
    return failures;
}

}  // namespace vekHost
