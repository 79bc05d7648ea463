// LifecycleHost.h - a host that drives light classes through any sequence of
// actions read from fuzzer bytes. It keeps count of every reference it
// holds, so that at the end it gives back exactly what it took.
//
// A copy or an assignment carries its source's refCount and shaderHandle
// along: those inherited references are the source's, and the shader is
// the source's to destroy. So a copy is only ever released down to what it
// inherited, and only an object that holds nothing is assigned to.
#ifndef VEK_FUZZ_LIFECYCLEHOST_H
#define VEK_FUZZ_LIFECYCLEHOST_H

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "cusOmni2.h"
#include "ny/nyWorld.h"

class LifecycleHost {
public:
    LifecycleHost() = default;
    LifecycleHost(const LifecycleHost&) = delete;
    LifecycleHost& operator=(const LifecycleHost&) = delete;

    // One action per step until the input runs out; the invariants are
    // checked after every step.
    void Run(FuzzInput& in);
    // Every entity released, every reference given back, every class
    // deleted; then nothing may be live in the tracker or the shader library.
    void Finish();

private:
    static constexpr int kClassSlots = 4;
    static constexpr int kEntitySlots = 8;
    static constexpr std::size_t kObjsPerClass = 4;
    static constexpr int32_t kMostParams = 64;

    struct ClassSlot {
        vekOmni2Class* light = nullptr;
        int32_t inherited = 0;  // copied or assigned in with the object's fields
        int32_t held = 0;       // this host's AddRefs
        std::vector<vekObj*> objs;
    };
    struct EntitySlot {
        vekQEntityRef ref{};
        nyWorld::EntityKeys keys;
    };

    void Step(FuzzInput& input);
    ClassSlot* LiveSlot(FuzzInput& in);
    ClassSlot* FreeSlot();
    vekParam* PickParam(FuzzInput& in, vekOmni2Class* light);
    std::string PathFor(FuzzInput& in, vekOmni2Class* light, bool* mustFail);

    void Setup(FuzzInput& in);
    void SetModule(FuzzInput& in);
    void WriteParam(FuzzInput& in);
    void QueryParam(FuzzInput& in);
    void AddParam(FuzzInput& in);
    void Objects(FuzzInput& in);
    void CreateStatic(FuzzInput& in);
    void Event(FuzzInput& in);
    void Save(FuzzInput& in);
    void Backup(FuzzInput& in);
    void Copy(FuzzInput& in);
    void Assign(FuzzInput& in);
    void Delete(FuzzInput& in);
    void Fault(FuzzInput& in);
    void Query(FuzzInput& in);

    int32_t LiveEntitiesOf(const vekOmni2Class* light) const;
    bool HoldsNothing(const ClassSlot& slot) const;
    void CheckInvariants() const;
    void CheckBindings(const vekOmni2Class* light) const;

    ClassSlot classes_[kClassSlots];
    EntitySlot entities_[kEntitySlots];
};

#endif  // VEK_FUZZ_LIFECYCLEHOST_H
