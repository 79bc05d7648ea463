// Export names read back as member functions, and the table's slots
// matched against their addresses.
#include "driver/TableExports.h"

#include <cctype>
#include <cstring>
#include <map>

#include "driver/SlotCall.h"

namespace vekDriver {

namespace {

bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t size = std::strlen(tail);
    return text.size() >= size && text.compare(text.size() - size, size, tail) == 0;
}

// Microsoft: ?Function@Class@@<access><convention><result><arguments>Z,
// ??1Class@@... for the destructor, ??_G / ??_E for the deleting ones.
bool ParseMicrosoft(const std::string& name, MemberName* member) {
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
    const std::size_t scope = name.find("@@", at);
    if (scope == std::string::npos || scope == at) return false;
    member->className = name.substr(at, scope - at);
    const std::string tail = name.substr(scope + 2);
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
    if (name.compare(0, 3, "_ZN") != 0) return false;
    std::size_t at = 3;
    std::string parts[2];
    int count = 0;
    while (at < name.size() && count < 2) {
        if (name[at] == 'D' && at + 1 < name.size() && name[at + 1] >= '0' && name[at + 1] <= '2') {
            member->function = "~";
            member->detail = name[at + 1] == '0' ? "deleting" : name[at + 1] == '1' ? "complete" : "base";
            at += 2;
            break;
        }
        if (!std::isdigit(static_cast<unsigned char>(name[at]))) return false;
        std::size_t length = 0;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
            length = length * 10 + static_cast<std::size_t>(name[at++] - '0');
        if (length == 0 || at + length > name.size()) return false;
        parts[count++] = name.substr(at, length);
        at += length;
    }
    if (at >= name.size() || name[at] != 'E') return false;
    const std::string arguments = name.substr(at + 1);
    if (member->function == "~") {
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
    if (sizeof(void*) != 4 || entry == 0) return entry;
    const unsigned char* code = reinterpret_cast<const unsigned char*>(entry);
    if (code[0] != 0xFF || code[1] != 0x25) return entry;
    uint32_t slot = 0;
    std::memcpy(&slot, code + 2, sizeof slot);
    uintptr_t target = 0;
    std::memcpy(&target, reinterpret_cast<const void*>(static_cast<uintptr_t>(slot)), sizeof target);
    return target;
}

}  // namespace

bool ParseMemberName(const std::string& exported, MemberName* member) {
    *member = MemberName();
    if (!exported.empty() && exported[0] == '?') return ParseMicrosoft(exported, member);
    return ParseItanium(exported, member);
}

std::string ReadableMember(const MemberName& member) {
    std::string text = member.className + "::";
    text += member.function == "~" ? "~" + member.className : member.function;
    text += "(" + member.arguments + ")";
    if (!member.detail.empty()) text += " [" + member.detail + "]";
    return text;
}

std::vector<SlotOccupant> ReadTableOccupants(const PluginBinary& binary, const ClassObject& object,
                                             int32_t count) {
    std::map<uintptr_t, std::pair<std::string, MemberName>> byAddress;
    for (const std::string& name : binary.Facts().exportNames) {
        MemberName member;
        if (!ParseMemberName(name, &member)) continue;
        const uintptr_t address = reinterpret_cast<uintptr_t>(binary.FindExport(name.c_str()));
        if (address != 0) byAddress.emplace(address, std::make_pair(name, member));
    }
    std::vector<SlotOccupant> occupants;
    for (int32_t slot = 0; slot < count; ++slot) {
        SlotOccupant occupant;
        occupant.slot = slot;
        uintptr_t entry = SlotEntry(object.Address(), slot);
        auto found = byAddress.find(entry);
        if (found == byAddress.end()) found = byAddress.find(FollowImportJump(entry));
        if (found != byAddress.end()) {
            occupant.named = true;
            occupant.exported = found->second.first;
            occupant.member = found->second.second;
        }
        occupants.push_back(occupant);
    }
    return occupants;
}

}  // namespace vekDriver
