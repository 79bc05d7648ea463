// The class object every plug-in inherits from the SDK, entry by entry: its
// type answer, its class number, its entity entries, its leak tracker's
// calls, a second Create and its reference count.
#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "driver/BaseMembers.h"
#include "session/EngineVerdict.h"
#include "driver/PluginBinary.h"
#include "driver/PluginWorld.h"
#include "ny/nyJournal.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"
#include "vekhost/validate/checks/CheckGroups.h"
#include "vekhost/validate/checks/support/CheckHelpers.h"
#include "vekhost/validate/checks/support/CheckSession.h"

namespace vekHost {

using vekDriver::ClassObject;
using vekDriver::PluginBinary;

namespace {

constexpr uint32_t kNotProvided = 0x80004005u;

bool IsTrackerCall(const nyJournal::Entry& entry) {
    return entry.function.compare(0, 11, "vekMemLeak_") == 0;
}

bool IsCall(const nyJournal::Entry& entry, const char* function, const void* address) {
    return entry.function == function && !entry.args.empty() &&
           entry.args[0] == nyJournal::ArgPointer(address);
}

// The part of an instance block where an address surely points into it:
// the block's size is the plug-in's, the smallest useful record this big.
constexpr uintptr_t kInstanceWindow = 32;

// An argument of entry is an address in the first kInstanceWindow bytes of
// block.
bool HandsInto(const nyJournal::Entry& entry, const void* block) {
    const auto base = reinterpret_cast<uintptr_t>(block);
    for (const std::string& arg : entry.args) {
        if (arg.size() < 3 || arg.compare(0, 2, "0x") != 0) continue;
        uintptr_t address = 0;
        const auto parsed = std::from_chars(arg.data() + 2, arg.data() + arg.size(), address, 16);
        if (parsed.ec == std::errc() && parsed.ptr == arg.data() + arg.size() && address >= base &&
            address - base < kInstanceWindow)
            return true;
    }
    return false;
}

// An entity record as the engine hands it over: the host's words set to
// what the plug-in must not rely on, no routine, no instance.
vekQEntityRef FreshRecord(uint32_t flags) {
    vekQEntityRef record{};
    record.flags = flags;
    record.brushModel = vekDriver::kNoBrushModel;
    return record;
}

void Release(vekQEntityRef* record) {
    if (record->eventRoutine != nullptr)
        record->eventRoutine(record, 0, vekDriver::kEventRelease, 0, 0);
}

// A table entry as create-twice compares it after each Create.
struct TableEntry {
    std::string name;
    int32_t type;
    void* value;
};

std::vector<TableEntry> Snapshot(ClassObject module) {
    std::vector<TableEntry> table;
    for (int32_t i = 0; i < module.ParamCountField(); ++i) {
        vekParam* param = module.GetParam(static_cast<int>(i));
        if (param != nullptr) table.push_back(TableEntry{NameOf(param), param->type, param->value});
    }
    return table;
}

}  // namespace

bool CheckIdentify(const CheckContext& context, std::string* message) {
    PluginBinary library;
    ClassObject module;
    if (!OpenBareClass(context, &library, &module, message)) return false;
    struct Question {
        const char* type;
        int answer;
    };
    const Question questions[] = {
        {"custom", 1}, {"CUSTOM", 1},  {"Custom", 1},  {"cUsToM", 1}, {"customs", 0},
        {"cust", 0},   {"custom ", 0}, {" custom", 0}, {"", 0},       {"vekhost-no-such-type", 0}};
    bool ok = true;
    for (const Question& question : questions) {
        std::string type = question.type;
        const int answer = module.Identify(&type[0]);
        if (answer != question.answer) {
            ok = Fail(message, "Identify(" + Quoted(question.type) + ") answered " +
                                   IntText(answer) + " where it must answer " +
                                   IntText(question.answer) +
                                   ": 1 for \"custom\" in any letter case, 0 for every other text");
            break;
        }
    }
    module.Delete();
    return ok;
}

bool CheckSetupClassId(const CheckContext& context, std::string* message) {
    PluginBinary library;
    ClassObject module;
    if (!OpenBareClass(context, &library, &module, message)) return false;
    ClassObject next = library.CreateClass();
    if (next.IsNull()) {
        module.Delete();
        return Fail(message, "the second CreateObjClass returned null");
    }
    char name[] = "vekcheck", file[] = "", text[] = "validate";
    std::string problem;
    const auto expect = [&](uint32_t wanted, const std::string& after) {
        if (!problem.empty()) return;
        const uint32_t field = module.ClassIDField(), answer = module.GetClassID();
        if (field != wanted || answer != wanted)
            problem = after + " the class number is " + UnsignedText(field) + " (GetClassID " +
                      UnsignedText(answer) + ") where it must be " + UnsignedText(wanted);
    };
    expect(1, "on a new class object");
    module.Setup(name, file, text, nullptr);
    expect(1, "after Setup with no next module");
    next.SetClassID(5);
    module.Setup(name, file, text, next.Address());
    expect(6, "after Setup with a next module numbered 5");
    if (problem.empty() && module.GetNext() != next.Address())
        problem = "after Setup with a next module GetNext does not return it";
    module.Setup(name, file, text, nullptr);
    expect(6, "after a second Setup with no next module");
    next.SetClassID(9);
    module.SetNext(next.Address());
    expect(6, "after SetNext to a module numbered 9");
    module.SetClassID(0);
    expect(6, "after SetClassID(0)");
    next.Delete();
    module.Delete();
    if (!problem.empty()) return Fail(message, problem);
    return true;
}

bool CheckCustomDynamic(const CheckContext& context, std::string* message) {
    PluginBinary library;
    ClassObject module;
    if (!OpenBareClass(context, &library, &module, message)) return false;
    float values[16] = {1.0f, 2.0f, 3.0f};
    const std::size_t mark = nyJournal::Entries().size();
    const uint32_t withNull = static_cast<uint32_t>(module.CreateCustomDynamic(nullptr));
    const uint32_t withValues = static_cast<uint32_t>(module.CreateCustomDynamic(values));
    const std::size_t calls = nyJournal::Entries().size() - mark;
    module.Delete();
    if (withNull != kNotProvided || withValues != kNotProvided)
        return Fail(message, "CreateCustomDynamic answered " + Hex32Text(withNull) +
                                 " for null and " + Hex32Text(withValues) +
                                 " for values where it must answer 0x80004005 (not provided)");
    if (calls != 0)
        return Fail(message,
                    "CreateCustomDynamic called the engine " + UnsignedText(calls) + " times");
    return true;
}

bool CheckCustomStatic(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    const uint32_t before[2] = {0xA5A5A5A5u, 0x5A5A5A5Au};
    vekQEntityRef records[2] = {FreshRecord(before[0]), FreshRecord(before[1])};
    nyWorld::EntityKeys keys[2];
    long results[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        keys[i].Add("classname", kCheckClassName);
        keys[i].Add("origin", "0 0 0");
        results[i] = module.CreateCustomStatic(&records[i], &keys[i]);
    }
    std::string problem;
    if (results[0] != 0 || results[1] != 0)
        problem = "CreateCustomStatic returned " +
                  Hex32Text(static_cast<uint32_t>(results[0] != 0 ? results[0] : results[1])) +
                  "; a custom class takes each static entity and returns 0" +
                  (vekDriver::HoldsBaseCreateCustomStatic(session.Library(), module)
                       ? "; " + vekDriver::BaseCreateCustomStaticNote(module)
                       : std::string());
    else if (records[0].eventRoutine == nullptr || records[1].eventRoutine == nullptr)
        problem = "CreateCustomStatic left the entity's event routine (offset 0x20) null: the "
                  "engine could neither "
                  "draw the entity nor release it";
    else if (records[0].flags == before[0] && records[1].flags == before[1])
        problem = "CreateCustomStatic did not write the entity's flags word (offset 0x04)";
    else if (records[0].flags != records[1].flags)
        problem = "the flags word CreateCustomStatic wrote depends on what it held: " +
                  Hex32Text(before[0]) + " became " + Hex32Text(records[0].flags) + " and " +
                  Hex32Text(before[1]) + " became " + Hex32Text(records[1].flags) +
                  "; it must be replaced, not combined";
    for (vekQEntityRef& record : records) Release(&record);
    if (!problem.empty()) return Fail(message, problem);
    return true;
}

bool CheckTrackerOrder(const CheckContext& context, std::string* message) {
    PluginBinary library;
    if (!library.Open(context.pluginPath, context.abi, message)) return false;
    const std::size_t start = nyJournal::Entries().size();
    ClassObject module = library.CreateClass();
    if (module.IsNull()) return Fail(message, "CreateObjClass returned null");
    std::string problem;
    {
        const std::vector<nyJournal::Entry>& entries = nyJournal::Entries();
        std::size_t first = start;
        while (first < entries.size() && !IsTrackerCall(entries[first])) ++first;
        if (first == entries.size())
            problem = "the factory did not report the class object's block to the leak tracker";
        else if (!IsCall(entries[first], "vekMemLeak_Alloc", module.Address()))
            problem = "the factory's first call of the leak tracker is " +
                      nyJournal::Describe(entries[first]) +
                      ", not the report of the class object's own block " +
                      AddressText(module.Address()) + ": a block is reported before it is used";
    }
    char name[] = "vekcheck", file[] = "", text[] = "validate";
    module.Setup(name, file, text, nullptr);
    module.Create();

    constexpr int kEntities = 4;
    std::vector<vekQEntityRef> records(kEntities, FreshRecord(0));
    std::vector<nyWorld::EntityKeys> keys(kEntities);
    for (int i = 0; i < kEntities; ++i) {
        keys[i].Add("classname", kCheckClassName);
        keys[i].Add("origin", IntText(i * 64) + " 0 0");
        keys[i].Add("axis", i % 2 == 0 ? "x" : "z");
        const std::size_t mark = nyJournal::Entries().size();
        module.CreateCustomStatic(&records[i], &keys[i]);
        const void* instance = records[i].instance;
        if (!problem.empty() || instance == nullptr) continue;
        const std::vector<nyJournal::Entry>& entries = nyJournal::Entries();
        for (std::size_t k = mark; k < entries.size() && problem.empty(); ++k) {
            if (IsCall(entries[k], "vekMemLeak_Alloc", instance)) break;
            if (!IsTrackerCall(entries[k]) && HandsInto(entries[k], instance))
                problem = "entity " + IntText(i + 1) + ": " + nyJournal::Describe(entries[k]) +
                          " was given an address in the instance block " +
                          nyJournal::ArgPointer(instance) +
                          " before the block was reported to the leak tracker";
        }
    }
    for (int frame = 0; frame < 2; ++frame)
        for (vekQEntityRef& record : records)
            if (record.eventRoutine != nullptr)
                record.eventRoutine(&record, 0, vekDriver::kEventDraw, 0, 0);
    for (vekQEntityRef& record : records) Release(&record);

    void* const table = const_cast<vekParam**>(module.ParamsField());
    void* const object = module.Address();
    const std::size_t deletion = nyJournal::Entries().size();
    module.Delete();
    const std::vector<nyJournal::Entry>& entries = nyJournal::Entries();
    if (problem.empty()) {
        std::size_t tableFreed = std::string::npos, objectFreed = std::string::npos,
                    lastTracker = std::string::npos;
        for (std::size_t i = deletion; i < entries.size(); ++i) {
            if (!IsTrackerCall(entries[i])) continue;
            lastTracker = i;
            if (table != nullptr && IsCall(entries[i], "vekMemLeak_Free", table)) tableFreed = i;
            if (IsCall(entries[i], "vekMemLeak_Free", object)) objectFreed = i;
        }
        if (objectFreed == std::string::npos)
            problem = "deleting the class object did not release its block " + AddressText(object) +
                      " to the leak tracker";
        else if (table != nullptr && tableFreed == std::string::npos)
            problem = "deleting the class object did not release its parameter table " +
                      AddressText(table);
        else if (objectFreed != lastTracker || (table != nullptr && tableFreed > objectFreed))
            problem = "deleting the class object released its own block before the rest it held: "
                      "the destructors "
                      "run first, then the block goes back";
    }
    // Every release of a block the tracker holds, every report of one it does not.
    std::set<std::string> live;
    for (std::size_t i = start; i < entries.size() && problem.empty(); ++i) {
        const nyJournal::Entry& entry = entries[i];
        if (entry.args.empty()) continue;
        if (entry.function == "vekMemLeak_Alloc" && !live.insert(entry.args[0]).second)
            problem = nyJournal::Describe(entry) +
                      " reports a block the leak tracker already holds: it was given back "
                      "to the platform before its release was reported";
        if (entry.function == "vekMemLeak_Free" && live.erase(entry.args[0]) == 0)
            problem =
                nyJournal::Describe(entry) + " releases a block the leak tracker does not hold";
    }
    if (!problem.empty()) return Fail(message, problem);
    return true;
}

// ---- Create and the reference count ------------------------------------------

bool CheckCreateTwice(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context, message)) return false;
    ClassObject module = session.Module();
    const long first = module.Create();
    const std::vector<TableEntry> once = Snapshot(module);
    const long second = module.Create();
    const std::vector<TableEntry> twice = Snapshot(module);
    if (first != 0 || second != 0)
        return Fail(message, "Create returned " + Hex32Text(static_cast<uint32_t>(first)) +
                                 ", then " + Hex32Text(static_cast<uint32_t>(second)));
    if (once.size() != twice.size())
        return Fail(message, "the table had " + UnsignedText(once.size()) +
                                 " parameters after one Create and " + UnsignedText(twice.size()) +
                                 " after two");
    for (std::size_t i = 0; i < once.size(); ++i) {
        if (once[i].name != twice[i].name || once[i].type != twice[i].type ||
            once[i].value != twice[i].value)
            return Fail(message, "position " + UnsignedText(i) + " held " + Quoted(once[i].name) +
                                     " after one Create and " + Quoted(twice[i].name) +
                                     " after two, or another type or value address");
    }
    return true;
}

bool CheckAddRefRelease(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    const int start = module.GetRefCount();
    for (int depth : {1, 2, 7}) {
        for (int i = 0; i < depth; ++i) module.AddRef();
        for (int i = 0; i < depth; ++i) module.Release();
        const std::string pairs = IntText(depth) + " AddRef and " + IntText(depth) + " Release";
        if (module.GetRefCount() != start)
            return Fail(message, "after " + pairs + " the count is " +
                                     IntText(module.GetRefCount()) + ", not " + IntText(start));
        if (nyShader::LiveCount() != 0)
            return Fail(message, "after " + pairs + ", " + UnsignedText(nyShader::LiveCount()) +
                                     (nyShader::LiveCount() == 1 ? " shader is" : " shaders are") +
                                     " still live");
        if (nyShader::BadDestroys() != 0)
            return Fail(message, "after " + pairs + ", " + UnsignedText(nyShader::BadDestroys()) +
                                     " destroys of shaders that were not live");
    }
    return true;
}

}  // namespace vekHost
