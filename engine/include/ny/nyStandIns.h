// nyStandIns.h - starting the four stand-in libraries afresh, for tests,
// tools and benchmarks that run many worlds in one process.
#ifndef NY_STAND_INS_H
#define NY_STAND_INS_H

#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"

namespace nyStandIns {

// Sets the journal's mode and forgets everything the stand-ins know: the
// journal, the tracker's blocks, the shaders, the world's records and the
// captured console text. Whether the console is captured stays as it was.
inline void Reset(nyJournal::Mode mode = nyJournal::Mode::kFull) {
    nyJournal::SetMode(mode);
    nyMemLeak::Reset();
    nyShader::Reset();
    nyWorld::Reset();
    nyJournal::Clear();
    nyConsole::ClearCaptured();
}

}  // namespace nyStandIns

#endif  // NY_STAND_INS_H
