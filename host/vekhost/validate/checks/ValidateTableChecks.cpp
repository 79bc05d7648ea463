// The parameter table every plug-in inherits from the SDK, checked through
// the class's slots with records the validator lends to the table.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "common/AsciiNames.h"
#include "common/NumberFormat.h"
#include "common/ReadWholeFile.h"
#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "platform/HostPlatform.h"
#include "vekhost/validate/checks/CheckRecords.h"
#include "vekhost/validate/checks/CheckSession.h"
#include "vekhost/validate/checks/ValidateCheckHelpers.h"
#include "vekhost/validate/checks/ValidateContractChecks.h"

namespace vekHost {

using vekDriver::ClassObject;

namespace {

// Tests the parameter table through the class object's own slots and sets the outcome against
// names, texts, addresses and file bytes worked out on the validator's side. The checks open a
// CheckSession, call Create and, for lookup, sorting, formatting, printing, growth and saving,
// lend records to the table through LentRecords. What PrintParams writes is read back from the
// captured console, so that capture must be on, and table growth is followed through the leak
// tracker and the journal. The text-field check works on the plug-in's own values instead and puts
// them back at the end.
constexpr std::size_t kTextFieldSize = 64;  // the host writes up to 63 characters and the terminator

// Splits at each lineEnd and keeps what follows the last one, so "a\nb\n" gives "a", "b" and an
// empty line, and an empty text gives one empty line. lineEnd must not be empty: find would stop
// at begin for ever and the loop would not end.
std::vector<std::string> Lines(const std::string& text, const std::string& lineEnd) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t stop = text.find(lineEnd, begin);
        if (stop == std::string::npos) {
            lines.push_back(text.substr(begin));
            return lines;
        }
        lines.push_back(text.substr(begin, stop - begin));
        begin = stop + lineEnd.size();
    }
}

// The first line where got and expected part, as a message; empty when
// they are the same text.
std::string FirstDifference(const std::string& got, const std::string& expected,
                            const std::string& lineEnd, const char* what) {
    if (got == expected) return std::string();
    const std::vector<std::string> gotLines = Lines(got, lineEnd);
    const std::vector<std::string> wanted = Lines(expected, lineEnd);
    for (std::size_t i = 0; i < std::max(gotLines.size(), wanted.size()); ++i) {
        const std::string at = std::string(what) + " line " + UnsignedText(i + 1);
        if (i >= gotLines.size()) return at + " is missing; it must read " + Quoted(wanted[i]);
        if (i >= wanted.size()) return at + " " + Quoted(gotLines[i]) + " is one too many";
        if (gotLines[i] != wanted[i]) return at + " reads " + Quoted(gotLines[i]) + " where it must read " + Quoted(wanted[i]);
    }
    return std::string(what) + " differs in its line ends";
}

// Adds the samples in list order behind the records already there; CheckFormatValue relies on
// sample k standing at its first position plus k.
void AddSamples(LentRecords* lent, const std::vector<FormatSample>& samples) {
    for (const FormatSample& sample : samples) lent->Add(sample.name, sample.type, sample.value, sample.extra);
}

bool IsLiveBlock(const void* address) {
    for (const nyMemLeak::Block& block : nyMemLeak::LiveBlocks())
        if (block.address == address) return true;
    return false;
}

// The first journal entry from `from` on of function with address as its
// first argument, or npos.
std::size_t FindTrackerCall(std::size_t from, const char* function, const void* address) {
    const std::vector<nyJournal::Entry>& entries = nyJournal::Entries();
    // The journal keeps arguments as text, so the address is put into the same form before
    // comparing. Starting at from matters because an allocator may hand out an address again, and
    // an older call on it would otherwise match.
    const std::string text = nyJournal::ArgPointer(address);
    for (std::size_t i = from; i < entries.size(); ++i)
        if (entries[i].function == function && !entries[i].args.empty() && entries[i].args[0] == text) return i;
    return std::string::npos;
}

