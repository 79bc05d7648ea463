// recordCall.h - how every engine entry point writes its journal entry.
// Private to the four stand-in libraries; each gets its own inline copy.
#ifndef NY_RECORD_CALL_H
#define NY_RECORD_CALL_H

#include <new>

#include "ny/nyJournal.h"

namespace nyRecord {

// makeArgs runs only when the journal keeps entries, so CountersOnly mode
// never pays for the argument texts. Out of memory degrades to a count:
// an engine function must not throw into the plug-in.
template <typename MakeArgs>
inline void Call(const char* function, MakeArgs&& makeArgs) {
    if (nyJournal::KeepsEntries()) {
        try {
            nyJournal::Record(function, makeArgs());
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    nyJournal::Count(function);
}

}  // namespace nyRecord

#endif  // NY_RECORD_CALL_H
