// A class object's table judged against the engine's calls, from the
// addresses its slots hold and the names exported at each address: as a
// linker lays them out plainly, with identical bodies folded, with slots
// swapped, and with the author's class left unexported.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "binary/SlotTables.h"
#include "driver/TableExports.h"

namespace {

using vekDriver::TableVerdict;

// g++'s decoration, which reads back as Microsoft's does: the judgement
// sees only class, function and arguments.
std::string Mangled(const std::string& className, const std::string& function,
                    const char* argument) {
    // A null argument becomes v, an empty parameter list, and whatever is neither null nor char*
    // is written as int.
    const std::string arguments = argument == nullptr                   ? "v"
                                  : std::strcmp(argument, "char*") == 0 ? "Pc"
                                                                        : "i";
    // Each name is preceded by its length: vekSpotClass and AddRef without an argument give
    // _ZN12vekSpotClass6AddRefEv.
    return "_ZN" + std::to_string(className.size()) + className + std::to_string(function.size()) +
           function + "E" + arguments;
}

// The spot class of the template: its own AddRef, Release, Create and
// CreateCustomStatic over the SDK's chain, each slot at an address of its
// own, each member exported under its name, the table exported.
struct Layout {
    // Each entry holds the address found in the slot and the target of the import thunk there, 0
    // when the slot points at no thunk.
    std::vector<vekDriver::TableEntry> entries;
    // A list of pairs and not a map, because one address may carry several names and their order
    // matters to the cases.
    std::vector<std::pair<uintptr_t, std::string>> exports;
    vekDriver::ClassTable table;

    // Slot 5 lies at 0x10000 + 0x140 = 0x10140. No two slots share an address, so a body has a
    // second name only where a case folds one in.
    static uintptr_t AddressOf(int32_t slot) {
        return 0x10000 + 0x40 * static_cast<uintptr_t>(slot);
    }

