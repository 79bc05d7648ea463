// RecordCall.h - how every engine entry point writes its journal entry.
// Private to the four stand-in libraries; each gets its own inline copy.
#ifndef NY_KERNEL_RECORDCALL_H
#define NY_KERNEL_RECORDCALL_H

#include <array>

#include "ny/nyJournal.h"

namespace nyRecord {

// The call's arguments as journal values.
template <typename... Values>
inline std::array<nyJournal::Value, sizeof...(Values)> Args(Values... values) {
    return {values...};
}

// Counts the call and, in Full mode, journals makeArgs's values, which are
// rendered into texts only if the entries are read. Each call site is its
// own instantiation (its lambda's type is unique) and passes one literal,
// so the counter is looked up once per site. Never throws into the plug-in.
template <typename MakeArgs>
inline void Call(const char* function, MakeArgs&& makeArgs) {
    static nyJournal::Counter* const counter = nyJournal::CounterOf(function);
    const auto args = makeArgs();
    nyJournal::Note(counter, function, args.data(), args.size());
}

}  // namespace nyRecord

#endif  // NY_KERNEL_RECORDCALL_H
