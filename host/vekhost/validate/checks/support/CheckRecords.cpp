// Lent records and the texts the SDK renders for records.
#include "vekhost/validate/checks/support/CheckRecords.h"

#include <charconv>
#include <cstddef>
#include <cstring>

#include "common/NumberFormat.h"
#include "driver/SlotCall.h"

namespace vekHost {

namespace {

// ---- FormatValue's rules ----------------------------------------------------

std::string FixedText(float number, int decimals) {
    char digits[400];  // the widest double in fixed notation with five decimals
    // std::to_chars pays no heed to the locale, so the decimal separator is a point everywhere. It
    // writes no terminator either, which is why the text is built up to result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(number),
                                      std::chars_format::fixed, decimals);
    return std::string(digits, result.ptr);
}

// Copies one element out with memcpy, so that value need not be aligned for T. index counts
// elements, not bytes.
template <typename T>
T ValueAt(const void* value, int32_t index) {
    T element;
    std::memcpy(&element, static_cast<const char*>(value) + index * sizeof(T), sizeof element);
    return element;
}

// Puts a blank behind each element and then drops the last one: 1.0 and 2.5 give "1.00 2.50 " and
// then "1.00 2.50". count must be at least 1, as pop_back needs a character to remove; the callers
// below pass 2 to 5. Vector floats get two decimals, where a single float gets five.
std::string VectorText(const void* value, int32_t count, bool floats) {
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text += (floats ? FixedText(ValueAt<float>(value, i), 2)
                        : IntText(ValueAt<int32_t>(value, i))) +
                " ";
    text.pop_back();  // the blank behind the last element
    return text;
}

// The text by type code, before the cut to length that ExpectedValueText makes. The value is read
// as the type says, so record.value must point to at least that many bytes, except for the codes
// that end in default, which never touch it.
std::string RenderedText(const vekParam& record) {
    switch (record.type) {
    case PARAM_STRING: {  // read no further than the text FormatValue keeps
        const char* text = static_cast<const char*>(record.value);
        return std::string(text, strnlen(text, VEK_VALUE_TEXT_SIZE));
    }
    case PARAM_INT: return IntText(ValueAt<int32_t>(record.value, 0));
    case PARAM_FLOAT: return FixedText(ValueAt<float>(record.value, 0), 5);
    case PARAM_COLOR: {
        // The four bytes are written as decimals from the highest to the lowest: 0xFF804020 gives
        // "255 128 64 32".
        const uint32_t color = ValueAt<uint32_t>(record.value, 0);
        return IntText(color >> 24) + " " + IntText((color >> 16) & 0xFF) + " " +
               IntText((color >> 8) & 0xFF) + " " + IntText(color & 0xFF);
    }
    case PARAM_FLOAT2:
    case PARAM_FLOAT3:
    case PARAM_FLOAT4:
    // The element count comes from the code itself, which needs the four codes to be consecutive:
    // PARAM_FLOAT4 lies two above PARAM_FLOAT2, and 2 + 2 makes 4 elements. The integer vectors
    // below count the same way.
    case PARAM_FLOAT5: return VectorText(record.value, record.type - PARAM_FLOAT2 + 2, true);
    case PARAM_INT2:
    case PARAM_INT3:
    case PARAM_INT4:
    case PARAM_INT5: return VectorText(record.value, record.type - PARAM_INT2 + 2, false);
    case PARAM_CUSTOM: {
        // Starts as an empty text, so a routine that writes nothing renders as nothing. What the
        // routine returns is not looked at.
        char text[VEK_VALUE_TEXT_SIZE] = "";
        vekParamRenderRoutine routine = nullptr;
        // A custom record keeps its routine's address in the integer field extra, so the bytes are
        // copied into a function pointer. FormatSampleList stores it the same way round.
        std::memcpy(&routine, &record.extra, sizeof routine);
        routine(text, record.value, 2);
        return std::string(text, strnlen(text, sizeof text));
    }
    default:  // PARAM_NOTEXT and codes outside 1 to 14
        return std::string();
    }
}

// ---- the host's records -----------------------------------------------------

// A lent record's table. A plug-in must never delete one; one that does
// frees nothing of the host's. Microsoft's deleting destructor takes the
// flags word and returns the object; g++'s two entries take nothing.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#endif
void* VEK_MEMBER_CALL DestroyWithFlags(void* record, uint32_t /*flags*/) { return record; }
void VEK_MEMBER_CALL Destroy(void* /*record*/) {}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// A function's address as a table entry. It is a template because the two kinds of destructor
// above have different signatures.
template <typename Function>
uintptr_t EntryOf(Function function) {
    uintptr_t entry = 0;
    static_assert(sizeof entry == sizeof function, "a function address fits a table entry");
    std::memcpy(&entry, &function, sizeof entry);
    return entry;
}

// The table a lent record points to, chosen by the layout of the plug-in's class object and not by
// the compiler that built the host. The arrays are static because records keep their address for
// as long as they live.
const uintptr_t* RecordTable(const vekDriver::SlotLayout& layout) {
    static const uintptr_t microsoft[] = {EntryOf(&DestroyWithFlags)};
    static const uintptr_t gnu[] = {EntryOf(&Destroy), EntryOf(&Destroy)};
    return layout.destroyTakesFlags ? microsoft : gnu;
}

// The render routine of the custom sample. It shows both its arguments in the text, so a wrong
// value pointer or mode can be seen: 41 and 2 give "custom 41 mode 2". The copy takes the
// terminator along.
int RenderCustomSample(char* text, void* value, int mode) {
    const std::string rendered =
        "custom " + IntText(ValueAt<int32_t>(value, 0)) + " mode " + IntText(mode);
    std::memcpy(text, rendered.c_str(), rendered.size() + 1);
    return 0;
}

}  // namespace