std::size_t ValueSize(int32_t type) {
    switch (type) {
        case PARAM_STRING: return kTextFieldSize;
        case PARAM_INT: case PARAM_FLOAT: case PARAM_COLOR: return 4;
        case PARAM_FLOAT2: case PARAM_FLOAT3: case PARAM_FLOAT4: case PARAM_FLOAT5:
            // The code's distance from the first of its group gives the component count:
            // PARAM_FLOAT2 is 4 * (0 + 2) = 8 bytes and PARAM_FLOAT5 is 4 * (3 + 2) = 20. This
            // holds only while the four codes follow one another, and the same goes for the int
            // group below.
            return 4 * static_cast<std::size_t>(type - PARAM_FLOAT2 + 2);
        case PARAM_INT2: case PARAM_INT3: case PARAM_INT4: case PARAM_INT5:
            return 4 * static_cast<std::size_t>(type - PARAM_INT2 + 2);
        default: return 0;  // nothing the host knows how to write
    }
}

std::string BackupSuffix(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    if (local == nullptr) return std::string();
    char suffix[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions; without the second, the
    // first month would print as 00. The format must stay the one backup_file uses, since
    // CheckBackupName compares whole names.
    std::snprintf(suffix, sizeof suffix, ".%dy%02dm%02dd_%02d_%02d_%02d", local->tm_year + 1900, local->tm_mon + 1,
                  local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec);
    return suffix;
}

std::vector<std::string> FilesBeginning(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && name.find(VEK_SAVE_TEMP_SUFFIX) == std::string::npos)
            names.push_back(name);
    }
    return names;
}

std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

// ---- lookup and order ---------------------------------------------------------

bool CheckNameLookup(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    module.Create();
    // The plug-in's own names in capitals are the param-table check's.
    int32_t value = 0;
    // lent is declared after session and value, so it is destroyed before them, while the class
    // object and the storage behind its records still exist; the other checks that lend records
    // keep this order too. The records can share one value because only their names are asked
    // about.
    LentRecords lent(module);
    vekParam* mixed = lent.Add("vekcheck_Mixed", PARAM_INT, &value);
    // '[' and '{' are 5B and 7B in hexadecimal, 20 apart just like 'A' and 'a', so a fold that
    // sets that bit in every byte would confuse them. The bytes C0 and E0, asked about through the
    // next record, are the same distance apart.
    vekParam* bracket = lent.Add("vekcheck_[", PARAM_INT, &value);
    vekParam* high = lent.Add("vekcheck_\xC0", PARAM_INT, &value);
    vekParam* twin = lent.Add("vekcheck_twin", PARAM_INT, &value);
    lent.Add("VEKCHECK_TWIN", PARAM_INT, &value);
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
        {"vekcheck_\xE0", nullptr, "only A-Z fold, whatever the locale: bytes above 127 stay as they are"},
        {"vekcheck_mixe", nullptr, "the whole name must match"},
        {"vekcheck_mixedx", nullptr, "the whole name must match"},
        {"Vekcheck_Twin", twin, "of two names equal under folding the one nearer the front is found"},
    };
    for (const Question& question : questions) {
        vekParam* found = Lookup(module, question.name);
        // Records are compared by address, as the twins' names are equal once folded and a folded
        // name could not tell which one was found.
        if (found == question.answer) continue;
        const std::string asked = "GetParam(" + Quoted(question.name) + ")";
        const std::string wanted = question.answer == nullptr ? "nothing" : Quoted(NameOf(question.answer));
        const std::string got = found == nullptr ? "nothing" : Quoted(NameOf(found));
        return Fail(message, asked + " found " + got + " where it must find " + wanted + ": " + question.rule);
    }
    return true;
}

