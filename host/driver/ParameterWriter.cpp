// Writing parameter values by record type.
#include "driver/ParameterWriter.h"

#include <cstring>

#include "common/NumberFormat.h"
#include "common/QuotedExcerpt.h"
#include "params/ParamValue.h"

namespace vekHost {

namespace {

enum class Written { kYes, kUnknownName, kBadValue };

Written Write(vekDriver::ClassObject module, std::string_view name, std::string_view value,
              std::string* reason, FloatTexts floats, const vekParam** found = nullptr) {
    // GetParam takes a writable text; the name is not the caller's to lend.
    std::string lookup(name);
    vekParam* param = module.GetParam(&lookup[0]);
    if (param == nullptr) {
        *reason = "unknown parameter " + QuotedExcerpt(name, '\'');
        return Written::kUnknownName;
    }
    if (found != nullptr) *found = param;
    return WriteParamValue(param->type, param->value, value, reason, floats) ? Written::kYes
                                                                             : Written::kBadValue;
}

// The bytes a record's value holds as the host compares them: a text up to
// its terminator (within the most the host writes), other values by their
// type's size.
std::string ValueBytes(const vekParam& record) {
    const char* value = static_cast<const char*>(record.value);
    switch (record.type) {
    case PARAM_STRING: return std::string(value, strnlen(value, VEK_PARAM_TEXT_SIZE));
    case PARAM_INT:
    case PARAM_FLOAT:
    case PARAM_COLOR: return std::string(value, 4);
    case PARAM_FLOAT2:
    case PARAM_FLOAT3:
    case PARAM_FLOAT4:
    case PARAM_FLOAT5:
        return std::string(value, 4 * static_cast<std::size_t>(record.type - PARAM_FLOAT2 + 2));
    case PARAM_INT2:
    case PARAM_INT3:
    case PARAM_INT4:
    case PARAM_INT5:
        return std::string(value, 4 * static_cast<std::size_t>(record.type - PARAM_INT2 + 2));
    default: return std::string();  // nothing the host writes, so nothing it compares
    }
}

struct HeldValue {
    const vekParam* record;
    std::string bytes;
};

// Every record of the table with a value, as it holds it now; read from
// the table itself, so the plug-in is not called. Into *values, whose room
// is taken again for each of a long file's lines.
void ReadHeldValues(vekDriver::ClassObject module, std::vector<HeldValue>* values) {
    values->clear();
    vekParam* const* table = module.ParamsField();
    for (int32_t i = 0; table != nullptr && i < module.ParamCountField(); ++i)
        if (table[i] != nullptr && table[i]->value != nullptr)
            values->push_back({table[i], ValueBytes(*table[i])});
}

std::string NameOf(const vekParam& record) {
    return "'" + std::string(record.name, strnlen(record.name, sizeof record.name)) + "'";
}

// "'radius', 'seed' and 'glow'": the records other than written whose
// values are not those held before; records sharing written's field are
// its own.
std::string ChangedOthers(const std::vector<HeldValue>& before, const vekParam& written) {
    std::vector<std::string> changed;
    for (const HeldValue& held : before)
        if (held.record->value != written.value && ValueBytes(*held.record) != held.bytes)
            changed.push_back(NameOf(*held.record));
    std::string text;
    for (std::size_t i = 0; i < changed.size(); ++i)
        text += (i == 0 ? "" : i + 1 == changed.size() ? " and " : ", ") + changed[i];
    return text;
}

std::string Where(const ParameterText& text, std::string_view fileName) {
    if (text.line != 0) return std::string(fileName) + ":" + UnsignedText(text.line);
    std::string option(text.name);
    option += '=';
    option += text.value;
    return "--set " + Excerpt(option);
}

}  // namespace

bool WriteParameter(vekDriver::ClassObject module, const std::string& name,
                    const std::string& value, std::string* reason) {
    return Write(module, name, value, reason, FloatTexts::kAlsoInfinityAndNan) == Written::kYes;
}

std::vector<std::string> WriteParameters(vekDriver::ClassObject module,
                                         const std::vector<ParameterText>& texts,
                                         std::string_view fileName,
                                         std::vector<std::string>* overruns) {
    std::vector<std::string> failures;
    std::size_t unnamed = 0;
    // Once a value has overrun its field, the bytes of the fields after it
    // belong to that value too: a later write there would be blamed on the
    // wrong field, so only the first overrun is named.
    bool overran = false;
    std::vector<HeldValue> before;
    for (const ParameterText& text : texts) {
        std::string reason;
        const bool watching = overruns != nullptr && !overran;
        if (watching) ReadHeldValues(module, &before);
        const vekParam* record = nullptr;
        const Written written =
            Write(module, text.name, text.value, &reason, FloatTexts::kFiniteOnly, &record);
        if (written == Written::kYes) {
            const std::string changed =
                watching && record != nullptr ? ChangedOthers(before, *record) : std::string();
            if (!changed.empty()) {
                overran = true;
                overruns->push_back(Where(text, fileName) + ": the value written into " +
                                    NameOf(*record) + " changed " + changed +
                                    " as well: the field bound to " + NameOf(*record) +
                                    " is smaller than the value" +
                                    (record->type == PARAM_STRING
                                         ? " (the field of a text parameter must hold " +
                                               std::to_string(VEK_PARAM_TEXT_SIZE) + " bytes)"
                                         : std::string()));
            }
            continue;
        }
        if (failures.size() == kMostFailuresNamed) {
            ++unnamed;
            continue;
        }
        // A file line does not show which parameter a bad value was for.
        const bool namesIt = text.line != 0 && written == Written::kBadValue;
        failures.push_back(Where(text, fileName) + ": " +
                           (namesIt ? Excerpt(text.name) + ": " : "") + reason);
    }
    if (unnamed != 0)
        failures.push_back("and " + UnsignedText(unnamed) + " more " +
                           (unnamed == 1 ? "value" : "values") +
                           " not written, not named one by one");
    return failures;
}

}  // namespace vekHost