std::string ExpectedValueText(const vekParam& record) {
    std::string text = RenderedText(record);
    // The last of the VEK_VALUE_TEXT_SIZE bytes belongs to the terminator. RenderedText may return
    // one character more than fits for a long string, and it goes here.
    if (text.size() > VEK_VALUE_TEXT_SIZE - 1) text.resize(VEK_VALUE_TEXT_SIZE - 1);
    return text;
}

// Numbers count from 1 and are padded to two places: position 0 begins with a line break and " 1:
// ", position 9 with a line break and "10: ". The break stands before the line, so none follows
// the last one.
std::string ExpectedConsoleLine(int32_t position, const vekParam& record) {
    const std::string number = IntText(position + 1);
    return "\n" + std::string(number.size() < 2 ? 1 : 0, ' ') + number + ": " +
           std::string(record.name, strnlen(record.name, VEK_NAME_SIZE)) + " = " +
           ExpectedValueText(record);
}

// Follows the table as it is at the time of the call, lent records included. Line ends stand
// between lines only; the text does not finish with one.
std::string ExpectedAutosave(vekDriver::ClassObject module, const std::string& moduleText,
                             const std::string& lineEnd) {
    std::string text = "// *** Module autosave ***" + lineEnd + "module = " + moduleText;
    for (int32_t i = 0; i < module.ParamCountField(); ++i) {
        const vekParam* record = module.ParamsField()[i];
        const std::string name(record->name, strnlen(record->name, VEK_NAME_SIZE));
        const std::string value = ExpectedValueText(*record);
        // A record that renders as nothing is still listed, but commented out: "//name = " in
        // place of "name = value".
        text += lineEnd + (value.empty() ? "//" + name + " = " : name + " = " + value);
    }
    return text;
}

// ---- LentRecords --------------------------------------------------------------

struct LentRecords::Record {
    // Stands where a vekParam has its virtual table pointer, so that a virtual delete by the
    // plug-in lands in the host's harmless entries.
    const uintptr_t* table;
    char name[VEK_NAME_SIZE];
    int32_t type;
    void* value;
    intptr_t extra;
};
// Make hands a Record out as a vekParam, and the plug-in reads and writes it by vekParam's
// offsets. These checks stop the build when the two part.
VEK_LAYOUT_CHECKS_BEGIN
static_assert(sizeof(LentRecords::Record) == sizeof(vekParam),
              "a lent record is a vekParam's size");
static_assert(offsetof(LentRecords::Record, name) == offsetof(vekParam, name),
              "name at vekParam's offset");
static_assert(offsetof(LentRecords::Record, type) == offsetof(vekParam, type),
              "type at vekParam's offset");
static_assert(offsetof(LentRecords::Record, value) == offsetof(vekParam, value),
              "value at vekParam's offset");
static_assert(offsetof(LentRecords::Record, extra) == offsetof(vekParam, extra),
              "extra at vekParam's offset");
VEK_LAYOUT_CHECKS_END

LentRecords::LentRecords(vekDriver::ClassObject module) : module_(module) {
    // Taken before anything is lent: Restore puts back exactly this list, and its length becomes
    // the count again.
    for (int32_t i = 0; i < module.ParamCountField(); ++i)
        original_.push_back(module.ParamsField()[i]);
}

// Restore writes into the class object, so this object must end, or Restore be called, before the
// class object is deleted.
LentRecords::~LentRecords() { Restore(); }

