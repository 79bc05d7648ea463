// The lifecycle host's actions and the invariants it checks after each.
#include "LifecycleHost.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "TextArg.h"
#include "session/EngineVerdict.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "params/ParamValue.h"
#include "platform/vekPlatformFaults.h"

namespace {

// Values of the records this host adds itself. They outlive every class,
// so a copy's records may keep pointing here.
struct HostValues {
    // The 64 bytes match what ValueSize gives PARAM_STRING, so WriteParam's 63 bytes and NUL fill
    // this field exactly.
    char text[64];
    // Five elements cover the widest vector type: PARAM_INT5 takes 4 * 5 = 20 bytes, and so does
    // PARAM_FLOAT5 in the array below.
    int32_t ints[5];
    float floats[5];
};
// Static storage starts zeroed, so the text is a valid empty string before anything has been
// written to it.
HostValues hostValues;

// Compares the addresses as integers, because ordering pointers into unrelated objects is not
// defined by the language. Testing a >= b first keeps a - b from wrapping. The range is half open:
// with begin 1000 and size 64, address 1063 is inside and 1064 is not.
bool Inside(const void* address, const void* begin, std::size_t size) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    const auto b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a - b < size;
}

// The renderer of this host's PARAM_CUSTOM records, which bind hostValues.text.
int RenderHostText(char* text, void* value, int /*mode*/) {
    const char* source = static_cast<const char*>(value);
    // The scan stops at the field's end even if no NUL is found. In that case length is 64 and the
    // terminator goes to text[64], so the caller's buffer must hold at least 65 bytes.
    const std::size_t length = strnlen(source, sizeof hostValues.text);
    std::memcpy(text, source, length);
    text[length] = '\0';
    return 0;
}

// How many raw bytes WriteParam may copy over a bound value. PARAM_FLOAT2 gives 4 * (0 + 2) = 8,
// PARAM_FLOAT5 gives 20. A result of 0 turns that copy into a no-op, so a type this switch doesn't
// know can't be overrun.
std::size_t ValueSize(int32_t type) {
    switch (type) {
    case PARAM_STRING: return 64;
    case PARAM_INT:
    case PARAM_FLOAT:
    case PARAM_COLOR: return 4;
    default:
        if (type >= PARAM_FLOAT2 && type <= PARAM_FLOAT5) return 4u * (type - PARAM_FLOAT2 + 2);
        if (type >= PARAM_INT2 && type <= PARAM_INT5) return 4u * (type - PARAM_INT2 + 2);
        return 0;  // PARAM_NOTEXT, PARAM_CUSTOM and unknown codes: the host writes nothing
    }
}

// F_OK asks for existence alone, not for read or write permission. A path that can't be resolved,
// such as one in a missing folder, counts as not existing.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

// Checking after each step, not once at the end, ties a broken invariant to the action that has
// just run.
void LifecycleHost::Run(FuzzInput& in) {
    while (!in.Empty()) {
        Step(in);
        CheckInvariants();
    }
}

