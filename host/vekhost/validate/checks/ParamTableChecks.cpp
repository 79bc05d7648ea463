// The parameter table every plug-in inherits from the SDK, checked through
// the class's slots with records the validator lends to the table.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/AsciiNames.h"
#include "common/NumberFormat.h"
#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "vekhost/validate/checks/CheckGroups.h"
#include "vekhost/validate/checks/support/CheckHelpers.h"
#include "vekhost/validate/checks/support/CheckRecords.h"
#include "vekhost/validate/checks/support/CheckSession.h"
#include "vekhost/validate/checks/support/TextLines.h"

namespace vekHost {

using vekDriver::ClassObject;

namespace {

// Puts a plug-in's parameter table through its own calls (GetParam, AddParam, SortParams,
// PrintParams) and holds the answers against what the host works out for itself. A check opens its
// own CheckSession, takes the module from it and stops at the first departure, leaving the reason
// in message. The checks of lookup, order, printing and growth add records through a LentRecords
// declared after the session and after the values the records point at, so C++ destroys it before
// either. The check of text fields lends nothing: it writes into the module's own values and puts
// them back on leaving.
bool IsLiveBlock(const void* address) {
    for (const nyMemLeak::Block& block : nyMemLeak::LiveBlocks())
        if (block.address == address) return true;
    return false;
}

// The first journal entry from `from` on of function with address as its
// first argument, or npos.
std::size_t FindTrackerCall(std::size_t from, const char* function, const void* address) {
    const std::vector<nyJournal::Entry>& entries = nyJournal::Entries();
    // Journal arguments are compared as text, so the address is first put into the journal's own
    // pointer form. An entry without arguments is passed over before args[0] is read.
    const std::string text = nyJournal::ArgPointer(address);
    for (std::size_t i = from; i < entries.size(); ++i)
        if (entries[i].function == function && !entries[i].args.empty() &&
            entries[i].args[0] == text)
            return i;
    return std::string::npos;
}

// Gives the number of bytes the host writes for a value of this type. CheckTextFields sizes its
// snapshots and writes by it, and takes 0 to mean that the field is to be left alone.
std::size_t ValueSize(int32_t type) {
    switch (type) {
    // A text counts as its whole buffer, however short the string in it is at the moment.
    case PARAM_STRING: return VEK_PARAM_TEXT_SIZE;
    case PARAM_INT:
    case PARAM_FLOAT:
    case PARAM_COLOR: return 4;
    case PARAM_FLOAT2:
    case PARAM_FLOAT3:
    case PARAM_FLOAT4:
    // Relies on the codes from PARAM_FLOAT2 to PARAM_FLOAT5 being consecutive: PARAM_FLOAT3 is 1
    // past PARAM_FLOAT2, and 1 + 2 gives 3 components, so 12 bytes. The int types below are
    // counted in the same way.
    case PARAM_FLOAT5: return 4 * static_cast<std::size_t>(type - PARAM_FLOAT2 + 2);
    case PARAM_INT2:
    case PARAM_INT3:
    case PARAM_INT4:
    case PARAM_INT5: return 4 * static_cast<std::size_t>(type - PARAM_INT2 + 2);
    default: return 0;  // nothing the host knows how to write
    }
}

// The first inconsistency of the table, or empty.
std::string TableProblem(ClassObject module) {
    // The raw fields are read beside GetParam so that the two views of the table can be held
    // against each other. The tests run from the coarse to the fine, each one making the next
    // possible: count, array, record, name, type, then lookup.
    const int32_t count = module.ParamCountField();
    vekParam* const* params = module.ParamsField();
    // A negative count would make the loop below run zero times, so it has to be caught here.
    if (count < 0) return "paramCount is " + IntText(count);
    // A null array is accepted for an empty table. With any entries, params[i] in the loop would
    // read through null.
    if (count > 0 && params == nullptr)
        return "params is null with " + IntText(count) + " parameters";
    // Maps each folded name to the position where it was first met, which is how two names that
    // differ in case alone are noticed.
    std::map<std::string, int32_t> folded;
    for (int32_t i = 0; i < count; ++i) {
        const std::string at = "position " + IntText(i);
        vekParam* param = module.GetParam(static_cast<int>(i));
        if (param == nullptr) return "GetParam(" + IntText(i) + ") is null";
        if (param != params[i])
            return "GetParam(" + IntText(i) + ") is not params[" + IntText(i) + "]";
        // Looks for the terminator within the field before the name is used as a string. The
        // longest name that passes has VEK_NAME_SIZE - 1 characters; one that fills the whole
        // field fails.
        if (std::memchr(param->name, '\0', VEK_NAME_SIZE) == nullptr)
            return "the name at " + at + " is not terminated within " +
                   UnsignedText(VEK_NAME_SIZE) + " bytes";
        const std::string name = NameOf(param);
        if (name.empty()) return "the name at " + at + " is empty";
        if (param->type < 1 || param->type > 14)
            return Quoted(name) + " has type code " + IntText(param->type) + ", not 1 to 14";
        // The types up to PARAM_INT5 need storage for a value. Those with higher codes may have a
        // null address and still pass.
        if (param->type <= PARAM_INT5 && param->value == nullptr)
            return Quoted(name) + " (type " + IntText(param->type) + ") has no value address";
        // emplace leaves an existing entry as it is, so on a clash seen still gives the earlier
        // position. With "Speed" at 2 and "SPEED" at 5, both fold to "speed", the second is not
        // added, and the message can name 5 and 2.
        const auto [seen, added] = folded.emplace(FoldAscii(name), i);
        if (!added)
            return Quoted(name) + " at " + at + " and the name at position " +
                   IntText(seen->second) + " are the same under case folding";
        // No earlier record has this name under folding, so a search from the front has to end at
        // this very record. The pointers are compared, not the names.
        vekParam* byName = Lookup(module, name);
        if (byName != param) return "GetParam(\"" + name + "\") does not give the record at " + at;
        // Asks again in capitals, which must lead to the same record. A name without letters is
        // unchanged by this and simply asks the same question twice.
        if (Lookup(module, UpperAscii(name)) != param)
            return "GetParam(\"" + UpperAscii(name) + "\") does not find " + Quoted(name) +
                   ": names are not case folded";
    }
    // One step outside either end must give null. For an empty table the second question is
    // GetParam(0).
    if (module.GetParam(-1) != nullptr) return "GetParam(-1) is not null";
    if (module.GetParam(static_cast<int>(count)) != nullptr)
        return "GetParam(" + IntText(count) + "), one past the end, is not null";
    return std::string();
}

}  // namespace

// ---- the records ----------------------------------------------------------------

bool CheckParamTable(const CheckContext& context, std::string* message) {
    // The table is judged twice, as it stands before Create and again after it, which is why the
    // session is opened here with Open and Create is called by hand. The prefix in the message
    // tells which of the two states was at fault.
    CheckSession session;
    if (!session.Open(context, message)) return false;
    std::string problem = TableProblem(session.Module());
    if (!problem.empty()) return Fail(message, "before Create: " + problem);
    session.Module().Create();
    problem = TableProblem(session.Module());
    if (!problem.empty()) return Fail(message, "after Create: " + problem);
    return true;
}

// ---- lookup and order ---------------------------------------------------------

bool CheckNameLookup(const CheckContext& context, std::string* message) {
    // Lends records with chosen names and asks for them under other spellings. Each question has
    // one right answer, a certain record or none, and the first wrong answer ends the check with
    // the rule it breaks.
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    // The plug-in's own names in capitals are the param-table check's.
    int32_t value = 0;
    LentRecords lent(module);
    // The records share one value, since the questions concern their names alone.
    vekParam* mixed = lent.Add("vekcheck_Mixed", PARAM_INT, &value);
    // '[' is 0x5B and '{' is 0x7B, 0x20 apart just like 'A' and 'a'. A fold that sets that bit on
    // every byte, without testing for A-Z, would take the two for the same character.
    vekParam* bracket = lent.Add("vekcheck_[", PARAM_INT, &value);
    // 0xC0 and 0xE0 are 0x20 apart as well, and in Latin-1 they are the capital and small form of
    // one letter, so a fold that follows the locale could match them.
    vekParam* high = lent.Add("vekcheck_\xC0", PARAM_INT, &value);
    vekParam* twin = lent.Add("vekcheck_twin", PARAM_INT, &value);
    // Equal to the record before it under folding, but added later. No question expects it as the
    // answer, so its pointer is not kept.
    lent.Add("VEKCHECK_TWIN", PARAM_INT, &value);
    // A name to ask for, the record that must come back (null when nothing may be found) and the
    // rule to quote if it does not.
    struct Question {
        const char* name;
        vekParam* answer;
        const char* rule;
    };
    const Question questions[] = {
        {"VEKCHECK_MIXED", mixed, "A-Z match a-z"},
        {"vekcheck_mixed", mixed, "A-Z match a-z"},
        {"VEKCHECK_[", bracket, "A-Z match a-z"},
        {"vekcheck_{", nullptr, "only A-Z fold: '[' and '{' are different bytes"},
        {"VEKCHECK_\xC0", high, "A-Z match a-z"},
        {"vekcheck_\xE0", nullptr,
         "only A-Z fold, whatever the locale: bytes above 127 stay as they are"},
        {"vekcheck_mixe", nullptr, "the whole name must match"},
        {"vekcheck_mixedx", nullptr, "the whole name must match"},
        {"Vekcheck_Twin", twin,
         "of two names equal under folding the one nearer the front is found"},
    };
    for (const Question& question : questions) {
        vekParam* found = Lookup(module, question.name);
        // Compared by address, so finding the second twin counts as wrong although its name
        // matches under folding too.
        if (found == question.answer) continue;
        const std::string asked = "GetParam(" + Quoted(question.name) + ")";
        const std::string wanted =
            question.answer == nullptr ? "nothing" : Quoted(NameOf(question.answer));
        const std::string got = found == nullptr ? "nothing" : Quoted(NameOf(found));
        return Fail(message, asked + " found " + got + " where it must find " + wanted + ": " +
                                 question.rule);
    }
    return true;
}

// Adds names in a jumbled order, lets the module sort the whole table, its own records included,
// and then asks two things: whether the same records are still there, and whether each name stands
// correctly after the one before it.
bool CheckSortOrder(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    int32_t value = 0;
    LentRecords lent(module);
    // Each pair below sorts the other way when a rule is broken: capitals
    // left unfolded, signed bytes, a prefix after its longer names.
    for (const char* name : {"vekcheckz", "vekcheck\xE9", "vekcheckA", "vekcheck_a", "vekcheck{",
                             "vekcheck__", "vekcheck", "vekcheck[", "vekcheck_"})
        lent.Add(name, PARAM_INT, &value);
    // A copy of the pointers, taken once the lent records are in, because the array itself may be
    // reordered by the sort.
    std::vector<vekParam*> before(module.ParamsField(),
                                  module.ParamsField() + module.ParamCountField());
    // The lent names must come out as vekcheck, vekcheck[, vekcheck_, vekcheck__, vekcheck_a,
    // vekcheckA, vekcheckz, vekcheck{ and last the one ending in byte 0xE9. The byte after the
    // common start decides: 0x5B, 0x5F, 0x61 (the folded A), 0x7A, 0x7B, 0xE9. The module's own
    // names may stand among them.
    module.SortParams();
    std::vector<vekParam*> after;
    for (int32_t i = 0; i < module.ParamCountField(); ++i)
        after.push_back(module.GetParam(static_cast<int>(i)));
    // Sorting both lists by address makes them comparable whatever order the names took. A table
    // of a, b, c that became a, a, c keeps its count but fails here.
    std::vector<vekParam*> sortedBefore = before, sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    if (sortedBefore != sortedAfter)
        return Fail(message, "SortParams lost or doubled records of the table");
    // Comparing neighbours is enough to prove the whole order. Names that compare equal pass in
    // either order, since only a result above 0 is an error.
    for (std::size_t i = 1; i < after.size(); ++i) {
        if (after[i - 1] == nullptr || after[i] == nullptr) continue;
        const std::string first = NameOf(after[i - 1]), second = NameOf(after[i]);
        if (CompareAsciiNames(first, second) > 0)
            return Fail(
                message,
                Quoted(first) + " stands before " + Quoted(second) +
                    " after SortParams: names sort byte by byte as unsigned values with A-Z "
                    "folded to a-z, so '_' comes before the letters and a name before the "
                    "longer names it begins");
    }
    return true;
}

// ---- value texts and console lines --------------------------------------------

bool CheckFormatValue(const CheckContext& context, std::string* message) {
    // Judges the value texts through what PrintParams prints: each sample's line is picked out of
    // the captured console text, and whatever follows "name = " must be the sample's text exactly.
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    FormatSamples values;
    const std::vector<FormatSample> samples = FormatSampleList(&values);
    LentRecords lent(module);
    // Taken before the samples go in, so it is the position of the first sample in the table.
    const int32_t first = module.ParamCountField();
    AddSamples(&lent, samples);
    // Earlier console output would shift the line numbers worked out below.
    nyConsole::ClearCaptured();
    module.PrintParams();
    const std::vector<std::string> lines = Lines(nyConsole::Captured(), "\n");
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const FormatSample& sample = samples[k];
        // Each line starts with its line break, so the piece before the first break is not a
        // parameter. With 3 parameters of the module's own, sample 0 is at position 3 and its text
        // is in lines[4].
        const std::size_t line =
            static_cast<std::size_t>(first) + k + 1;  // after the leading line break
        const std::string named = std::string(sample.name) + " = ";
        const std::string what =
            "FormatValue of " + Quoted(sample.name) + " (type code " + IntText(sample.type) + ")";
        // Too few lines and a line without the name both end as npos, so they share one failure
        // and lines is not read past its end.
        const std::size_t at = line < lines.size() ? lines[line].find(named) : std::string::npos;
        if (at == std::string::npos)
            return Fail(message, "PrintParams printed no line for " + Quoted(sample.name) +
                                     " at position " + IntText(static_cast<int32_t>(line)));
        // The number and name in front are left out of the comparison here; CheckPrintParams holds
        // the whole line to its form.
        const std::string text = lines[line].substr(at + named.size());
        if (text != sample.text)
            return Fail(
                message,
                what + " gave " + Quoted(text) + " where it must give " + Quoted(sample.text) +
                    (sample.type == PARAM_CUSTOM
                         ? " (the routine in extra, called with the text, the value address and 2)"
                         : ""));
    }
    return true;
}