bool CheckSortOrder(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    module.Create();
    int32_t value = 0;
    LentRecords lent(module);
    // Each pair below sorts the other way when a rule is broken: capitals
    // left unfolded, signed bytes, a prefix after its longer names.
    for (const char* name : {"vekcheckz", "vekcheck\xE9", "vekcheckA", "vekcheck_a", "vekcheck{", "vekcheck__",
                             "vekcheck", "vekcheck[", "vekcheck_"})
        lent.Add(name, PARAM_INT, &value);
    std::vector<vekParam*> before(module.ParamsField(), module.ParamsField() + module.ParamCountField());
    // The nine lent names must come out in the order vekcheck, vekcheck[, vekcheck_, vekcheck__,
    // vekcheck_a, vekcheckA, vekcheckz, vekcheck{ and last the one ending in byte E9, with the
    // plug-in's own names sorted in among them.
    module.SortParams();
    std::vector<vekParam*> after;
    for (int32_t i = 0; i < module.ParamCountField(); ++i) after.push_back(module.GetParam(static_cast<int>(i)));
    // Sorting both copies by address compares the tables as sets that count repeats: records a, b,
    // c turned into a, a, c keep the count but are caught here. The order test below would let
    // that pass.
    std::vector<vekParam*> sortedBefore = before, sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    if (sortedBefore != sortedAfter) return Fail(message, "SortParams lost or doubled records of the table");
    for (std::size_t i = 1; i < after.size(); ++i) {
        if (after[i - 1] == nullptr || after[i] == nullptr) continue;
        const std::string first = NameOf(after[i - 1]), second = NameOf(after[i]);
        // Neighbours are enough, since the order carries over from pair to pair. Equal names pass
        // either way round, as only a result above 0 is a fault.
        if (CompareAsciiNames(first, second) > 0)
            return Fail(message, Quoted(first) + " stands before " + Quoted(second) +
                                     " after SortParams: names sort byte by byte as unsigned values with A-Z "
                                     "folded to a-z, so '_' comes before the letters and a name before the "
                                     "longer names it begins");
    }
    return true;
}

// ---- value texts and console lines --------------------------------------------

bool CheckFormatValue(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    module.Create();
    FormatSamples values;
    const std::vector<FormatSample> samples = FormatSampleList(&values);
    LentRecords lent(module);
    const int32_t first = module.ParamCountField();
    AddSamples(&lent, samples);
    // FormatValue is not called directly: its text is read from what PrintParams prints. Earlier
    // output must go first, because the lines are found by their number.
    nyConsole::ClearCaptured();
    module.PrintParams();
    const std::vector<std::string> lines = Lines(nyConsole::Captured(), "\n");
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const FormatSample& sample = samples[k];
        const std::size_t line = static_cast<std::size_t>(first) + k + 1;  // after the leading line break
        const std::string named = std::string(sample.name) + " = ";
        const std::string what = "FormatValue of " + Quoted(sample.name) + " (type code " + IntText(sample.type) + ")";
        const std::size_t at = line < lines.size() ? lines[line].find(named) : std::string::npos;
        if (at == std::string::npos)
            return Fail(message, "PrintParams printed no line for " + Quoted(sample.name) + " at position " +
                                     IntText(static_cast<int32_t>(line)));
        const std::string text = lines[line].substr(at + named.size());
        if (text != sample.text)
            return Fail(message, what + " gave " + Quoted(text) + " where it must give " + Quoted(sample.text) +
                                     (sample.type == PARAM_CUSTOM
                                          ? " (the routine in extra, called with the text, the value address and 2)"
                                          : ""));
    }
    return true;
}

bool CheckPrintParams(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    module.Create();
    FormatSamples values;
    LentRecords lent(module);
    AddSamples(&lent, FormatSampleList(&values));  // past ten lines, so the numbers fill their width
    std::string expected;
    // The position i is used as the number even after a null record, so such a gap leaves a
    // missing number and does not renumber the rest.
    for (int32_t i = 0; i < module.ParamCountField(); ++i)
        if (const vekParam* record = module.ParamsField()[i]) expected += ExpectedConsoleLine(i, *record);
    nyConsole::ClearCaptured();
    module.PrintParams();
    const std::string problem = FirstDifference(nyConsole::Captured(), expected, "\n", "console");
    if (!problem.empty()) return Fail(message, problem + " (each line \"\\n%2d: %s = %s\")");
    return true;
}

// ---- growth -----------------------------------------------------------------------