    Layout() {
        table.tableNames = {"_ZTV12vekSpotClass"};
        for (int32_t slot = 0; slot < 32; ++slot) {
            // This comes before slot 0 is skipped, so that entries[i] remains slot i; the cases
            // that swap or replace entries index by slot.
            entries.push_back({AddressOf(slot), 0});
            const vekDriver::SlotFunction& engine = vekDriver::kEngineClassSlots[slot];
            if (slot == 0) continue;  // the compiler's deleting destructor: never exported
            // These four are tested before the ranges below, which would otherwise give them to
            // the SDK class that covers their slot: 5, 6 and 11 to vekModuleClass, 29 to
            // vekCustomClass.
            const bool own = slot == 5 || slot == 6 || slot == 11 || slot == 29;
            const char* owner = own         ? "vekSpotClass"
                                : slot < 20 ? "vekModuleClass"
                                : slot < 29 ? "vekObjClass"
                                            : "vekCustomClass";
            exports.emplace_back(AddressOf(slot), Mangled(owner, engine.function, engine.argument));
        }
    }
    // Another name for the body at slot's address, listed before its own.
    void Fold(int32_t slot, const std::string& name) {
        // Inserting at the front means the latest fold is listed first. Folding SaveData and then
        // LoadData at slot 16 gives the order LoadData, SaveData, the slot's own name.
        exports.insert(exports.begin(), {AddressOf(slot), name});
    }
    // This removes all names at the address, folded ones included, so a case that wants only
    // foreign names there must call it before Fold.
    void Unexport(int32_t slot) {
        // erase returns the element after the removed one, so the iterator steps forward only when
        // nothing was erased.
        for (auto at = exports.begin(); at != exports.end();)
            at = at->first == AddressOf(slot) ? exports.erase(at) : at + 1;
    }
};

TEST(TableExports, TablesAreJudgedByTheNamesAtEachSlotsAddress) {
    struct Case {
        const char* what;
        std::function<void(Layout*)> build;
        TableVerdict verdict;
        std::string message;  // the whole message, or a part of it after "..."
    };
    // The text starts with a blank because the rows put the class's name, or a phrase standing in
    // for it, before it.
    const std::string notExported = " is not exported: declare it VEK_SDK_API and name it in "
                                    "EXPORT_CLASSES; slots 5, 6, 11 and 29 of its "
                                    "table hold functions that no export names, so they cannot be "
                                    "matched with the functions the engine "
                                    "calls there";
    // Slot 0 has no exported name in any row, and still the plain layout counts as all 32 slots
    // matched. A missing table name alone leaves the verdict at kEngines; together with unnamed
    // slots it gives kNotExported, even when two slots are swapped besides. An unnamed slot under
    // an exported table gives kNotEngines.
    const Case cases[] = {
        {"as laid out plainly", [](Layout*) {}, TableVerdict::kEngines,
         "all 32 slots of vekSpotClass's table (_ZTV12vekSpotClass) hold the functions the engine "
         "calls there"},
        {"identical bodies folded, other names listed first",
         [](Layout* layout) {
             // The slots' own names stay exported, so the engine's function is still found at both
             // addresses, though no longer as the first name.
             layout->Fold(24, "_ZN6vekObj8LoadDataEPPh");
             layout->Fold(16, "_ZN6vekObj8SaveDataEPPh");
             layout->Fold(16, "_ZN6vekObj8LoadDataEPPh");
         },
         TableVerdict::kEngines,
         "...; identical code folded at slots 16 and 24, whose bodies carry the engine's "
         "function's name among "
         "others (slot 16: vekModuleClass::PrintComments() with vekObj::LoadData(...) and 1 more)"},
        {"a folded body whose first name is another class's member of the engine's function's name",
         [](Layout* layout) {
             // The slot's own name goes first, then two others take its place. vekObj's is folded
             // last and so listed first, yet the message must lead with vekObjClass's.
             layout->Unexport(24);
             layout->Fold(24, "_ZN11vekObjClass8LoadDataEPh");
             layout->Fold(24, "_ZN6vekObj8LoadDataEPPh");
         },
         TableVerdict::kEngines,
         "...(slot 24: vekObjClass::LoadData(...) with vekObj::LoadData(...))"},
        {"two bodies in swapped slots",
         [](Layout* layout) { std::swap(layout->entries[5], layout->entries[6]); },
         TableVerdict::kNotEngines,
         "vekSpotClass's table (_ZTV12vekSpotClass) is not the engine's: slot 5 holds "
         "vekSpotClass::Release() "
         "where the engine calls AddRef(); slot 6 holds vekSpotClass::AddRef() where the engine "
         "calls Release()"},
        {"a folded body none of whose names the engine calls there",
         [](Layout* layout) {
             // With its own name removed, slot 16 is left with vekObj's two names, neither of
             // which is PrintComments.
             layout->Unexport(16);
             layout->Fold(16, "_ZN6vekObj8SaveDataEPPh");
             layout->Fold(16, "_ZN6vekObj8LoadDataEPPh");
         },
         TableVerdict::kNotEngines,
         "...: slot 16 holds vekObj::LoadData(...) (one body with vekObj::SaveData(...)) where the "
         "engine calls "
         "PrintComments()"},
        {"the class not exported, named by its type information",
         [](Layout* layout) {
             // Without a table name the class can still be named, here from typeName, and the
             // message opens with it.
             layout->table.tableNames.clear();
             layout->table.typeName = "vekSpotClass";
             for (int32_t slot : {5, 6, 11, 29}) layout->Unexport(slot);
         },
         TableVerdict::kNotExported, "vekSpotClass" + notExported},
        {"the class not exported, a slot swapped besides",
         [](Layout* layout) {
             // typeName stays empty here, so the message has to fall back on "the class
             // CreateObjClass makes".
             layout->table.tableNames.clear();
             for (int32_t slot : {5, 6, 11, 29}) layout->Unexport(slot);
             // Only the addresses change places; the exports stay. Slot 8 now holds 0x10240, the
             // address exported as GetParam(int).
             std::swap(layout->entries[8], layout->entries[9]);
         },
         TableVerdict::kNotExported,
         "the class CreateObjClass makes" + notExported +
             "; and slot 8 holds vekModuleClass::GetParam(int) where the engine calls "
             "GetParam(char*); slot 9 "
             "holds vekModuleClass::GetParam(char*) where the engine calls GetParam(int)"},
        {"the table exported, one member not", [](Layout* layout) { layout->Unexport(7); },
         TableVerdict::kNotEngines,
         "...: slot 7 holds no exported member where the engine calls GetRefCount()"},
        {"the table folded with the SDK's: named for the plug-in's class",
         [](Layout* layout) {
             // The SDK's name is put first on purpose: taking the first table name would report
             // vekCustomClass.
             layout->table.tableNames = {"_ZTV14vekCustomClass", "_ZTV12vekSpotClass"};
         },
         TableVerdict::kEngines,
         "all 32 slots of vekSpotClass's table (_ZTV12vekSpotClass) hold ..."},
        {"an entry through an import thunk, matched by the thunk's target",
         [](Layout* layout) {
             // The slots' own addresses end at 0x107C0, so nothing is exported at 0x90000 and the
             // match can come only from the target in the second field.
             layout->entries[31] = {0x90000, Layout::AddressOf(31)};
             layout->entries[7] = {0x90010, Layout::AddressOf(7)};
         },
         TableVerdict::kEngines, "all 32 slots of ..."},
        {"the class's own table, without type information: the slots name no class",
         [](Layout* layout) { layout->table.tableNames.clear(); }, TableVerdict::kEngines,
         "all 32 slots of the table of the class CreateObjClass makes (not exported) hold ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        c.build(&layout);
        // The slots are matched after build has run, since they are worked out from the entries
        // and exports it may have changed.
        layout.table.slots = vekDriver::MatchSlots(layout.entries, layout.exports);
        std::string message;
        EXPECT_EQ(vekDriver::JudgeClassTable(layout.table, &message), c.verdict) << message;
        // Only the first "..." is the marker; later ones, as in LoadData(...), are text of the
        // message. A row that quotes such a text therefore needs a marker ahead of it.
        const std::size_t ellipsis = c.message.find("...");
        if (ellipsis == std::string::npos) {
            EXPECT_EQ(message, c.message);
        } else {
            // The part before the marker must open the message. When the marker comes first that
            // part is empty, and the tail alone decides.
            EXPECT_EQ(message.compare(0, ellipsis, c.message, 0, ellipsis), 0) << message;
            const std::string tail = c.message.substr(ellipsis + 3);
            EXPECT_NE(message.find(tail), std::string::npos) << message;
        }
    }
}

// Microsoft's type information as a 32-bit image holds it: the table, the
// locator the word before it points at, the descriptor with the name.
TEST(TableExports, TheTypeNameIsReadOnlyInsideTheImage) {
    // The image below stores addresses in 32-bit words, which would cut a 64-bit pointer short.
    if (sizeof(void*) != 4) GTEST_SKIP() << "Microsoft's x86 locators hold 32-bit addresses";
    struct Case {
        const char* decorated;
        uint32_t signature;
        bool locatorInImage;
        const char* name;
    };
    // An empty name means the lookup refused what it found. Scopes are decorated from the inside
    // out, so Spot@demo reads back as demo::Spot.
    const Case cases[] = {
        {".?AVvekSpotClass@@", 0, true, "vekSpotClass"},
        {".?AUSpot@demo@@", 0, true, "demo::Spot"},
        {".?AVvekSpotClass@@", 1, true, ""},  // a 64-bit image's locator
        {".?AVvekSpotClass@@", 0, false, ""},
        {"not a type name", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decorated);
        // Words: [0] the locator's address, [1..] the table; [8..12] the
        // locator; [16..] the descriptor: table, spare, name.
        uint32_t image[32] = {};
        const uintptr_t begin = reinterpret_cast<uintptr_t>(image);
        const auto at = [begin](int word) {
            return static_cast<uint32_t>(begin + 4u * static_cast<uint32_t>(word));
        };
        // The image is 32 words, 128 bytes, long. at(64) lies 256 bytes in, outside it, and must
        // be turned down without being read.
        image[0] = c.locatorInImage ? at(8) : at(64);
        image[8] = c.signature;
        // The locator begins at word 8, and its fourth word, 8 + 3, holds the descriptor's
        // address.
        image[11] = at(16);
        // The name follows the descriptor's two leading words, at 16 + 2. From there 14 words
        // remain, so a row's name may take 56 bytes with its terminator.
        std::memcpy(&image[18], c.decorated, std::strlen(c.decorated) + 1);
        // The table's address is word 1, not word 0, because the locator's address is looked up in
        // the word before the table.
        EXPECT_EQ(vekDriver::MicrosoftTypeName(at(1), begin, begin + sizeof image), c.name);
    }
}

}  // namespace