// An action code, then the action's own bytes behind a length: an action
// that finds nothing to act on skips its bytes whole, so the next action
// reads the same bytes whatever state the earlier ones left.
void LifecycleHost::Step(FuzzInput& input) {
    // The order of these names is the input format: a stored byte sequence replays the same
    // actions only while the order and the number of entries stay as they are, since the count is
    // also the divisor below.
    enum : uint8_t {
        kCreateClass,
        kSetup,
        kSetModule,
        kWriteParam,
        kQueryParam,
        kAddParam,
        kCreate,
        kAddRef,
        kRelease,
        kCreateObj,
        kDeleteObj,
        kCreateStatic,
        kEvent,
        kSave,
        kBackup,
        kCopy,
        kAssign,
        kDelete,
        kFault,
        kQuery,
        kActionCount
    };
    // With 20 actions, byte 45 gives 45 % 20 = 5, which is kAddParam.
    const uint8_t action = input.Byte() % kActionCount;
    const std::string_view bytes = input.Chunk();
    FuzzInput in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    switch (action) {
    case kCreateClass:
        // CreateObjClass may give null under an armed fault. The slot then still has a null light
        // and so stays free. A fresh class starts with no inherited and no held references.
        if (ClassSlot* slot = FreeSlot()) *slot = ClassSlot{CreateObjClass(), 0, 0, {}};
        break;
    case kSetup: Setup(in); break;
    case kSetModule: SetModule(in); break;
    case kWriteParam: WriteParam(in); break;
    case kQueryParam: QueryParam(in); break;
    case kAddParam: AddParam(in); break;
    case kCreate:
        // Create must report 0 on a live object even while a platform fault is armed.
        if (ClassSlot* slot = LiveSlot(in)) FUZZ_CHECK(slot->light->Create() == 0);
        break;
    case kAddRef:
        if (ClassSlot* slot = LiveSlot(in)) {
            slot->light->AddRef();
            // Counted together with the AddRef, because CheckInvariants compares refCount with the
            // sum of what the slot records.
            ++slot->held;
        }
        break;
    case kRelease:
        // Releases just what this host added itself. Going further would take references that
        // belong to objects, entities or a copy's source.
        if (ClassSlot* slot = LiveSlot(in); slot && slot->held > 0) {
            slot->light->Release();
            --slot->held;
        }
        break;
    case kCreateObj: Objects(in); break;
    case kDeleteObj:
        if (ClassSlot* slot = LiveSlot(in); slot && !slot->objs.empty()) {
            // Deleting the object gives back its reference, so it must leave the list in the same
            // step for the count to balance.
            delete slot->objs.back();
            slot->objs.pop_back();
        }
        break;
    case kCreateStatic: CreateStatic(in); break;
    case kEvent: Event(in); break;
    case kSave: Save(in); break;
    case kBackup: Backup(in); break;
    case kCopy: Copy(in); break;
    case kAssign: Assign(in); break;
    case kDelete: Delete(in); break;
    case kFault: Fault(in); break;
    default: Query(in); break;
    }
}

// Uses up one byte whether or not the slot is occupied, and gives null for an empty one, so
// callers must test the result. Byte 6 selects slot 6 % 4 = 2.
LifecycleHost::ClassSlot* LifecycleHost::LiveSlot(FuzzInput& in) {
    ClassSlot& slot = classes_[in.Byte() % kClassSlots];
    return slot.light != nullptr ? &slot : nullptr;
}

// Gives the lowest empty slot, or null when all four are taken; creating or copying a class is
// then skipped.
LifecycleHost::ClassSlot* LifecycleHost::FreeSlot() {
    for (ClassSlot& slot : classes_)
        if (slot.light == nullptr) return &slot;
    return nullptr;
}

// Picks by index or by name, and the result may be null. The remainder keeps the sign of the
// number read, so the index runs from -15 to 15 and negative positions are tried too.
vekParam* LifecycleHost::PickParam(FuzzInput& in, vekOmni2Class* light) {
    if (in.Byte() % 2 == 0) return light->GetParam(static_cast<int>(in.I32() % 16));
    TextArg name = TextArg::Read(in);
    return light->GetParam(name.Get());
}

// Where a save or a backup goes: the object's own file, a file in the
// scratch folder, or one of the targets that must be refused.
std::string LifecycleHost::PathFor(FuzzInput& in, vekOmni2Class* light, bool* mustFail) {
    // mustFail starts as true and is cleared in two cases: the object's own file when its name
    // isn't empty, and a scratch file named by the input. Save uses it to demand a refusal.
    ScratchFolder& scratch = ScratchFolder::Get();
    *mustFail = true;
    switch (in.Byte() % 6) {
    case 0: *mustFail = light->file[0] == '\0'; return light->file;
    case 1: return "";
    case 2: return scratch.Path() + "/" + ScratchFolder::kFolder;
    case 3: return scratch.Path() + "/" + ScratchFolder::kReadOnly;
    case 4: return scratch.Path() + "/missing/file";
    default: *mustFail = false; return scratch.FileFor(in.Chunk());
    }
}

