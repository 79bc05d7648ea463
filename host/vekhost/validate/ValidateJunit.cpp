// JUnit XML by escaped text: the format is a handful of elements, and the
// host must build where no XML library is (the Windows presets).
#include "vekhost/validate/ValidateJunit.h"

#include <charconv>

#include "common/NumberFormat.h"
#include "writers/XmlText.h"

namespace vekHost {

namespace {

// The leading space lets calls be chained straight after an element name or after one another.
// Only the value is escaped, so the name must already be a valid XML attribute name, as the
// literals passed here are.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

// std::to_chars ignores the locale, so the decimal separator is a point everywhere: 1.5 gives
// "1.500". It writes no terminating null, hence the string is built from the end pointer. The
// buffer has room for 28 characters before the point and three decimals.
std::string Seconds(double seconds) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 3);
    return std::string(text, result.ptr);
}

// Repeated runs of a randomized check need distinct names: with three rounds, round 2 at seed 8
// becomes "world (round 2, seed 8)". A single round drops the number but keeps the seed, which is
// needed to repeat the run.
std::string CaseName(const CheckResult& result, int32_t rounds) {
    if (!result.randomized) return result.name;
    if (rounds == 1) return result.name + " (seed " + UnsignedText(result.seed) + ")";
    return result.name + " (round " + IntText(result.round) + ", seed " +
           UnsignedText(result.seed) + ")";
}

// A check's own FAIL is a failure; a process that crashed or ran out of
// time gave no verdict, which JUnit calls an error.
const char* Element(CheckStatus status) {
    // kPass is listed only to make the switch complete; JunitReport calls this for results that
    // did not pass.
    switch (status) {
    case CheckStatus::kSkip: return "skipped";
    case CheckStatus::kCrash:
    case CheckStatus::kTimeout: return "error";
    case CheckStatus::kPass:
    case CheckStatus::kFail: break;
    }
    return "failure";
}

}  // namespace

std::string JunitReport(const std::string& pluginPath, uint64_t seed, int32_t rounds,
                        const std::vector<CheckResult>& results) {
    // The totals stand in the opening tags, so they are gathered in a pass of their own before any
    // case is written. The grouping has to agree with Element, or the counts would contradict the
    // elements below.
    std::size_t failures = 0, errors = 0, skipped = 0;
    double total = 0;
    for (const CheckResult& result : results) {
        if (result.status == CheckStatus::kFail) ++failures;
        if (result.status == CheckStatus::kCrash || result.status == CheckStatus::kTimeout)
            ++errors;
        if (result.status == CheckStatus::kSkip) ++skipped;
        total += result.seconds;
    }
    // One string serves both the outer and the inner element, since the document holds a single
    // suite and their totals are equal.
    const std::string counts =
        Attribute("tests", UnsignedText(results.size())) +
        Attribute("failures", UnsignedText(failures)) + Attribute("errors", UnsignedText(errors)) +
        Attribute("skipped", UnsignedText(skipped)) + Attribute("time", Seconds(total));
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuites" + Attribute("name", "vekhost validate") + counts + ">\n";
    xml += "  <testsuite" + Attribute("name", "validate " + pluginPath) + counts + ">\n";
    xml += "    <properties>\n";
    xml +=
        "      <property" + Attribute("name", "plugin") + Attribute("value", pluginPath) + "/>\n";
    xml += "      <property" + Attribute("name", "seed") + Attribute("value", UnsignedText(seed)) +
           "/>\n";
    xml += "      <property" + Attribute("name", "rounds") + Attribute("value", IntText(rounds)) +
           "/>\n";
    xml += "    </properties>\n";
    for (const CheckResult& result : results) {
        xml += "    <testcase" + Attribute("classname", "validate") +
               Attribute("name", CaseName(result, rounds)) +
               Attribute("time", Seconds(result.seconds));
        // The testcase tag is still open here, and each branch has to close it. A pass carries the
        // check's description; its message is left out of the XML.
        if (result.status == CheckStatus::kPass) {
            xml += ">\n      <system-out>" + XmlEscape(result.verifies) +
                   "</system-out>\n    </testcase>\n";
        } else {
            xml += ">\n      <" + std::string(Element(result.status)) +
                   Attribute("message", result.message);
            if (result.status == CheckStatus::kCrash || result.status == CheckStatus::kTimeout)
                xml += Attribute("type", StatusName(result.status));
            xml += "/>\n    </testcase>\n";
        }
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

}  // namespace vekHost
