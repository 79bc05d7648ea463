// Brush model and origin values, with the locale-free number readers.
#include "mapfile/MapKeyValues.h"

#include <cmath>

#include "common/NumberText.h"

namespace vekHost {

bool ParseBrushModel(std::string_view value, int32_t* model) {
    if (model == nullptr || value.size() < 2 || value[0] != '*') return false;
    // The number reader takes signs; a model number has none.
    if (value[1] < '0' || value[1] > '9') return false;
    return ParseInt32Text(value.substr(1), model) == NumberStatus::kOk;
}

bool LooksLikeBrushModel(std::string_view value) {
    if (value.size() < 2 || value[0] != '*') return false;
    for (char c : value.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

bool ParseOrigin(std::string_view value, float out[3]) {
    if (out == nullptr) return false;
    std::string_view fields[3];
    if (SplitBlankFields(value, fields, 3) != 3) return false;
    float point[3];
    for (int i = 0; i < 3; ++i) {
        if (ParseFloatText(fields[i], &point[i]) != NumberStatus::kOk) return false;
        if (!std::isfinite(point[i])) return false;
    }
    for (int i = 0; i < 3; ++i) out[i] = point[i];
    return true;
}

}  // namespace vekHost