void LifecycleHost::Setup(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    if (slot == nullptr) return;
    vekOmni2Class* light = slot->light;
    // One byte carries the choices: the low two bits name a slot for next, 0x80 passes that slot's
    // class, 0x40 hands back the object's own fields and 0x20 passes no file. So 0xA1 means next
    // from slot 1, a null file and names from the input.
    const uint8_t how = in.Byte();
    ClassSlot& nextSlot = classes_[how % kClassSlots];
    // An empty slot gives a null next even when 0x80 is set.
    vekModuleClass* next = how & 0x80 ? nextSlot.light : nullptr;
    if (how & 0x40) {
        // The host may hand the module its own fields back.
        light->Setup(light->name, light->file, light->module, next);
        return;
    }
    TextArg name = TextArg::Read(in);
    const std::string file = ScratchFolder::Get().FileFor(in.Chunk());
    TextArg fileArg(file);
    TextArg module = TextArg::Read(in);
    // Must be read before the call. If next is the light itself with ID 5, Setup makes it 6, and
    // reading the ID afterwards would wrongly expect 7.
    const uint32_t nextID = next != nullptr ? next->classID : 0;  // next may be the light itself
    light->Setup(name.Get(), how & 0x20 ? nullptr : fileArg.Get(), module.Get(), next);
    // memchr is bounded by each field's size, so these checks themselves stay inside the field
    // even if a terminator were absent.
    FUZZ_CHECK(std::memchr(light->name, '\0', sizeof light->name) != nullptr);
    FUZZ_CHECK(std::memchr(light->module, '\0', sizeof light->module) != nullptr);
    FUZZ_CHECK(std::memchr(light->file, '\0', sizeof light->file) != nullptr);
    if (next != nullptr) FUZZ_CHECK(light->classID == nextID + 1);
}

void LifecycleHost::SetModule(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    if (slot == nullptr) return;
    // With 0x80 set, the remainder by the field's size keeps the start within the field; a
    // remainder of 0 passes the whole field to itself.
    const uint8_t how = in.Byte();
    if (how & 0x80) {
        // Part of its own field, which overlaps the copy's target.
        slot->light->SetModule(slot->light->module + how % sizeof slot->light->module);
    } else {
        TextArg text = TextArg::Read(in);
        slot->light->SetModule(text.Get());
    }
    FUZZ_CHECK(std::memchr(slot->light->GetModule(), '\0', 64) != nullptr);
}

// Writes through GetParam(...)->value as the host does: raw bytes of the
// value's own size, or a text parsed by the host's reader.
void LifecycleHost::WriteParam(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    if (slot == nullptr) return;
    vekParam* param = PickParam(in, slot->light);
    const bool asText = in.Byte() % 2 == 0;
    const std::string_view payload = in.Chunk();
    // Null here means no such record, a null entry in the table, or a record without a bound
    // value. There is nothing to write in any of these cases.
    if (param == nullptr || param->value == nullptr) return;
    if (asText) {
        // The reader's answer and message are dropped on purpose: a text that doesn't parse is an
        // ordinary outcome, and what counts is the state CheckInvariants sees afterwards.
        std::string error;
        vekHost::WriteParamValue(param->type, param->value, payload, &error);
        return;
    }
    // Strings are handled apart from raw values because the bound field may be the object's own
    // name or module, which other actions require to stay terminated.
    if (param->type == PARAM_STRING) {
        const std::size_t length = std::min<std::size_t>(payload.size(), 63);  // and the NUL
        std::memcpy(param->value, payload.data(), length);
        static_cast<char*>(param->value)[length] = '\0';
        return;
    }
    // The smaller size wins, so a short payload changes just the leading bytes: 6 bytes into a
    // PARAM_INT2 value leave its last 2 as they were.
    std::memcpy(param->value, payload.data(), std::min(payload.size(), ValueSize(param->type)));
}

