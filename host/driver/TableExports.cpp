// Export names read back as member functions, and the table's slots
// matched against their addresses.
#include "driver/TableExports.h"

#include <cctype>
#include <cstring>
#include <map>

#include "driver/SlotCall.h"
#include "vekAbi.h"

namespace vekDriver {

namespace {

// The length test comes first because the subtraction in compare would wrap for a text shorter
// than the tail.
bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t size = std::strlen(tail);
    return text.size() >= size && text.compare(text.size() - size, size, tail) == 0;
}

// Microsoft: ?Function@Class@@<access><convention><result><arguments>Z,
// ??1Class@@... for the destructor, ??_G / ??_E for the deleting ones.
bool ParseMicrosoft(const std::string& name, MemberName* member) {
    // Starts past the leading '?'. Traced on "?LoadData@vekObj@@UAEJPAD@Z": the '@' at 9 ends the
    // function's name, the class runs from 10 to the "@@" at 16, and the tail "UAEJPAD@Z" gives
    // the argument "char*".
    std::size_t at = 1;
    if (name.compare(0, 3, "??1") == 0) {
        member->function = "~";
        at = 3;
    } else if (name.compare(0, 4, "??_G") == 0 || name.compare(0, 4, "??_E") == 0) {
        member->function = "~";
        member->detail = name[3] == 'G' ? "scalar deleting" : "vector deleting";
        at = 4;
    } else if (name.compare(0, 2, "??") == 0) {
        return false;  // constructors, operators, tables
    } else {
        const std::size_t end = name.find('@', at);
        if (end == std::string::npos) return false;
        member->function = name.substr(at, end - at);
        at = end + 1;
    }
    // The search starts past the '@' that ended the function's name, so a free function such as
    // "?F@@YAXXZ" finds no second "@@" and is refused. A nested class keeps its decorated form,
    // innermost name first, with '@' between the parts.
    const std::size_t scope = name.find("@@", at);
    if (scope == std::string::npos || scope == at) return false;
    member->className = name.substr(at, scope - at);
    const std::string tail = name.substr(scope + 2);
    // The letter after the scope gives access and kind: U is a public virtual member, Q a public
    // plain one, A a private plain one. Names with another letter are refused, among them static
    // data members, whose tail starts with a digit.
    if (tail.empty() || (tail[0] != 'U' && tail[0] != 'Q' && tail[0] != 'A')) return false;
    // The argument list is what stands before the closing Z: "XZ" for
    // none, "...PAD@Z" for one char*, "...H@Z" for one int.
    if (member->function == "~" || EndsWith(tail, "XZ"))
        member->arguments = "";
    else if (EndsWith(tail, "PAD@Z"))
        member->arguments = "char*";
    else if (EndsWith(tail, "@H@Z") || EndsWith(tail, "XH@Z") || EndsWith(tail, "EH@Z"))
        member->arguments = "int";
    else
        member->arguments = "...";
    return true;
}

// g++: _ZN<length><Class><length><Function>E<arguments>, D0/D1/D2 for the
// deleting, complete and base destructors.
bool ParseItanium(const std::string& name, MemberName* member) {
    // Traced on "_ZN6vekObj8LoadDataEPc": length 6 reads "vekObj", length 8 reads "LoadData", the
    // 'E' at 19 closes the name, and the rest, "Pc", becomes "char*". A const member starts
    // "_ZNK", and since 'K' is no digit it is refused.
    if (name.compare(0, 3, "_ZN") != 0) return false;
    std::size_t at = 3;
    std::string parts[2];
    int count = 0;
    while (at < name.size() && count < 2) {
        // A name is always preceded by its length, so a 'D' at this place cannot be the first
        // letter of one; it can be read as a destructor mark before digits are looked for.
        if (name[at] == 'D' && at + 1 < name.size() && name[at + 1] >= '0' && name[at + 1] <= '2') {
            member->function = "~";
            member->detail = name[at + 1] == '0'   ? "deleting"
                             : name[at + 1] == '1' ? "complete"
                                                   : "base";
            at += 2;
            break;
        }
        if (!std::isdigit(static_cast<unsigned char>(name[at]))) return false;
        std::size_t length = 0;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
            length = length * 10 + static_cast<std::size_t>(name[at++] - '0');
        // A length that is zero or runs past the end means the text is not of this form; refusing
        // it here keeps substr and the next step of at within the name.
        if (length == 0 || at + length > name.size()) return false;
        parts[count++] = name.substr(at, length);
        at += length;
    }
    // At most two names are read, so a member of a nested class or a namespace still has a digit
    // or a 'D' here instead of 'E' and is refused.
    if (at >= name.size() || name[at] != 'E') return false;
    const std::string arguments = name.substr(at + 1);
    if (member->function == "~") {
        // A destructor has the class's name alone before its mark; any other count leaves no class
        // to give it to.
        if (count != 1) return false;
        member->className = parts[0];
    } else {
        if (count != 2) return false;
        member->className = parts[0];
        member->function = parts[1];
    }
    if (arguments == "v")
        member->arguments = "";
    else if (arguments == "Pc")
        member->arguments = "char*";
    else if (arguments == "i")
        member->arguments = "int";
    else
        member->arguments = "...";
    return true;
}

// An import thunk, "jmp dword ptr [slot]", stands for the function the
// slot holds. Only 32-bit x86 code is read so.
uintptr_t FollowImportJump(uintptr_t entry) {
    // A null entry must be turned away before the bytes at it are read. With 64-bit pointers the
    // entry comes back unchanged, because the four bytes after the opcode are not an absolute
    // address there.
    if (sizeof(void*) != 4 || entry == 0) return entry;
    const unsigned char* code = reinterpret_cast<const unsigned char*>(entry);
    if (code[0] != 0xFF || code[1] != 0x25) return entry;
    uint32_t slot = 0;
    std::memcpy(&slot, code + 2, sizeof slot);
    uintptr_t target = 0;
    // Two reads are needed: the instruction holds the address of the import slot, and that slot
    // holds the function's address, which the loader filled in.
    std::memcpy(&target, reinterpret_cast<const void*>(static_cast<uintptr_t>(slot)),
                sizeof target);
    return target;
}

}  // namespace

