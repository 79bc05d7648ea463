// OutOfMemoryMessage.h - "file: out of memory while reading the map",
// written when there is no memory left to write it.
//
// A reader that runs out of memory holds, at that moment, whatever it had
// taken; the message about it may not find a few bytes more. The room is
// taken before the work instead, and the message written into it after.
#ifndef VEKHOST_COMMON_OUTOFMEMORYMESSAGE_H
#define VEKHOST_COMMON_OUTOFMEMORYMESSAGE_H

#include <string>
#include <string_view>

namespace vekHost {

class OutOfMemoryMessage {
public:
    // Reserves room in *error for the message, as far as memory allows.
    // what is a literal ("reading the map").
    OutOfMemoryMessage(std::string* error, std::string_view fileName, const char* what) noexcept;

    // *error becomes "fileName: out of memory while what", or empty when
    // neither the room reserved nor any more memory can hold it.
    void Write() noexcept;

private:
    std::string* error_;
    std::string_view fileName_;
    const char* what_;
};

}  // namespace vekHost

#endif  // VEKHOST_COMMON_OUTOFMEMORYMESSAGE_H