void LifecycleHost::QueryParam(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    if (slot == nullptr) return;
    vekOmni2Class* light = slot->light;
    if (in.Byte() % 2 == 0) {
        // Takes the full 32-bit range, so extreme and negative indexes reach GetParam, unlike the
        // small ones from PickParam.
        const int index = in.I32();
        vekParam* param = light->GetParam(index);
        const bool inTable = index >= 0 && index < light->paramCount;
        // The expected answer is read straight from the table, and the table is touched only when
        // the index is in range. An entry that is itself null also compares equal.
        FUZZ_CHECK(param == (inTable ? light->params[index] : nullptr));
        return;
    }
    TextArg name = TextArg::Read(in);
    char* text = name.Get();
    // Only C strings here: a host looks parameters up by their names.
    if (text != nullptr && std::memchr(text, '\0', TextArg::kUnterminatedFrom) == nullptr) return;
    vekParam* param = light->GetParam(text);
    if (param == nullptr) return;
    // Also rules out a record found for a null name: text must be non-null whenever a record comes
    // back.
    FUZZ_CHECK(text != nullptr && vekCompareNames(param->name, text) == 0);
    FUZZ_CHECK(std::find(light->params, light->params + light->paramCount, param) !=
               light->params + light->paramCount);
}

// A record of the host's own, bound to its values or to a text field of
// the object itself (which a copy must re-point), or null.
void LifecycleHost::AddParam(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    // The cap keeps a long input from growing one table without limit.
    if (slot == nullptr || slot->light->paramCount >= kMostParams) return;
    vekOmni2Class* light = slot->light;
    const uint8_t how = in.Byte();
    // Bytes below 0xF0 map to codes 0 to 15, for example 0x2B (43) to 43 % 16 = 11. The remaining
    // sixteen take an arbitrary 32-bit code.
    const int32_t type = how < 0xF0 ? how % 16 : in.I32();
    TextArg name = TextArg::Read(in);
    const char* nameText = name.Get() != nullptr ? name.Get() : "";
    void* value = nullptr;
    intptr_t extra = -1;
    switch (type) {
    case PARAM_STRING: {
        // Bound to name or module, the record lets a later WriteParam rewrite the object's own
        // field. Each of the three targets satisfies the address test in CheckBindings.
        char* fields[] = {hostValues.text, light->name, light->module};
        value = fields[in.Byte() % 3];
        break;
    }
    case PARAM_CUSTOM: {
        // The values -1 and 0 make a custom record without a routine; the third makes one that is
        // rendered by RenderHostText.
        const intptr_t extras[] = {-1, 0, reinterpret_cast<intptr_t>(&RenderHostText)};
        extra = extras[in.Byte() % 3];
        value = hostValues.text;
        break;
    }
    default:
        // PARAM_COLOR is taken out of the float range so that it falls through to the integer
        // storage.
        if (type >= PARAM_FLOAT && type <= PARAM_FLOAT5 && type != PARAM_COLOR)
            value = hostValues.floats;
        else if (type >= PARAM_INT && type <= PARAM_INT5)
            value = hostValues.ints;
        else
            value = in.Byte() % 2 ? hostValues.ints : nullptr;  // nothing the SDK reads
        break;
    }
    // The host keeps no pointer to the new record and doesn't delete it; from here on it belongs
    // to the table. One selector byte in eight passes null instead.
    light->AddParam(in.Byte() % 8 == 0 ? nullptr : new vekParam(nameText, type, value, extra));
}

