// Resetting every stand-in library.
#include "StandIns.h"

#include "ny/nyStandIns.h"

namespace vekHost {

void ResetStandIns() {
    nyStandIns::Reset(nyJournal::Mode::kFull);
}

}  // namespace vekHost
