// The value conversions that the rows of every command's table share.
#include "vekhost/cli/OptionTable.h"

#include <charconv>
#include <climits>

#include "common/NumberText.h"

namespace vekHost {

bool OptionArgument::Fail(const std::string& reason) {
    error_ = reason;
    return false;
}

bool OptionArgument::Text(std::string* target) {
    *target = value_;
    return true;
}

bool OptionArgument::Append(std::vector<std::string>* target) {
    target->push_back(value_);
    return true;
}

bool OptionArgument::Flag(bool* target) {
    *target = true;
    return true;
}

bool OptionArgument::Count(int32_t smallest, int32_t largest, int32_t* target) {
    int32_t number = 0;
    if (ParseInt32Text(value_, &number) != NumberStatus::kOk || number < smallest ||
        number > largest) {
        const std::string range = largest == INT32_MAX
                                      ? "of at least " + std::to_string(smallest)
                                      : "from " + std::to_string(smallest) + " to " +
                                            std::to_string(largest);
        return Fail(name_ + " " + value_ + ": expected a whole number " + range);
    }
    *target = number;
    return true;
}

bool OptionArgument::Seed(uint64_t* target) {
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(value_.data(), value_.data() + value_.size(), number);
    if (value_.empty() || error != std::errc() || end != value_.data() + value_.size())
        return Fail(name_ + " " + value_ + ": expected a whole number from 0 to 2^64-1");
    *target = number;
    return true;
}

bool OptionArgument::Abi(std::optional<vekDriver::PluginAbi>* target) {
    vekDriver::PluginAbi parsed;
    if (!vekDriver::ParseAbiName(value_, &parsed))
        return Fail(name_ + " " + value_ + ": expected msvc or gnu");
    *target = parsed;
    return true;
}

}  // namespace vekHost
