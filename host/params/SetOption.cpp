// --set NAME=VALUE.
#include "params/SetOption.h"

#include <exception>

namespace vekHost {

namespace {

// The message itself may fail to allocate; an empty one still fails.
bool Fail(std::string* error, const char* message) noexcept {
    if (error == nullptr) return false;
    try {
        *error = message;
    } catch (const std::exception&) {
        error->clear();
    }
    return false;
}

}  // namespace

bool ParseSetOption(std::string_view arg, std::string* name, std::string* value,
                    std::string* error) noexcept {
    try {
        if (name == nullptr || value == nullptr) return Fail(error, "no place for the result");
        std::size_t equals = arg.find('=');
        if (equals == std::string_view::npos) return Fail(error, "expected NAME=VALUE");
        if (equals == 0) return Fail(error, "expected a name before '='");
        // Saved, a line break would start a line of its own, which the next
        // read takes as another parameter.
        if (arg.find_first_of("\r\n") != std::string_view::npos)
            return Fail(error, "a name or value may not hold a line break (CR or LF): the autosave "
                               "file has one parameter a line");
        std::string newName(arg.substr(0, equals));
        std::string newValue(arg.substr(equals + 1));
        // Swapped in only now, so a failed allocation leaves both untouched.
        name->swap(newName);
        value->swap(newValue);
        return true;
    } catch (const std::exception&) {
        return Fail(error, "not enough memory");
    }
}

}  // namespace vekHost
