// TextReport.h - the run's report as text: the plug-in's console text, then
// tables of what the engine was asked for, then the leak tracker's summary
// and the result.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_TEXTREPORT_H
#define VEKHOST_VEKHOST_RUN_REPORT_TEXTREPORT_H

#include <cstdio>
#include <string>

#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

// The text report written to out; false when out failed.
bool WriteTextReport(const RunRecord& record, std::FILE* out);

// "*3" for a brush model, "none" for kNoBrushModel, the number otherwise.
void AppendBrushModelText(std::string* text, int32_t model);
std::string BrushModelText(int32_t model);

// "-1" as "?" (no entity of the class), otherwise the map index.
void AppendEntityText(std::string* text, long long entity);
std::string EntityText(long long entity);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_TEXTREPORT_H
