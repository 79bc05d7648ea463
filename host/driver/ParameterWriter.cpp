// Writing parameter values by record type.
#include "driver/ParameterWriter.h"

#include "common/NumberFormat.h"
#include "common/QuotedExcerpt.h"
#include "params/ParamValue.h"

namespace vekHost {

namespace {

enum class Written { kYes, kUnknownName, kBadValue };

Written Write(vekDriver::ClassObject module, std::string_view name, std::string_view value,
              std::string* reason, FloatTexts floats) {
    // GetParam takes a writable text; the name is not the caller's to lend.
    std::string lookup(name);
    vekParam* param = module.GetParam(&lookup[0]);
    if (param == nullptr) {
        *reason = "unknown parameter " + QuotedExcerpt(name, '\'');
        return Written::kUnknownName;
    }
    return WriteParamValue(param->type, param->value, value, reason, floats) ? Written::kYes
                                                                              : Written::kBadValue;
}

std::string Where(const ParameterText& text, std::string_view fileName) {
    if (text.line != 0) return std::string(fileName) + ":" + UnsignedText(text.line);
    std::string option(text.name);
    option += '=';
    option += text.value;
    return "--set " + Excerpt(option);
}

}  // namespace

bool WriteParameter(vekDriver::ClassObject module, const std::string& name, const std::string& value,
                    std::string* reason) {
    return Write(module, name, value, reason, FloatTexts::kAlsoInfinityAndNan) == Written::kYes;
}

std::vector<std::string> WriteParameters(vekDriver::ClassObject module,
                                         const std::vector<ParameterText>& texts,
                                         std::string_view fileName) {
    std::vector<std::string> failures;
    std::size_t unnamed = 0;
    for (const ParameterText& text : texts) {
        std::string reason;
        const Written written = Write(module, text.name, text.value, &reason, FloatTexts::kFiniteOnly);
        if (written == Written::kYes) continue;
        if (failures.size() == kMostFailuresNamed) {
            ++unnamed;
            continue;
        }
        // A file line does not show which parameter a bad value was for.
        const bool namesIt = text.line != 0 && written == Written::kBadValue;
        failures.push_back(Where(text, fileName) + ": " + (namesIt ? Excerpt(text.name) + ": " : "") + reason);
    }
    if (unnamed != 0)
        failures.push_back("and " + UnsignedText(unnamed) + " more " +
                           (unnamed == 1 ? "value" : "values") + " not written, not named one by one");
    return failures;
}

}  // namespace vekHost