// Builds the complete console text the table should give and compares it with the captured output
// as a whole, so a line too many, a wrong number or a wrong width shows up as well as a wrong
// value.
bool CheckPrintParams(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    FormatSamples values;
    LentRecords lent(module);
    AddSamples(&lent,
               FormatSampleList(&values));  // past ten lines, so the numbers fill their width
    std::string expected;
    // A null entry adds no line but still uses up its position, so the records after it keep the
    // number of their place in the table.
    for (int32_t i = 0; i < module.ParamCountField(); ++i)
        if (const vekParam* record = module.ParamsField()[i])
            expected += ExpectedConsoleLine(i, *record);
    nyConsole::ClearCaptured();
    module.PrintParams();
    const std::string problem = FirstDifference(nyConsole::Captured(), expected, "\n", "console");
    if (!problem.empty()) return Fail(message, problem + " (each line \"\\n%2d: %s = %s\")");
    return true;
}

// ---- growth -----------------------------------------------------------------------

bool CheckTableGrowth(const CheckContext& context, std::string* message) {
    // Adds records one at a time and looks at the table after each: the count must rise by one,
    // the array must move exactly when it was full, and the records so far must stand in the order
    // they were added.
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    int32_t value = 0;
    LentRecords lent(module);
    // Starts as the module's own records, since the loop at the end compares every position from 0
    // and not just the new ones.
    std::vector<vekParam*> expected = lent.Original();
    const int32_t start = module.ParamCountField();
    // With 7 entries this gives (0 + 2) * 10 + 1 = 21, so count runs from 7 to 20 and the table
    // has to grow at 10 and at 20.
    const int32_t target = (start / 10 + 2) * 10 + 1;  // past two more multiples of ten
    for (int32_t count = start; count < target; ++count) {
        const std::string adding = "adding entry " + IntText(count + 1);
        // Kept as an address to compare and look up. After a growth the block behind it should be
        // released, so it must not be read through.
        vekParam* const* before = module.ParamsField();
        vekParam* record = lent.Make("vekcheck_grow_" + IntText(count + 1), PARAM_INT, &value);
        // Marks the end of the journal after the record is made and right before AddParam, so the
        // searches below see nothing older than this call.
        const std::size_t mark = nyJournal::Entries().size();
        module.AddParam(record);
        expected.push_back(record);
        vekParam* const* after = module.ParamsField();
        if (module.ParamCountField() != count + 1)
            return Fail(message,
                        adding + " left paramCount at " + IntText(module.ParamCountField()));
        // A count that is a multiple of ten means there is no room left. That includes 0, where
        // the first entry needs the first block.
        if (count % 10 == 0) {
            const std::string grown = adding + " grew the table to " + AddressText(after);
            if (after == before)
                return Fail(message, adding + " kept the table, which had room for " +
                                         IntText(count) +
                                         " entries: it must grow by ten when full");
            if (!IsLiveBlock(after))
                return Fail(message, grown + ", a block the leak tracker does not hold");
            const std::size_t taken = FindTrackerCall(mark, "vekMemLeak_Alloc", after);
            // A table that had no block yet has nothing to release.
            if (before != nullptr) {
                const std::size_t released = FindTrackerCall(mark, "vekMemLeak_Free", before);
                // Two signs are asked for: the old block must be gone from the live list, and its
                // release must stand in the journal.
                if (IsLiveBlock(before) || released == std::string::npos)
                    return Fail(message, grown + " but did not release the old table " +
                                             AddressText(before));
                // Positions in the journal give the order of the calls. Taking the new block at 40
                // and releasing the old at 41 passes; the other way round, the old entries would
                // have been read after their release.
                if (released < taken)
                    return Fail(message,
                                grown + " after releasing the old table: its entries were copied "
                                        "from a released block");
            }
        } else if (after != before) {
            return Fail(message,
                        adding +
                            " moved the table, which had room for it: the table holds paramCount "
                            "rounded up to ten and grows only when full");
        }
        // Runs up to and including count, as the table now has count + 1 entries. Checking them
        // all each time shows at once a growth that copied too few.
        for (int32_t i = 0; i <= count; ++i)
            if (after[i] != expected[static_cast<std::size_t>(i)])
                return Fail(message, "after " + adding + ", position " + IntText(i) +
                                         " does not hold the record added there");
    }
    return true;
}

