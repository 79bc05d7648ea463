// StandIns.h - the engine stand-ins' state, as one piece.
#ifndef VEKHOST_VEKHOST_STANDINS_H
#define VEKHOST_VEKHOST_STANDINS_H

namespace vekHost {

// A clean engine: the journal in full mode and empty, no tracked block, no
// shader, no world request, an empty capture buffer.
void ResetStandIns();

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_STANDINS_H