// Objects of a class, each holding a reference to it: made by the class,
// copied (a reference of the copy's own), or assigned one from another
// class (the references swap, so the object moves to that class's slot).
void LifecycleHost::Objects(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    const uint8_t how = in.Byte();
    ClassSlot* other = LiveSlot(in);
    if (slot == nullptr) return;
    std::vector<vekObj*>& objs = slot->objs;
    switch (how % 3) {
    case 0:
        if (objs.size() >= kObjsPerClass) return;
        // A null result under a fault adds nothing to the list, so the expected reference count
        // stays unchanged.
        if (vekObj* obj = slot->light->CreateObj()) objs.push_back(obj);
        return;
    case 1:
        if (objs.empty() || objs.size() >= kObjsPerClass) return;
        // The remainder of how has already chosen the case, so the quotient picks the object: how
        // = 7 gives case 1 and 7 / 3 = 2, which with two objects is index 0.
        if (vekObj* copy = VEK_NEW vekObj(*objs[how / 3 % objs.size()])) objs.push_back(copy);
        return;
    default: {
        if (objs.empty() || other == nullptr || other->objs.empty()) return;
        // The limit matters only when the object changes slots; within one slot the list doesn't
        // grow.
        if (other != slot && other->objs.size() >= kObjsPerClass) return;
        vekObj* target = objs[how / 3 % objs.size()];
        *target = *other->objs.front();
        if (other == slot) return;
        // The lists must follow the swapped references. Left in the old slot, the object would
        // fail the GetClass check and upset both classes' counts.
        objs.erase(std::find(objs.begin(), objs.end(), target));
        other->objs.push_back(target);
        return;
    }
    }
}

void LifecycleHost::CreateStatic(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    EntitySlot& entity = entities_[in.Byte() % kEntitySlots];
    const uint8_t how = in.Byte();
    // The host makes each entity once; an entity whose instance lives is
    // not made again.
    if (slot == nullptr || entity.ref.instance != nullptr) return;
    // A released entity can be made again, so the pairs from its earlier life are cleared first.
    entity.keys = nyWorld::EntityKeys();
    // Adds 0 to 3 pairs. A selector below 0xC0 takes one of the two known keys, with even for
    // origin and odd for axis; a higher one takes a key from the input.
    for (int pairs = how % 4; pairs > 0; --pairs) {
        static const char* const kKeys[] = {"origin", "axis"};
        const uint8_t which = in.Byte();
        std::string key = which < 0xC0 ? kKeys[which % 2] : std::string(in.Chunk());
        entity.keys.Add(std::move(key), std::string(in.Chunk()));
    }
    entity.ref.brushModel = in.I32();
    void* keySource = how & 0x10 ? nullptr : &entity.keys;
    // The reference is null only when both 0x20 and 0x40 are set, which is a quarter of the values
    // of how.
    vekQEntityRef* ref = how & 0x20 && how & 0x40 ? nullptr : &entity.ref;
    const long result = slot->light->CreateCustomStatic(ref, keySource);
    if (ref == nullptr) {
        FUZZ_CHECK(result == VEK_E_FAIL);
        return;
    }
    // Checked before the result is looked at: the routine must be set even when creation fails, as
    // Event may call it on such an entity.
    FUZZ_CHECK(ref->eventRoutine == &Omni2EntityCallback);
    if (result == 0) {
        auto* instance = static_cast<Omni2Instance*>(ref->instance);
        FUZZ_CHECK(instance != nullptr && instance->owner == slot->light);
        FUZZ_CHECK(instance->entity == ref);
        // The instance's reference comes first, so the projector gets a live shader.
        const auto& projectors = nyWorld::Projectors();
        // With an inherited count the shader is the source's and may already be gone, so it is
        // tested only for a class that inherited nothing.
        if (slot->inherited == 0 && !projectors.empty())
            FUZZ_CHECK(nyShader::IsLive(projectors.back().shader));
    } else {
        // A failure must leave no instance behind, which also lets a later action try the same
        // entity again.
        FUZZ_CHECK(result == VEK_E_FAIL && ref->instance == nullptr);
    }
}

// Any code, on any entity: made, released, or never made.
void LifecycleHost::Event(FuzzInput& in) {
    EntitySlot& entity = entities_[in.Byte() % kEntitySlots];
    const uint8_t how = in.Byte();
    const int32_t codes[] = {VEK_EVENT_DRAW, VEK_EVENT_RELEASE, in.I32()};
    const int32_t code = codes[how % 3];
    // An entity that was never made has no routine yet, so the callback is called directly and
    // must cope with the missing instance.
    vekEntityEventRoutine routine =
        entity.ref.eventRoutine != nullptr ? entity.ref.eventRoutine : &Omni2EntityCallback;
    vekQEntityRef* ref = how & 0x80 ? nullptr : &entity.ref;
    const uint32_t first = in.U32();
    const uint32_t second = in.U32();
    const uint32_t third = in.U32();
    FUZZ_CHECK(routine(ref, first, code, second, third) == 0);
    // Holds whether or not there was an instance before, so a second release is tested as well.
    if (ref != nullptr && code == VEK_EVENT_RELEASE) FUZZ_CHECK(ref->instance == nullptr);
}