// ---- text fields ------------------------------------------------------------------

namespace {

// What CheckTextFields knows of one parameter's storage. expected follows each write the host
// makes while original stays as first read, so at any moment Moved can tell which fields were
// changed by a write meant for another.
struct FieldState {
    // The module's own record, not a copy; its value address is where the host writes.
    vekParam* record;
    std::string name;
    std::size_t size;                     // bytes the host writes; 0 for none
    std::vector<unsigned char> original;  // as found, restored at the end
    std::vector<unsigned char> expected;  // what must be read there now
};

// Copies the bytes out, so later writes to the address do not alter the result. Size 0 gives an
// empty vector.
std::vector<unsigned char> BytesAt(const void* address, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(address);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// The length is that of the vector alone; nothing here compares it with the room at the address.
void WriteAt(void* address, const std::vector<unsigned char>& bytes) {
    std::memcpy(address, bytes.data(), bytes.size());
}

// A text field is compared as the text it holds; other values byte by byte.
bool Holds(const FieldState& field) {
    if (field.record->type != PARAM_STRING)
        return BytesAt(field.record->value, field.size) == field.expected;
    const char* text = static_cast<const char*>(field.record->value);
    // The search for the end stops at the buffer's size, so a text that has lost its terminator is
    // not read beyond that.
    const std::size_t length = strnlen(text, VEK_PARAM_TEXT_SIZE);
    const auto* wanted = reinterpret_cast<const char*>(field.expected.data());
    // Equal lengths are required first, so "abc" does not pass for "abcd" although its three
    // characters match. Bytes after the terminator do not count.
    return length == strnlen(wanted, VEK_PARAM_TEXT_SIZE) && std::memcmp(text, wanted, length) == 0;
}

// The names of the fields, other than except, that no longer hold what they
// must, quoted and joined; empty when none moved.
std::string Moved(const std::vector<FieldState>& fields, const FieldState* except) {
    std::vector<std::string> moved;
    // A field is excepted by its address, so except has to point into this same vector. Fields of
    // size 0 are skipped because the host writes nothing there.
    for (const FieldState& field : fields)
        if (&field != except && field.size != 0 && !Holds(field))
            moved.push_back(Quoted(field.name));
    std::string text;
    // One name stands alone, two are joined by " and ", and three come out as 'a', 'b' and 'c'.
    for (std::size_t i = 0; i < moved.size(); ++i)
        text += (i == 0 ? "" : i + 1 == moved.size() ? " and " : ", ") + moved[i];
    return text;
}

}  // namespace

// Writes new values into the module's parameters and reads the fields back to see whether others
// changed with them. The values that are not texts are all written first; then each text is filled
// to its full size in turn, with the other fields compared after every write.
bool CheckTextFields(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.OpenCreated(context, message)) return false;
    ClassObject module = session.Module();
    std::vector<FieldState> fields;
    for (int32_t i = 0; i < module.ParamCountField(); ++i) {
        vekParam* record = module.ParamsField()[i];
        if (record == nullptr || record->value == nullptr) continue;
        FieldState field{record, NameOf(record), ValueSize(record->type), {}, {}};
        // For a text this takes all VEK_PARAM_TEXT_SIZE bytes, even past the end of a field that
        // is shorter. Restorer can therefore put back whatever the long text written later covers.
        field.original = BytesAt(record->value, field.size);
        field.expected = field.original;
        fields.push_back(field);
    }
    // Whatever is found, the class leaves with the values it had.
    struct Restorer {
        // Declared after fields and session, so it runs before they are destroyed, on every
        // return. The originals were all read before the first write, so fields that overlap hold
        // the same bytes for the part they share.
        std::vector<FieldState>* fields;
        ~Restorer() {
            for (auto it = fields->rbegin(); it != fields->rend(); ++it)
                WriteAt(it->record->value, it->original);
        }
    } restorer{&fields};