bool CheckTableGrowth(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    module.Create();
    int32_t value = 0;
    LentRecords lent(module);
    std::vector<vekParam*> expected = lent.Original();
    const int32_t start = module.ParamCountField();
    // With 7 parameters, (0 + 2) * 10 + 1 = 21, so entries 8 to 21 are added and the table is full
    // at 10 and at 20. With exactly 10 the target is 31 and the table is full at 10, 20 and 30.
    const int32_t target = (start / 10 + 2) * 10 + 1;  // past two more multiples of ten
    for (int32_t count = start; count < target; ++count) {
        const std::string adding = "adding entry " + IntText(count + 1);
        vekParam* const* before = module.ParamsField();
        vekParam* record = lent.Make("vekcheck_grow_" + IntText(count + 1), PARAM_INT, &value);
        // Journal entries from here on belong to this one AddParam call, so the tracker calls
        // found below cannot come from an earlier growth.
        const std::size_t mark = nyJournal::Entries().size();
        module.AddParam(record);
        expected.push_back(record);
        vekParam* const* after = module.ParamsField();
        if (module.ParamCountField() != count + 1)
            return Fail(message, adding + " left paramCount at " + IntText(module.ParamCountField()));
        // Room comes in tens, so a count of 0, 10 or 20 means no slot is free and this call must
        // move the table. At 11 there is room up to 20 and the address has to stay.
        if (count % 10 == 0) {
            const std::string grown = adding + " grew the table to " + AddressText(after);
            if (after == before)
                return Fail(message, adding + " kept the table, which had room for " + IntText(count) +
                                         " entries: it must grow by ten when full");
            if (!IsLiveBlock(after)) return Fail(message, grown + ", a block the leak tracker does not hold");
            const std::size_t taken = FindTrackerCall(mark, "vekMemLeak_Alloc", after);
            if (before != nullptr) {
                const std::size_t released = FindTrackerCall(mark, "vekMemLeak_Free", before);
                if (IsLiveBlock(before) || released == std::string::npos)
                    return Fail(message, grown + " but did not release the old table " + AddressText(before));
                // Journal positions give the order of the calls. With the new block at 40 the
                // release must come at 41 or later, as the entries have to be copied out of the
                // old block while it is still held. If no vekMemLeak_Alloc is found, taken is npos
                // and this test fails the plug-in as well.
                if (released < taken)
                    return Fail(message, grown + " after releasing the old table: its entries were copied "
                                                 "from a released block");
            }
        } else if (after != before) {
            return Fail(message, adding + " moved the table, which had room for it: the table holds paramCount "
                                          "rounded up to ten and grows only when full");
        }
        // The whole table is read again after each addition, not just the new position, so a
        // growth that loses or shifts older entries is caught at that step.
        for (int32_t i = 0; i <= count; ++i)
            if (after[i] != expected[static_cast<std::size_t>(i)])
                return Fail(message, "after " + adding + ", position " + IntText(i) +
                                         " does not hold the record added there");
    }
    return true;
}

// ---- files ------------------------------------------------------------------------

bool CheckSaveBytes(const CheckContext& context, std::string* message) {
    const std::string path = (std::filesystem::path(context.scratchFolder) / "vekcheck-autosave.txt").string();
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, path, message)) return false;
    ClassObject module = session.Module();
    module.Create();
    const std::string lineEnd = vekHostPlatform::TextFileLineEnd();
    FormatSamples values;
    LentRecords lent(module);
    AddSamples(&lent, FormatSampleList(&values));
    // Twice: with the lent records, then without them into the same file,
    // which must hold only the second text.
    for (int pass = 1; pass <= 2; ++pass) {
        // Worked out anew in each pass and before Save, because Restore has changed the table in
        // between.
        const std::string expected = ExpectedAutosave(module, "validate", lineEnd);
        const int saved = module.Save(nullptr);
        if (saved != 1) return Fail(message, "Save(null) to " + path + " returned " + IntText(saved));
        std::string bytes, error;
        if (!ReadWholeFile(path, &bytes, &error)) return Fail(message, "Save returned 1: " + error);
        std::string problem = FirstDifference(bytes, expected, lineEnd, "autosave");
        if (!problem.empty() && WithoutCarriageReturns(bytes) == WithoutCarriageReturns(expected))
            problem = std::string("the autosave file's line breaks are not a text-mode stream's (") +
                      (lineEnd == "\n" ? "LF" : "CR LF") + " here)";
        if (!problem.empty())
            return Fail(message, (pass == 2 ? "saving again to the same file: " : "") + problem);
        // After pass 1 the table is shorter, so a Save that did not cut the old file off would
        // leave surplus lines for pass 2 to find. Restore runs again at the end of pass 2, and
        // must accept having nothing left to take out.
        lent.Restore();
    }
    return true;
}