void LifecycleHost::Save(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    if (slot == nullptr) return;
    bool mustFail = false;
    const bool ownFile = in.Byte() % 2 == 0;
    std::string path = ownFile ? std::string() : PathFor(in, slot->light, &mustFail);
    const std::string target = ownFile ? std::string(slot->light->file) : path;
    // Built from the path that will really be written, so the check for a leftover temporary file
    // also covers a save to the object's own file.
    const std::string temp = target + VEK_SAVE_TEMP_SUFFIX;
    // Noted before the save: a file that was already there under the temporary name proves nothing
    // about this call.
    const bool tempExisted = Exists(temp);
    ScratchFolder::Get().MarkDirty();
    const int saved = slot->light->Save(ownFile ? nullptr : &path[0]);
    FUZZ_CHECK(saved == 0 || saved == 1);
    if (mustFail || (ownFile && target.empty())) FUZZ_CHECK(saved == 0);
    if (saved == 1) FUZZ_CHECK(Exists(target));
    if (!tempExisted) FUZZ_CHECK(!Exists(temp));
    // Adds to mustFail for one case: PathFor may return the object's own file, and that name may
    // happen to be the read-only one.
    if (path == ScratchFolder::Get().Path() + "/" + ScratchFolder::kReadOnly)
        FUZZ_CHECK(saved == 0);
}

void LifecycleHost::Backup(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    if (slot == nullptr) return;
    ScratchFolder::Get().MarkDirty();
    if (in.Byte() % 2 == 0) {
        const int result = slot->light->Backup();
        FUZZ_CHECK(result == 0 || result == 1);
        return;
    }
    bool mustFail = false;
    std::string path = PathFor(in, slot->light, &mustFail);
    // Unlike Save, a backup is held only to answering 0 or 1, whichever target PathFor chose.
    const int result = slot->light->backup_file(in.Byte() % 8 == 0 ? nullptr : &path[0]);
    FUZZ_CHECK(result == 0 || result == 1);
}

void LifecycleHost::Copy(FuzzInput& in) {
    ClassSlot* source = LiveSlot(in);
    ClassSlot* slot = FreeSlot();
    if (source == nullptr || slot == nullptr) return;
    vekOmni2Class* copy = VEK_NEW vekOmni2Class(*source->light);
    // Under an allocation fault no copy exists, and the free slot is left untouched.
    if (copy == nullptr) return;
    // The carried count becomes the slot's inherited. If the source has 3 references, the copy
    // starts at 3, and one AddRef makes 4 = 3 inherited + 1 held.
    FUZZ_CHECK(copy->refCount == source->light->refCount);
    FUZZ_CHECK(copy->shaderHandle == source->light->shaderHandle);
    *slot = ClassSlot{copy, copy->refCount, 0, {}};
}

void LifecycleHost::Assign(FuzzInput& in) {
    ClassSlot* target = LiveSlot(in);
    ClassSlot* source = LiveSlot(in);
    if (target == nullptr || source == nullptr) return;
    // Assigning an object to itself is allowed while references are held, since its count must
    // come out unchanged.
    if (target == source) {
        *target->light = *target->light;
        return;
    }
    // Its own references would be overwritten and never given back.
    if (!HoldsNothing(*target)) return;
    *target->light = *source->light;
    // Replaces the former inherited count. As held, objs and entities are all at zero here, this
    // one number accounts for the whole refCount.
    target->inherited = target->light->refCount;
    FUZZ_CHECK(target->light->refCount == source->light->refCount);
}

void LifecycleHost::Delete(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    // Objects and entities are destroyed before their class.
    if (slot == nullptr || !HoldsNothing(*slot)) return;
    // refCount may still be above 0 here, but then it equals inherited, and those references are
    // the source's.
    delete slot->light;
    *slot = ClassSlot{};
}