    for (FieldState& field : fields) {
        if (field.size == 0 || field.record->type == PARAM_STRING) continue;
        // XOR with a value that is not zero changes every byte: 0x00 becomes 0x5A and 0xFF becomes
        // 0xA5.
        for (unsigned char& byte : field.expected) byte = static_cast<unsigned char>(byte ^ 0x5A);
        WriteAt(field.record->value, field.expected);
    }
    // No field is excepted here. The texts have not been written yet, so they are held to what was
    // first read from them.
    const std::string shared = Moved(fields, nullptr);
    if (!shared.empty())
        return Fail(message, "writing a new value into every parameter left " + shared +
                                 " holding another: parameters share storage");
    // Each text gets a letter other than the one before it, going back to 'a' after 'z', so one
    // text written over its neighbour can be seen.
    char letter = 'a';
    for (FieldState& field : fields) {
        if (field.record->type != PARAM_STRING) continue;
        std::vector<unsigned char> longest(VEK_PARAM_TEXT_SIZE, static_cast<unsigned char>(letter));
        longest.back() = '\0';
        letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
        // Kept for the later rounds too: when the next text is written, this field has to hold its
        // new letters still.
        field.expected = longest;
        WriteAt(field.record->value, longest);
        const std::string moved = Moved(fields, &field);
        if (!moved.empty())
            return Fail(
                message,
                Quoted(field.name) + " is a text parameter whose field is shorter than the " +
                    UnsignedText(VEK_PARAM_TEXT_SIZE) +
                    " bytes the host writes into it: " + UnsignedText(VEK_PARAM_TEXT_SIZE - 1) +
                    " characters and the terminator written there changed " + moved);
    }
    return true;
}

}  // namespace vekHost