bool CheckBackupName(const CheckContext& context, std::string* message) {
    const std::filesystem::path folder(context.scratchFolder);
    const std::string savedName = "vekcheck-backup.txt";
    const std::string path = (folder / savedName).string();
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, path, message)) return false;
    ClassObject module = session.Module();
    module.Create();

    const std::string missingName = "vekcheck-missing.txt";
    std::vector<char> missing = vekDriver::WritableText((folder / missingName).string());
    const int missingResult = module.backup_file(missing.data());
    if (missingResult != 0 || !FilesBeginning(folder, missingName).empty())
        return Fail(message, "backup_file of a file that does not exist returned " + IntText(missingResult) +
                                 " or made a file; it must return 0 and make nothing");

    if (module.Save(nullptr) != 1) return Fail(message, "Save(null) to " + path + " returned 0");
    std::string saved, error;
    if (!ReadWholeFile(path, &saved, &error)) return Fail(message, "Save returned 1: " + error);
    std::vector<char> target = vekDriver::WritableText(path);
    // The name holds whole seconds and the clock may tick during the call, so the time is taken on
    // both sides and each second between is accepted: 100 before and 102 after allow three names.
    // wanted shows the first of them in the messages.
    const std::time_t before = std::time(nullptr);
    const int result = module.backup_file(target.data());
    const std::time_t after = std::time(nullptr);
    if (result == 0) return Fail(message, "backup_file(" + path + ") returned 0");

    // The dot at the end of the prefix leaves out the saved file itself. Exactly one match is
    // asked for, so the scratch folder must not hold a backup of this name from an earlier run.
    const std::vector<std::string> made = FilesBeginning(folder, savedName + ".");
    const std::string wanted = savedName + BackupSuffix(before);
    if (made.size() != 1)
        return Fail(message, "backup_file made " + UnsignedText(made.size()) + " files beside " + savedName +
                                 "; it must make one, named like " + Quoted(wanted));
    bool named = false;
    for (std::time_t second = before; second <= after && !named; ++second)
        named = made[0] == savedName + BackupSuffix(second);
    if (!named)
        return Fail(message, "the backup is named " + Quoted(made[0]) + "; made at that moment it must be " +
                                 Quoted(wanted) +
                                 ": the path and \".%dy%02dm%02dd_%02d_%02d_%02d\" of the local date and time");
    std::string copy, again;
    if (!ReadWholeFile((folder / made[0]).string(), &copy, &error) || copy != saved)
        return Fail(message, "the backup " + Quoted(made[0]) + " does not hold the file's bytes");
    if (!ReadWholeFile(path, &again, &error) || again != saved)
        return Fail(message, "backup_file changed the file it copied");
    return true;
}

// ---- text fields ------------------------------------------------------------------