void LifecycleHost::Fault(FuzzInput& in) {
    const uint8_t kind = in.Byte();
    switch (kind % 6) {
    case 0: vekPlatformFaults::FailBlockAllocation(1 + in.Byte() % 8); break;
    case 1: vekPlatformFaults::FailHeapAllocation(1 + in.Byte() % 16); break;
    case 2: {
        const uint32_t sizes[] = {sizeof(vekOmni2Class), sizeof(Omni2Instance), sizeof(vekObj),
                                  10 * sizeof(vekParam*), 20 * sizeof(vekParam*)};
        // Values 0 to 4 pick a listed size, so the allocations this host causes are hit often;
        // others take a size from the input.
        const uint8_t which = in.Byte();
        vekPlatformFaults::FailBlockAllocationsOfSize(which < 5 ? sizes[which] : in.U32());
        break;
    }
    case 3: vekPlatformFaults::Reset(); break;
    // The top bit decides between refusing and allowing: kind 4 allows projectors again, while
    // kind 130 (130 % 6 = 4, with 0x80 set) refuses them.
    case 4: nyWorld::RefuseProjectors(kind & 0x80); break;
    default: {
        // Braces evaluate their items from left to right, so the six numbers fill the fields in
        // input order. They aren't limited to real dates or times.
        const vekPlatform::LocalTime time{in.I32(), in.I32(), in.I32(),
                                          in.I32(), in.I32(), in.I32()};
        vekPlatformFaults::FixClock(time);
        break;
    }
    }
}

// The remaining slots, each of which must answer without harm.
void LifecycleHost::Query(FuzzInput& in) {
    ClassSlot* slot = LiveSlot(in);
    if (slot == nullptr) return;
    vekOmni2Class* light = slot->light;
    switch (in.Byte() % 10) {
    case 0: light->PrintParams(); break;
    case 1: light->SortParams(); break;
    case 2: {
        TextArg type = TextArg::Read(in);
        char* text = type.Get();
        // Text without a NUL in the examined length is skipped, since Identify and the comparison
        // below need a C string.
        if (text != nullptr && std::memchr(text, '\0', TextArg::kUnterminatedFrom) == nullptr)
            break;
        const int answer = light->Identify(text);
        FUZZ_CHECK(answer == (text != nullptr && vekCompareNames(text, "custom") == 0 ? 1 : 0));
        break;
    }
    case 3: {
        const uint32_t id = in.U32();
        const uint32_t before = light->GetClassID();
        light->SetClassID(id);
        // An ID of 0 is ignored and the former one must remain.
        FUZZ_CHECK(light->GetClassID() == (id != 0 ? id : before));
        break;
    }
    case 4: {
        ClassSlot& other = classes_[in.Byte() % kClassSlots];
        // The other slot may be empty or the same one, so null and a link to itself are both
        // tried.
        light->SetNext(other.light);
        FUZZ_CHECK(light->GetNext() == other.light);
        break;
    }
    case 5: {
        float values[8] = {};
        FUZZ_CHECK(light->CreateCustomDynamic(values) == VEK_E_FAIL);
        light->CreateCustomDynamicEvent(values);
        break;
    }
    case 6:
        light->PrintInfo();
        light->PrintComments(nullptr);
        light->LoadData(nullptr);
        light->SaveData(nullptr);
        light->GetDataSize();
        break;
    case 7:
        if (vekParam* param = PickParam(in, light)) light->ParamChanged(param);
        break;
    case 8:
        FUZZ_CHECK(std::memchr(light->GetName(), '\0', 64) != nullptr);
        FUZZ_CHECK(std::memchr(light->GetModule(), '\0', 64) != nullptr);
        break;
    default: FUZZ_CHECK(light->GetRefCount() == light->refCount); break;
    }
}

