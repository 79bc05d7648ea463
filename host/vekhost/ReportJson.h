// ReportJson.h - the run's report as one JSON object, with the same
// content as the text report.
//
//   { "map", "plugin", "class", "module", "autosave", "frames",
//     "entities": [{index, line, classname, position, brushModel, result}],
//     "console", "projectors": [...], "lights": [...],
//     "shaders": {created, destroyed, live, badDestroys, list: [...]},
//     "brushModels": {draws: [...], byModel: [...]},
//     "leakTracker": {clean, allocated, freed, live, ..., report},
//     "save", "backup", "clean", "problems": [...] }
//
// Colors are "0xAARRGGBB" texts, positions and axes [x, y, z] arrays,
// brush models numbers (-1 for none); a NaN or infinite float is null.
#ifndef VEKHOST_VEKHOST_REPORTJSON_H
#define VEKHOST_VEKHOST_REPORTJSON_H

#include <string>

#include "RunRecord.h"

namespace vekHost {

// The JSON text, indented, ending in a line break. Texts that are not
// UTF-8 have their bad bytes replaced.
std::string RenderJsonReport(const RunRecord& record);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_REPORTJSON_H
