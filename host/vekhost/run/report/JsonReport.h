// JsonReport.h - the run's report as one JSON object, with the same
// content as the text report.
//
//   { "map", "plugin", "class", "module", "autosave", "frames",
//     "entities": [{index, line, classname, position, brushModel, result}],
//     "console", "projectors": [...], "projectorRequests",
//     "lights": [...], "lightRequests",
//     "shaders": {created, destroyed, live, badDestroys, list: [...]},
//     "brushModels": {draws (how many), byModel: [{model, draws}]},
//     "leakTracker": {clean, allocated, freed, live, ..., report},
//     "save", "backup", "clean", "problems": [...] }
//
// Colors are "0xAARRGGBB" texts, positions and axes [x, y, z] arrays (a
// projector's "axis" as the plug-in passed it, in the engine's frame, and
// its "mapAxis" in the map's: PlanRole.h's MapFrameOf),
// brush models numbers (-1 for none); a NaN or infinite float is null. The
// lists hold the requests made while the world was built; the request
// counts include those made during the draw events.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_JSONREPORT_H
#define VEKHOST_VEKHOST_RUN_REPORT_JSONREPORT_H

#include <cstdio>
#include <string>

#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

// The JSON text, indented, ending in a line break, written to out as it is
// made, so that its memory does not grow with the map. Texts that are not
// UTF-8 have each run of bad bytes replaced by one U+FFFD. False when out failed.
bool WriteJsonReport(const RunRecord& record, std::FILE* out);

// The same text, whole, for a caller that embeds it.
std::string JsonReportText(const RunRecord& record);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_JSONREPORT_H
