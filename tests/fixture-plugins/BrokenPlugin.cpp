// A plug-in whose class crashes when it is given a static entity and hangs
// when asked for a backup, otherwise the light class as it is. vekhost
// validate must report both and go on with its other checks.
#include <chrono>
#include <thread>

#include "cusOmni2.h"

namespace {

// An address in the unmapped first page, read at run time: the compiler
// cannot turn the store below into anything but a real access fault, and
// a sanitizer's null check does not catch it before the fault does.
int* volatile nowhere = reinterpret_cast<int*>(16);

class BrokenOmni2Class : public vekOmni2Class {
public:
    long CreateCustomStatic(vekQEntityRef* /*entity*/, void* /*keySource*/) override {
        *nowhere = 1;
        return 0;
    }
    int Backup() override {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
};

}  // namespace

vekOmni2Class* CreateObjClass() { return VEK_NEW BrokenOmni2Class(); }