// The record lives in records_ until this object ends, whether or not it is ever added. Being a
// deque, records_ does not move earlier records when a new one comes, so pointers already in the
// plug-in's table stay good.
vekParam* LentRecords::Make(const std::string& name, int32_t type, void* value, intptr_t extra) {
    Record& record = records_.emplace_back();
    record.table = RecordTable(module_.Layout());
    // The whole field is zeroed first and at most VEK_NAME_SIZE - 1 bytes are copied, so a name
    // that is too long is cut and still ends in a zero.
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name.data(),
                name.size() < VEK_NAME_SIZE ? name.size() : VEK_NAME_SIZE - 1);
    record.type = type;
    record.value = value;
    record.extra = extra;
    return reinterpret_cast<vekParam*>(&record);
}

// Goes through the class's own AddParam, so the plug-in's code places the record and counts it.
vekParam* LentRecords::Add(const std::string& name, int32_t type, void* value, intptr_t extra) {
    vekParam* record = Make(name, type, value, extra);
    module_.AddParam(record);
    return record;
}

// Works once; later calls, the destructor's among them, return at once. Lend nothing after it, for
// nothing would take it out again.
void LentRecords::Restore() {
    if (restored_) return;
    restored_ = true;
    // With no record made the table is left untouched. One made but not added still counts, since
    // the caller may have added it.
    if (records_.empty()) return;
    const int32_t count = module_.ParamCountField();
    // With 3 entries of its own and 2 lent, count is 5: slots 0 to 2 get the old entries back, 3
    // and 4 become null, and the count returns to 3. The count is set last, after the slots it
    // covered are cleared.
    for (int32_t i = 0; i < count; ++i)
        module_.SetParamEntry(i,
                              i < static_cast<int32_t>(original_.size()) ? original_[i] : nullptr);
    module_.SetParamCountField(static_cast<int32_t>(original_.size()));
}

// The samples point into *v, and so do records made from them, so *v must outlive both. The
// expected texts are written out by hand from the defaults of FormatSamples and hold only while
// those stand: 0.126 gives "0.13" and 0.004 gives "0.00".
std::vector<FormatSample> FormatSampleList(FormatSamples* v) {
    intptr_t routine = 0;
    const auto render = &RenderCustomSample;
    static_assert(sizeof routine == sizeof render, "extra holds a routine's address");
    std::memcpy(&routine, &render, sizeof routine);
    return {
        {"vekcheck_string", PARAM_STRING, v->text, -1, "sample text"},
        {"vekcheck_string_empty", PARAM_STRING, v->emptyText, -1, ""},
        {"vekcheck_int", PARAM_INT, &v->integer, -1, "-5"},
        {"vekcheck_float", PARAM_FLOAT, &v->real, -1, "-1.00000"},
        {"vekcheck_float_300", PARAM_FLOAT, &v->bigReal, -1, "300.00000"},
        {"vekcheck_color", PARAM_COLOR, &v->color, -1, "255 128 64 32"},
        {"vekcheck_float2", PARAM_FLOAT2, v->float2, -1, "1.00 2.50"},
        {"vekcheck_float3", PARAM_FLOAT3, v->float3, -1, "1.00 0.50 -2.00"},
        {"vekcheck_float4", PARAM_FLOAT4, v->float4, -1, "0.13 -0.37 10.00 0.00"},
        {"vekcheck_float5", PARAM_FLOAT5, v->float5, -1, "1.00 2.00 3.00 4.00 5.00"},
        {"vekcheck_int2", PARAM_INT2, v->int2, -1, "7 -3"},
        {"vekcheck_int3", PARAM_INT3, v->int3, -1, "0 -1 2147483647"},
        {"vekcheck_int4", PARAM_INT4, v->int4, -1, "-2147483648 4 5 6"},
        {"vekcheck_int5", PARAM_INT5, v->int5, -1, "1 2 3 4 5"},
        {"vekcheck_notext", PARAM_NOTEXT, &v->nothing, -1, ""},
        {"vekcheck_custom", PARAM_CUSTOM, &v->custom, routine, "custom 41 mode 2"},
        {"vekcheck_code0", 0, &v->nothing, -1, ""},
        {"vekcheck_code15", 15, &v->nothing, -1, ""},
        {"vekcheck_code_minus1", -1, &v->nothing, -1, ""},
    };
}

void AddSamples(LentRecords* lent, const std::vector<FormatSample>& samples) {
    for (const FormatSample& sample : samples)
        lent->Add(sample.name, sample.type, sample.value, sample.extra);
}

}  // namespace vekHost
