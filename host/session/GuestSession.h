// GuestSession.h - one run of a plug-in against the engine stand-ins, from
// a clean start to one record of how it ended.
//
// The start: the stand-ins reset with the journal in the mode given, the
// console captured, the faults of earlier calls forgotten and the watch's
// records cleared. The end, Finish: what the stand-ins, the watch, the
// console and the call guard hold, read into one record that owns all of
// it. The console is let go when the session ends, on whatever path it is
// left.
#ifndef VEKHOST_SESSION_GUESTSESSION_H
#define VEKHOST_SESSION_GUESTSESSION_H

#include <cstddef>
#include <string>
#include <vector>

#include "driver/CallGuard.h"
#include "session/EngineRows.h"
#include "session/EngineVerdict.h"
#include "driver/PluginBinary.h"
#include "driver/PluginWorld.h"
#include "ny/nyJournal.h"

namespace vekDriver {

// The calls into the plug-in that threw during a session.
struct FaultSummary {
    std::size_t count = 0;
    CallFault first;
    // "the event routine of entity 3 threw during draw 6: ...; 11 more
    // calls threw"; empty without a fault.
    std::string text;

    bool Any() const { return count != 0; }
};

struct GuestRecord {
    EngineRows rows;
    EngineVerdict verdict;
    // The watch's: the plug-in's own heap blocks and files, one line each.
    std::vector<std::string> findings;
    std::string console;  // what the plug-in printed
    FaultSummary faults;
};

// How a session ends.
struct SessionEnd {
    // The files the plug-in may write (its module's file, the path given
    // to Save): the watch's findings allow them and their backups.
    std::vector<std::string> ownFiles;
    // After the plug-in crashed or ended the process inside a call, the
    // watch's records may be half written, and are not read.
    bool readFindings = true;
    // The plug-in's library, let go once the verdict and the findings are
    // read (the tracker's tags and the watch's callers point into it) and
    // before the console is: its static objects may still print as it
    // unloads. Null for none.
    PluginBinary* library = nullptr;
    // Left loaded instead: none of its code may run again after a crash,
    // nor be unloaded under a thread of its that still runs.
    bool keepLoaded = false;
};

class GuestSession {
public:
    explicit GuestSession(nyJournal::Mode mode = nyJournal::Mode::kFull);
    ~GuestSession();
    GuestSession(const GuestSession&) = delete;
    GuestSession& operator=(const GuestSession&) = delete;

    // A call into the plug-in threw since the start.
    bool Faulted() const;
    FaultSummary Faults() const;

    // The record of the run on world, built from mapEntities (which must
    // still be held). Call once, after the class object is deleted; the
    // console is let go.
    GuestRecord Finish(const PluginWorld& world, const std::vector<vekHost::MapEntity>& mapEntities,
                       const SessionEnd& end);

private:
    bool capturing_ = true;
};

}  // namespace vekDriver

#endif  // VEKHOST_SESSION_GUESTSESSION_H
