// Resetting every stand-in library.
#include "StandIns.h"

#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"

namespace vekHost {

void ResetStandIns() {
    nyJournal::SetMode(nyJournal::Mode::Full);
    nyJournal::Clear();
    nyMemLeak::Reset();
    nyShader::Reset();
    nyWorld::Reset();
    nyConsole::ClearCaptured();
}

}  // namespace vekHost
