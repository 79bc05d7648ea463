// The whole life of the light class under any sequence of host actions,
// with platform faults at any point: no crash, no leak, no bad free, and
// every shader created is destroyed once.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "LifecycleHost.h"
#include "ScratchFolder.h"
#include "session/GuestSession.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"
#include "platform/vekPlatformFaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const vekDriver::GuestSession session;
    vekPlatformFaults::Reset();
    ScratchFolder::Get().Refresh();

    FuzzInput in(data, size);
    LifecycleHost host;
    host.Run(in);
    host.Finish();
    return 0;
}
