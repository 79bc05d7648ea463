// Appending within a string's capacity never allocates.
#include "common/OutOfMemoryMessage.h"

#include <cstring>
#include <exception>

namespace vekHost {

namespace {

constexpr std::string_view kWhile = ": out of memory while ";

}  // namespace

OutOfMemoryMessage::OutOfMemoryMessage(std::string* error, std::string_view fileName,
                                       const char* what) noexcept
    : error_(error), fileName_(fileName), what_(what) {
    try {
        error_->reserve(fileName_.size() + kWhile.size() + std::strlen(what_));
    } catch (const std::exception&) {
        // Write tries again, and leaves the message empty if it must.
    }
}

void OutOfMemoryMessage::Write() noexcept {
    try {
        error_->assign(fileName_.data(), fileName_.size());
        error_->append(kWhile.data(), kWhile.size());
        error_->append(what_);
    } catch (const std::exception&) {
        error_->clear();
    }
}

}  // namespace vekHost
