// No fault front is linked, so there is nothing to clear.
#include "TestFaults.h"

void ClearTestFaults() {}
