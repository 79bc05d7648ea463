// The start and the end of a run against the stand-ins.
#include "session/GuestSession.h"

#include "ny/nyConsole.h"
#include "ny/nyStandIns.h"
#include "watch/ImportWatch.h"
#include "watch/WatchFindings.h"

namespace vekDriver {

GuestSession::GuestSession(nyJournal::Mode mode) {
    nyStandIns::Reset(mode);
    nyConsole::Capture(true);
    ClearFaults();
    vekWatch::Reset();
}

GuestSession::~GuestSession() {
    if (capturing_) nyConsole::Capture(false);
}

// The qualified name reaches the call guard's function; plain Faulted() would call this member
// again without end.
bool GuestSession::Faulted() const { return vekDriver::Faulted(); }

FaultSummary GuestSession::Faults() const {
    FaultSummary faults;
    faults.count = FaultCount();
    if (faults.count == 0) return faults;
    faults.first = FirstFault();
    faults.text = FaultText();
    return faults;
}

GuestRecord GuestSession::Finish(const PluginWorld& world,
                                 const std::vector<vekHost::MapEntity>& mapEntities,
                                 const SessionEnd& end) {
    GuestRecord record;
    record.rows = CollectEngineRows(world, mapEntities);
    record.verdict = JudgeEngine();
    if (end.readFindings) vekWatch::AppendFindings(end.ownFiles, &record.findings);
    if (end.library != nullptr) {
        if (end.keepLoaded) {
            end.library->Abandon();
        } else {
            end.library->Close();
        }
    }
    record.console = nyConsole::Captured();
    nyConsole::Capture(false);
    // Keeps the destructor from ending the capture a second time.
    capturing_ = false;
    record.faults = Faults();
    return record;
}

}  // namespace vekDriver
