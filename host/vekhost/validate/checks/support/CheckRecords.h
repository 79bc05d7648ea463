// CheckRecords.h - parameter records the validator makes itself, in the
// host's 80-byte layout, to lend to a plug-in's table with AddParam; and
// the value text the SDK's FormatValue must give any record.
#ifndef VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKRECORDS_H
#define VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKRECORDS_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "driver/ClassObject.h"
#include "vekQModule.h"

namespace vekHost {

// What FormatValue writes for record: the rules every plug-in inherits
// from the SDK, at most VEK_VALUE_TEXT_SIZE - 1 characters.
std::string ExpectedValueText(const vekParam& record);

// One line of PrintParams for the record at position (from 0).
std::string ExpectedConsoleLine(int32_t position, const vekParam& record);

// The autosave text Save writes for module's table, with lineEnd for each
// line break ("\n", or "\r\n" where text files end lines so).
std::string ExpectedAutosave(vekDriver::ClassObject module, const std::string& moduleText,
                             const std::string& lineEnd);

// Records lent to a class object's table. The host owns them (the plug-in
// must never delete one); Restore, or the end of this object, takes them
// out again and puts back the table's own entries and paramCount, so that
// the class object can be deleted as it came. Outlive no class object.
class LentRecords {
public:
    explicit LentRecords(vekDriver::ClassObject module);
    ~LentRecords();
    LentRecords(const LentRecords&) = delete;
    LentRecords& operator=(const LentRecords&) = delete;

    // A new record, added with the class's AddParam. value must outlive
    // this object.
    vekParam* Add(const std::string& name, int32_t type, void* value, intptr_t extra = -1);
    // A record made but not added, for the caller to add.
    vekParam* Make(const std::string& name, int32_t type, void* value, intptr_t extra = -1);

    void Restore();
    // The table's own entries, in the order they had when this was made.
    const std::vector<vekParam*>& Original() const { return original_; }

    struct Record;  // the 80 bytes, declared with the host's offsets and checked against vekParam's

private:
    vekDriver::ClassObject module_;
    std::vector<vekParam*> original_;
    std::deque<Record> records_;  // addresses stay put as it grows
    bool restored_ = false;
};

// Values of every type code, with the texts FormatValue must give them.
struct FormatSamples {
    char text[VEK_PARAM_TEXT_SIZE] = "sample text";
    char emptyText[VEK_PARAM_TEXT_SIZE] = "";
    int32_t integer = -5;
    float real = -1.0f;
    float bigReal = 300.0f;
    uint32_t color = 0xFF804020u;
    float float2[2] = {1.0f, 2.5f};
    float float3[3] = {1.0f, 0.5f, -2.0f};
    float float4[4] = {0.126f, -0.374f, 10.0f, 0.004f};
    float float5[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    int32_t int2[2] = {7, -3};
    int32_t int3[3] = {0, -1, 2147483647};
    int32_t int4[4] = {-2147483647 - 1, 4, 5, 6};
    int32_t int5[5] = {1, 2, 3, 4, 5};
    int32_t nothing = 0;
    int32_t custom = 41;
};

struct FormatSample {
    const char* name;
    int32_t type;
    void* value;
    intptr_t extra;
    const char* text;  // what FormatValue must write
};

// One sample of every type code 1 to 14 (strings twice: with and without
// text), and of the codes 0, 15 and -1 that render nothing. The custom
// sample's routine writes "custom 41 mode 2" from its value and mode.
std::vector<FormatSample> FormatSampleList(FormatSamples* values);

// Lends a record of each sample to the table.
void AddSamples(LentRecords* lent, const std::vector<FormatSample>& samples);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_VALIDATE_CHECKS_SUPPORT_CHECKRECORDS_H
