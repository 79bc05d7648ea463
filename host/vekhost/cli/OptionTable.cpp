// The value conversions that the rows of every command's table share, and
// the nearest name for a mistyped one.
#include "vekhost/cli/OptionTable.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>

#include "common/AsciiNames.h"
#include "common/NumberText.h"
#include "common/QuotedExcerpt.h"

namespace vekHost {

namespace {

constexpr vekDriver::PluginAbi kAbis[] = {vekDriver::PluginAbi::kMsvc, vekDriver::PluginAbi::kGnu};

// Edits from one to the other: a letter added, dropped, changed, or two
// neighbours swapped (each letter is edited once at the most).
std::size_t EditDistance(const std::string& from, const std::string& to) {
    const std::size_t columns = to.size() + 1;
    std::vector<std::size_t> rows((from.size() + 1) * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
        return rows[i * columns + j];
    };
    for (std::size_t i = 0; i <= from.size(); ++i) at(i, 0) = i;
    for (std::size_t j = 0; j <= to.size(); ++j) at(0, j) = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t changed = from[i - 1] == to[j - 1] ? 0 : 1;
            std::size_t best =
                std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + changed});
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
                best = std::min(best, at(i - 2, j - 2) + 1);
            at(i, j) = best;
        }
    }
    return at(from.size(), to.size());
}

// "frames" of "--frames": what the length limit of a suggestion counts.
std::size_t LettersOf(const std::string& name) {
    return name.size() - std::min(name.find_first_not_of('-'), name.size());
}

}  // namespace

std::string AbiChoices() {
    std::string choices;
    for (const vekDriver::PluginAbi abi : kAbis)
        choices += (choices.empty() ? "" : "|") + std::string(vekDriver::AbiName(abi));
    return choices;
}

std::string RangeText(int32_t smallest, int32_t largest) {
    if (largest == INT32_MAX) return "at least " + std::to_string(smallest);
    return std::to_string(smallest) + " to " + std::to_string(largest);
}

std::string NearestName(const std::string& typed, const std::vector<std::string>& candidates) {
    const std::string folded = FoldAscii(typed);
    std::string nearest;
    std::size_t nearestDistance = 3;  // more than any suggestion may be
    bool tie = false;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(folded, FoldAscii(candidate));
        if (distance > 2 || 2 * distance >= LettersOf(candidate)) continue;
        if (distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
            tie = false;
        } else if (distance == nearestDistance) {
            tie = true;
        }
    }
    if (!nearest.empty()) return tie ? std::string() : nearest;
    // Nothing within reach: the only name the typed one begins, if any.
    if (LettersOf(typed) == 0) return std::string();
    for (const std::string& candidate : candidates) {
        if (FoldAscii(candidate).compare(0, folded.size(), folded) != 0) continue;
        if (!nearest.empty()) return std::string();
        nearest = candidate;
    }
    return nearest;
}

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
        return Fail(name_ + " " + Excerpt(value_) + ": expected a whole number " +
                    (largest == INT32_MAX ? "of " : "from ") + RangeText(smallest, largest));
    }
    *target = number;
    return true;
}

bool OptionArgument::Seed(uint64_t* target) {
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(value_.data(), value_.data() + value_.size(), number);
    if (value_.empty() || error != std::errc() || end != value_.data() + value_.size())
        return Fail(name_ + " " + Excerpt(value_) + ": expected a whole number from 0 to 2^64-1");
    *target = number;
    return true;
}

bool OptionArgument::Abi(std::optional<vekDriver::PluginAbi>* target) {
    vekDriver::PluginAbi parsed;
    if (!vekDriver::ParseAbiName(value_, &parsed)) {
        std::string expected;
        for (std::size_t next = 0; next < std::size(kAbis); ++next) {
            expected += next == 0 ? "" : next + 1 == std::size(kAbis) ? " or " : ", ";
            expected += vekDriver::AbiName(kAbis[next]);
        }
        return Fail(name_ + " " + Excerpt(value_) + ": expected " + expected);
    }
    *target = parsed;
    return true;
}

}  // namespace vekHost
