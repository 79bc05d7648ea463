// The SDK's fault front is linked: its faults and fixed clock are cleared.
#include "TestFaults.h"

#include "platform/vekPlatformFaults.h"

void ClearTestFaults() { vekPlatformFaults::Reset(); }
