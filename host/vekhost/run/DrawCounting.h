// DrawCounting.h - the journal while the host sends draw events.
//
// In Full mode the journal keeps every call and the world stand-in every
// draw, about fifty bytes a draw held to the end of the run; a run of many
// frames would grow without bound. The report needs only the draws per
// model, which the world counts in either mode, so the frames run with the
// journal counting only. Requests made during them are counted, not listed.
#ifndef VEKHOST_VEKHOST_RUN_DRAWCOUNTING_H
#define VEKHOST_VEKHOST_RUN_DRAWCOUNTING_H

#include "ny/nyJournal.h"

namespace vekHost {

// The journal in CountersOnly mode for as long as it lives, then back in
// the mode it had.
class DrawsCountedOnly {
public:
    DrawsCountedOnly() : previous_(nyJournal::GetMode()) {
        nyJournal::SetMode(nyJournal::Mode::kCountersOnly);
    }
    ~DrawsCountedOnly() { nyJournal::SetMode(previous_); }
    DrawsCountedOnly(const DrawsCountedOnly&) = delete;
    DrawsCountedOnly& operator=(const DrawsCountedOnly&) = delete;

private:
    nyJournal::Mode previous_;
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_DRAWCOUNTING_H