namespace {

// One parameter as CheckTextFields follows it. original and expected are size bytes long and start
// equal; expected is changed together with each write into the plug-in, so it keeps saying what
// the field must hold.
struct FieldState {
    vekParam* record;
    std::string name;
    std::size_t size;                      // bytes the host writes; 0 for none
    std::vector<unsigned char> original;   // as found, restored at the end
    std::vector<unsigned char> expected;   // what must be read there now
};

std::vector<unsigned char> BytesAt(const void* address, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(address);
    return std::vector<unsigned char>(bytes, bytes + size);
}

void WriteAt(void* address, const std::vector<unsigned char>& bytes) {
    std::memcpy(address, bytes.data(), bytes.size());
}

// A text field is compared as the text it holds; other values byte by byte.
bool Holds(const FieldState& field) {
    if (field.record->type != PARAM_STRING) return BytesAt(field.record->value, field.size) == field.expected;
    const char* text = static_cast<const char*>(field.record->value);
    // strnlen stops at the field's end when there is no terminator. Bytes behind the terminator
    // are ignored, so a field whose leftovers there differ still holds its text.
    const std::size_t length = strnlen(text, kTextFieldSize);
    const auto* wanted = reinterpret_cast<const char*>(field.expected.data());
    return length == strnlen(wanted, kTextFieldSize) && std::memcmp(text, wanted, length) == 0;
}

// The names of the fields, other than except, that no longer hold what they
// must, quoted and joined; empty when none moved.
std::string Moved(const std::vector<FieldState>& fields, const FieldState* except) {
    // except is told apart by address, so it must point into fields itself; null leaves no field
    // out.
    std::vector<std::string> moved;
    for (const FieldState& field : fields)
        if (&field != except && field.size != 0 && !Holds(field)) moved.push_back(Quoted(field.name));
    std::string text;
    for (std::size_t i = 0; i < moved.size(); ++i)
        text += (i == 0 ? "" : i + 1 == moved.size() ? " and " : ", ") + moved[i];
    return text;
}

}  // namespace

bool CheckTextFields(const CheckContext& context, std::string* message) {
    CheckSession session;
    if (!session.Open(context.pluginPath, context.abi, "", message)) return false;
    ClassObject module = session.Module();
    module.Create();
    std::vector<FieldState> fields;
    for (int32_t i = 0; i < module.ParamCountField(); ++i) {
        vekParam* record = module.ParamsField()[i];
        if (record == nullptr || record->value == nullptr) continue;
        FieldState field{record, NameOf(record), ValueSize(record->type), {}, {}};
        // The originals are all read before the first write, so fields that overlap still get
        // their right bytes back.
        field.original = BytesAt(record->value, field.size);
        field.expected = field.original;
        fields.push_back(field);
    }
    // Whatever is found, the class leaves with the values it had.
    struct Restorer {
        std::vector<FieldState>* fields;
        // restorer is declared after fields and session, so its destructor runs before theirs on
        // every return from here on, while the class object whose values it writes still exists.
        ~Restorer() {
            for (auto it = fields->rbegin(); it != fields->rend(); ++it) WriteAt(it->record->value, it->original);
        }
    } restorer{&fields};

    for (FieldState& field : fields) {
        // Text fields are left for the second loop, but Moved compares them after this one too,
        // against the text they had at the start.
        if (field.size == 0 || field.record->type == PARAM_STRING) continue;
        for (unsigned char& byte : field.expected) byte = static_cast<unsigned char>(byte ^ 0x5A);
        WriteAt(field.record->value, field.expected);
    }
    const std::string shared = Moved(fields, nullptr);
    if (!shared.empty())
        return Fail(message, "writing a new value into every parameter left " + shared +
                                 " holding another: parameters share storage");
    char letter = 'a';
    for (FieldState& field : fields) {
        if (field.record->type != PARAM_STRING) continue;
        // 63 letters and the terminator fill all 64 bytes, the most the host writes. The letter
        // changes from field to field, so text that runs into a neighbouring text field differs
        // from what that one must hold; after z it starts again at a.
        std::vector<unsigned char> longest(kTextFieldSize, static_cast<unsigned char>(letter));
        longest.back() = '\0';
        letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
        field.expected = longest;
        WriteAt(field.record->value, longest);
        const std::string moved = Moved(fields, &field);
        if (!moved.empty())
            return Fail(message, Quoted(field.name) + " is a text parameter whose field is shorter than the " +
                                     UnsignedText(kTextFieldSize) + " bytes the host writes into it: 63 characters "
                                     "and the terminator written there changed " + moved);
    }
    return true;
}

}  // namespace vekHost