// The first character picks the scheme: '?' starts Microsoft's decorated names, and anything else
// is tried as g++'s. On false, member may be partly filled, so callers must not use it.
bool ParseMemberName(const std::string& exported, MemberName* member) {
    *member = MemberName();
    if (!exported.empty() && exported[0] == '?') return ParseMicrosoft(exported, member);
    return ParseItanium(exported, member);
}

// A destructor is stored as "~" without its class, so the class's name is added again here:
// "vekObj::~vekObj() [scalar deleting]".
std::string ReadableMember(const MemberName& member) {
    std::string text = member.className + "::";
    text += member.function == "~" ? "~" + member.className : member.function;
    text += "(" + member.arguments + ")";
    if (!member.detail.empty()) text += " [" + member.detail + "]";
    return text;
}

// Turns the exports into a lookup by address, then asks it for each slot. One address can carry
// several names when the linker folded identical functions into one body, so all of them are kept
// for JudgeClassTable to choose from.
std::vector<SlotOccupant> MatchSlots(
    const std::vector<TableEntry>& entries,
    const std::vector<std::pair<uintptr_t, std::string>>& exports) {
    std::multimap<uintptr_t, ExportedMember> byAddress;  // equal addresses keep the names' order
    for (const auto& entry : exports) {
        ExportedMember named;
        // Exports that are no member functions, such as the factory and the tables themselves,
        // drop out here, so a slot without names may still hold an address that is exported under
        // another kind of name.
        if (entry.first == 0 || !ParseMemberName(entry.second, &named.member)) continue;
        named.exported = entry.second;
        byAddress.emplace(entry.first, named);
    }
    std::vector<SlotOccupant> occupants;
    for (std::size_t slot = 0; slot < entries.size(); ++slot) {
        SlotOccupant occupant;
        occupant.slot = static_cast<int32_t>(slot);
        // The slot's own address goes first; the import jump's target is looked up only when that
        // gave no name, so names from the two addresses are never mixed.
        for (uintptr_t address : {entries[slot].address, entries[slot].jumpTarget}) {
            if (address == 0 || !occupant.names.empty()) continue;
            const auto range = byAddress.equal_range(address);
            for (auto at = range.first; at != range.second; ++at)
                occupant.names.push_back(at->second);
        }
        // A slot without names is added too: the result has one occupant per entry, in slot order,
        // and an empty name list is what JudgeClassTable counts as unnamed.
        occupants.push_back(occupant);
    }
    return occupants;
}