// Counted afresh from the owner pointers on each call, so creating or releasing an entity needs no
// bookkeeping in the slot.
int32_t LifecycleHost::LiveEntitiesOf(const vekOmni2Class* light) const {
    int32_t count = 0;
    for (const EntitySlot& entity : entities_) {
        const auto* instance = static_cast<const Omni2Instance*>(entity.ref.instance);
        if (instance != nullptr && instance->owner == light) ++count;
    }
    return count;
}

// Leaves out inherited on purpose: a copy may be deleted or assigned over while its count still
// shows its source's references.
bool LifecycleHost::HoldsNothing(const ClassSlot& slot) const {
    return slot.held == 0 && slot.objs.empty() && LiveEntitiesOf(slot.light) == 0;
}

void LifecycleHost::CheckInvariants() const {
    for (const ClassSlot& slot : classes_) {
        if (slot.light == nullptr) continue;
        const vekOmni2Class* light = slot.light;
        const int32_t objs = static_cast<int32_t>(slot.objs.size());
        // The central balance: a class with 2 inherited references, 1 held, 1 object and 1 entity
        // must show a refCount of 5.
        FUZZ_CHECK(light->refCount == slot.inherited + slot.held + objs + LiveEntitiesOf(light));
        for (vekObj* obj : slot.objs) FUZZ_CHECK(obj->GetClass() == light);
        // The shader is there for as long as the object's own count is above 0.
        if (slot.inherited == 0 && light->refCount > 0)
            FUZZ_CHECK(nyShader::IsLive(light->shaderHandle));
        CheckBindings(light);
    }
}

// Every record belongs to this table alone and points into this object or
// at the host's own values, never into another object (a copy's source
// may be gone).
void LifecycleHost::CheckBindings(const vekOmni2Class* light) const {
    FUZZ_CHECK(light->paramCount >= 0);
    // A null table is accepted only with a count of 0, which makes the loop below and the search
    // in other tables empty.
    FUZZ_CHECK(light->paramCount == 0 || light->params != nullptr);
    for (int32_t i = 0; i < light->paramCount; ++i) {
        const vekParam* param = light->params[i];
        // AddParam may pass null instead of a record, so a null entry is no error.
        if (param == nullptr) continue;
        FUZZ_CHECK(std::memchr(param->name, '\0', sizeof param->name) != nullptr);
        FUZZ_CHECK(param->value == nullptr || Inside(param->value, light, sizeof *light) ||
                   Inside(param->value, &hostValues, sizeof hostValues));
        for (const ClassSlot& other : classes_) {
            if (other.light == nullptr || other.light == light) continue;
            vekParam** const end = other.light->params + other.light->paramCount;
            FUZZ_CHECK(std::find(other.light->params, end, param) == end);
        }
    }
}

void LifecycleHost::Finish() {
    // Faults are cleared before the teardown, so that none is still armed while it runs.
    vekPlatformFaults::Reset();
    nyWorld::RefuseProjectors(false);
    for (EntitySlot& entity : entities_) {
        if (entity.ref.instance == nullptr) continue;
        // Entities go first, while the classes that own their instances still exist. The routine
        // is set whenever an instance is, because CreateStatic checks that.
        entity.ref.eventRoutine(&entity.ref, 0, VEK_EVENT_RELEASE, 0, 0);
        FUZZ_CHECK(entity.ref.instance == nullptr);
    }
    for (ClassSlot& slot : classes_) {
        if (slot.light == nullptr) continue;
        // Objects hold references to the class, so they are deleted before it; the stale pointers
        // vanish when the slot is reset below.
        for (vekObj* obj : slot.objs) delete obj;
        for (; slot.held > 0; --slot.held) slot.light->Release();
        // After objects, entities and held references are gone, what remains must be exactly what
        // came in by copy or assignment, and 0 for a class made afresh.
        FUZZ_CHECK(slot.light->refCount == slot.inherited);
        delete slot.light;
        slot = ClassSlot{};
    }
    // Judged last, when each slot is empty, so whatever is still live was left behind by the code
    // under test.
    const vekDriver::EngineVerdict verdict = vekDriver::JudgeEngine();
    FUZZ_CHECK_DETAIL(verdict.Clean(), verdict.Text() + '\n' + verdict.leaks.report);
}
