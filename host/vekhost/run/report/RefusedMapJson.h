// RefusedMapJson.h - a map the reader refused, as the one JSON object that
// run --json writes in place of its report, so that a tool reading the
// report learns where and why rather than finding nothing.
//
//   { "file": "maps/a.map", "line": 9, "column": 1, "message": "expected ..." }
//
// line and column are null for a file that could not be read at all.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_REFUSEDMAPJSON_H
#define VEKHOST_VEKHOST_RUN_REPORT_REFUSEDMAPJSON_H

#include <cstdio>
#include <string_view>

#include "mapfile/MapParser.h"

namespace vekHost {

// False when it could not all be written. out stays open.
bool WriteRefusedMapJson(std::string_view mapPath, const MapParseResult& map, std::FILE* out);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_REFUSEDMAPJSON_H