namespace {

constexpr int32_t kWorldMemberSlot = 31;  // CreateCustomDynamicEvent, nyWorld's body
// Slots from this number on are not judged, which also keeps the lookups in kEngineClassSlots
// within 0 to 31.
constexpr int32_t kEngineSlots = 32;

// The SDK's own classes: a table folded with one of theirs is named for
// the plug-in's class.
bool IsSdkClass(const std::string& name) {
    for (const char* sdk :
         {"vekParam", "vekModuleClass", "vekObjClass", "vekObj", "vekCustomClass"})
        if (name == sdk) return true;
    return false;
}

// "??_7vekOmni2Class@@6B@" and "_ZTV13vekOmni2Class" -> "vekOmni2Class";
// empty for another name.
std::string TableClass(const std::string& table) {
    // Microsoft's form ends at the first "@@", whatever follows it.
    if (table.compare(0, 4, "??_7") == 0) {
        const std::size_t end = table.find("@@", 4);
        return end == std::string::npos ? std::string() : table.substr(4, end - 4);
    }
    if (table.compare(0, 4, "_ZTV") != 0) return std::string();
    std::size_t at = 4;
    std::size_t length = 0;
    while (at < table.size() && std::isdigit(static_cast<unsigned char>(table[at])))
        length = length * 10 + static_cast<std::size_t>(table[at++] - '0');
    // The counted name must end exactly where the symbol ends: in "_ZTV13vekOmni2Class" the name
    // starts at 6, and 6 + 13 is the whole length of 19. A nested class, "_ZTVN...", has no digit
    // at 4, so its length stays 0 and the result is empty.
    return length == 0 || at + length != table.size() ? std::string() : table.substr(at, length);
}

// The slot must already be known to lie below kEngineSlots, as nothing is checked here. A function
// listed without an argument text is shown with empty parentheses.
std::string EngineCall(int32_t slot) {
    const SlotFunction& expected = kEngineClassSlots[slot];
    if (expected.function[0] == '~') return "the scalar deleting destructor";
    return std::string(expected.function) + "(" + (expected.argument ? expected.argument : "") +
           ")";
}

// A null argument in the expected slot means the arguments are not compared, so any overload of
// that name is accepted.
bool IsEngineCall(const MemberName& member, int32_t slot) {
    const SlotFunction& expected = kEngineClassSlots[slot];
    if (member.function != expected.function) return false;
    return expected.argument == nullptr || member.arguments == expected.argument;
}

// The name at the slot that is the engine's function, or null. Of folded
// names, a member of the class itself or of the SDK classes it derives
// from goes before another class's of the same name (vekObjClass::LoadData
// before vekObj::LoadData).
const ExportedMember* EngineMember(const SlotOccupant& occupant, const std::string& className) {
    // A preferred owner returns at once; the first match of another class is only remembered, so
    // the order of the names decides between equals. The result points into occupant.names, and
    // JudgeClassTable relies on that to tell it from the other names by address.
    const ExportedMember* found = nullptr;
    for (const ExportedMember& named : occupant.names) {
        if (!IsEngineCall(named.member, occupant.slot)) continue;
        const std::string& owner = named.member.className;
        if (owner == className || owner == "vekCustomClass" || owner == "vekObjClass" ||
            owner == "vekModuleClass")
            return &named;
        if (found == nullptr) found = &named;
    }
    return found;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// "5", "5 and 6", "5, 6 and 11".
std::string NumberList(const std::vector<int32_t>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

// "vekObj::LoadData(...)", or with the other names of one folded body:
// "vekObj::LoadData(...) and 6 more".
std::string Others(const std::vector<const ExportedMember*>& others) {
    // Needs at least one entry, as the first is read without a check.
    std::string text = ReadableMember(others[0]->member);
    if (others.size() > 1) text += " and " + std::to_string(others.size() - 1) + " more";
    return text;
}

// How the table is named in a message.
std::string TablePhrase(const ClassTable& table, const std::string& className) {
    if (className.empty()) return "the table of the class CreateObjClass makes (not exported)";
    for (const std::string& name : table.tableNames)
        if (TableClass(name) == className) return className + "'s table (" + name + ")";
    return className + "'s table (not exported)";
}

}  // namespace

std::string ClassNameOf(const ClassTable& table) {
    std::string sdkName;
    for (const std::string& name : table.tableNames) {
        const std::string owner = TableClass(name);
        if (owner.empty()) continue;
        if (!IsSdkClass(owner)) return owner;
        if (sdkName.empty()) sdkName = owner;
    }
    return sdkName.empty() ? table.typeName : sdkName;
}

// Sorts the judged slots into unnamed, faulty, folded and plain matches, then picks the verdict in
// a fixed order: unnamed slots in a table that is not exported, then faults, then success. The
// message is written in each case, so it must not be null.
TableVerdict JudgeClassTable(const ClassTable& table, std::string* message) {
    const std::string className = ClassNameOf(table);
    std::vector<std::string> faults;
    std::vector<int32_t> folded;
    std::string foldedExample;  // the first folded slot's names
    std::vector<int32_t> unnamed;
    for (const SlotOccupant& occupant : table.slots) {
        const int32_t slot = occupant.slot;
        if (slot < 0 || slot >= kEngineSlots) continue;
        if (occupant.names.empty()) {
            // The deleting destructor is the compiler's own and never
            // exported; the world library's member lies outside the plug-in.
            if (slot != 0 && slot != kWorldMemberSlot) unnamed.push_back(slot);
            continue;
        }
        // When no name fits the engine's function, this is null and others receives all the names.
        // The list was found not empty above, so others[0] exists in the fault branch.
        const ExportedMember* engine = EngineMember(occupant, className);
        std::vector<const ExportedMember*> others;
        for (const ExportedMember& named : occupant.names)
            if (&named != engine) others.push_back(&named);
        if (engine == nullptr) {
            std::string fault =
                "slot " + std::to_string(slot) + " holds " + ReadableMember(others[0]->member);
            // The first name is already in the text, so the count starts after it: three names on
            // one body read as the first, then "one body with" the second "and 1 more".
            if (others.size() > 1)
                fault +=
                    " (one body with " +
                    Others(std::vector<const ExportedMember*>(others.begin() + 1, others.end())) +
                    ")";
            faults.push_back(fault + " where the engine calls " + EngineCall(slot));
        } else if (!others.empty()) {
            // A folded slot is no fault, as the engine's function is among its names. It is noted
            // for the success message, with the names of the first such slot alone as the example.
            if (folded.empty())
                foldedExample = "slot " + std::to_string(slot) + ": " +
                                ReadableMember(engine->member) + " with " + Others(others);
            folded.push_back(slot);
        }
    }
    const std::string tablePhrase = TablePhrase(table, className);
    const bool exported = !table.tableNames.empty();
    // The same unnamed slots mean different things: without an exported table the class was
    // probably not exported, and one remedy answers them all; with an exported table each becomes
    // a fault of its own below.
    if (!unnamed.empty() && !exported) {
        // The author's own members: no export names them, so none can be
        // told from the engine's functions.
        // A DLL in Microsoft's ABI exports what its class declaration says:
        // EXPORT_CLASSES writes an ELF export list and does nothing there.
        bool microsoft = false;
        // One name starting with '?' is enough to show Microsoft's scheme. Names kept by
        // MatchSlots were parsed, so they are never empty and their first character can be read.
        for (const SlotOccupant& occupant : table.slots)
            for (const ExportedMember& name : occupant.names)
                microsoft = microsoft || name.exported[0] == '?';
        const char* remedy =
            microsoft ? "declare the class VEK_SDK_API (the SDK's __declspec(dllexport)), "
                        "which exports its members from the DLL; EXPORT_CLASSES does "
                        "nothing on Windows"
                      : "declare it VEK_SDK_API and name it in EXPORT_CLASSES";
        *message = (className.empty() ? std::string("the class CreateObjClass makes") : className) +
                   " is not exported: " + std::string(remedy) + "; slot" +
                   (unnamed.size() > 1 ? "s " : " ") + NumberList(unnamed) + " of its table hold" +
                   (unnamed.size() > 1 ? "" : "s") +
                   " functions that no export names, so they cannot be " +
                   "matched with the functions the engine calls there";
        if (!faults.empty()) *message += "; and " + Joined(faults, "; ");
        return TableVerdict::kNotExported;
    }
    // Reached with unnamed slots only when the table is exported; they join the faults so that one
    // message tells of both, the mismatches first.
    for (int32_t slot : unnamed)
        faults.push_back("slot " + std::to_string(slot) +
                         " holds no exported member where the engine calls " + EngineCall(slot));
    if (!faults.empty()) {
        *message = tablePhrase + " is not the engine's: " + Joined(faults, "; ");
        return TableVerdict::kNotEngines;
    }
    *message = "all " + std::to_string(table.slots.size()) + " slots of " + tablePhrase +
               " hold the functions the engine calls there";
    if (!folded.empty())
        *message += "; identical code folded at slot" +
                    std::string(folded.size() > 1 ? "s " : " ") + NumberList(folded) +
                    ", whose bodies carry the engine's function's name among others (" +
                    foldedExample + ")";
    return TableVerdict::kEngines;
}

namespace {

// The loaded image's bounds, from the factory's export: its address less
// its place in the image. False when the file does not give them.
bool ImageBounds(const PluginBinary& binary, uintptr_t* begin, uintptr_t* end) {
    // With the factory loaded at 0x10002340 and its place in the image 0x2340, the image begins at
    // 0x10000000; a size of 0x8000 ends it at 0x10008000.
    const BinaryFacts& facts = binary.Facts();
    for (std::size_t i = 0; i < facts.exportNames.size() && i < facts.exportRvas.size(); ++i) {
        if (facts.exportNames[i] != VEK_FACTORY_EXPORT_NAME) continue;
        const uintptr_t address =
            reinterpret_cast<uintptr_t>(binary.FindExport(VEK_FACTORY_EXPORT_NAME));
        // An address below its own offset would make the subtraction wrap to a false beginning.
        if (address == 0 || facts.imageSize == 0 || address < facts.exportRvas[i]) return false;
        *begin = address - facts.exportRvas[i];
        *end = *begin + facts.imageSize;
        // An end that wrapped past the top of the address space gives no usable range.
        return *end > *begin;
    }
    return false;
}

// Copied rather than read through a pointer, so the address need not be aligned. The caller must
// have checked that four bytes can be read there.
uint32_t Word32(uintptr_t address) {
    uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
    return word;
}

}  // namespace

// Follows Microsoft's run-time type information from the table to the class's name: the word
// before the first slot points to the locator, and the locator to the type descriptor. Each
// address is checked against the image before it is read, since a table built without this
// information has something else there. An empty string means no name was found.
std::string MicrosoftTypeName(uintptr_t table, uintptr_t begin, uintptr_t end) {
    // The offsets below are those of the 32-bit layout, where the locator holds full addresses.
    if (sizeof(void*) != 4) return std::string();
    // The size is compared with the room left instead of adding it to the address, which could
    // wrap.
    const auto inside = [begin, end](uintptr_t at, uintptr_t size) {
        return at >= begin && at < end && size <= end - at;
    };
    // Below 4 the subtraction would wrap.
    if (table < 4 || !inside(table - 4, 4)) return std::string();
    const uintptr_t locator = Word32(table - 4);
    // The locator's five words must lie in the image, and its first word, the signature, is 0 in
    // the 32-bit layout.
    if (!inside(locator, 20) || Word32(locator) != 0) return std::string();
    const uintptr_t descriptor = Word32(locator + 12);
    // The name follows two pointers, 8 bytes in; room for at least five characters is asked for.
    if (!inside(descriptor, 8 + 5)) return std::string();
    std::string decorated;
    // Stops at the terminator, at the image's end or after 512 characters, so bytes that are no
    // name cannot run the loop on.
    for (uintptr_t at = descriptor + 8; inside(at, 1) && decorated.size() < 512; ++at) {
        const char c = *reinterpret_cast<const char*>(at);
        if (c == '\0') break;
        decorated += c;
    }
    // ".?AV" marks a class and ".?AU" a struct; both prefixes are four characters long, which the
    // steps below count on.
    if (decorated.compare(0, 4, ".?AV") != 0 && decorated.compare(0, 4, ".?AU") != 0)
        return std::string();
    const std::size_t close = decorated.find("@@", 4);
    if (close == std::string::npos) return std::string();
    // Innermost first: Name@Space -> Space::Name.
    std::string name;
    std::string parts = decorated.substr(4, close - 4);
    // Takes the parts from the back, outermost first: "A@B@C" gives "C::", then "C::B::", and
    // leaves "A" to be added at the return, for "C::B::A".
    for (std::size_t at = parts.rfind('@'); at != std::string::npos; at = parts.rfind('@')) {
        name += parts.substr(at + 1) + "::";
        parts.erase(at);
    }
    return name + parts;
}

// Gathers what JudgeClassTable needs from the live object. The object must exist, so not the null
// view CreateClass may return, and its table must have at least count slots, because SlotEntry
// reads them unchecked.
ClassTable ReadClassTable(const PluginBinary& binary, const ClassObject& object, int32_t count) {
    ClassTable table;
    uintptr_t tableAddress = 0;
    // The object's first word is the address of its table, the same word SlotEntry reads.
    std::memcpy(&tableAddress, object.Address(), sizeof tableAddress);
    std::vector<std::pair<uintptr_t, std::string>> exports;
    for (const std::string& name : binary.Facts().exportNames) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(binary.FindExport(name.c_str()));
        // A name the loaded library does not resolve would otherwise stand at address 0.
        if (address == 0) continue;
        exports.emplace_back(address, name);
        // Microsoft's table symbol is the first slot; g++'s starts two
        // words before it (the offset to the top, the type information).
        if ((name.compare(0, 4, "??_7") == 0 && address == tableAddress) ||
            (name.compare(0, 4, "_ZTV") == 0 && address + 2 * sizeof(void*) == tableAddress))
            table.tableNames.push_back(name);
    }
    std::vector<TableEntry> entries;
    for (int32_t slot = 0; slot < count; ++slot) {
        TableEntry entry;
        entry.address = SlotEntry(object.Address(), slot);
        const uintptr_t target = FollowImportJump(entry.address);
        // Set only when the entry really was an import jump, so that MatchSlots does not look up
        // the same address twice.
        if (target != entry.address) entry.jumpTarget = target;
        entries.push_back(entry);
    }
    table.slots = MatchSlots(entries, exports);
    uintptr_t begin = 0;
    uintptr_t end = 0;
    // The type information is read only for Microsoft's layout and only once the image's bounds
    // are known, as those bounds are what keeps the reads inside the image. Otherwise typeName
    // stays as it was, and ClassNameOf has the export names alone.
    if (binary.Abi() == PluginAbi::kMsvc && ImageBounds(binary, &begin, &end))
        table.typeName = MicrosoftTypeName(tableAddress, begin, end);
    return table;
}

}  // namespace vekDriver
