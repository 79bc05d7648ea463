// The refused map's place and message through the report's JSON stream.
#include "vekhost/run/report/RefusedMapJson.h"

#include "writers/JsonStream.h"

namespace vekHost {

// Streams the four keys straight to out in a fixed order. An errorLine of 0 means the failure has
// no place, so it turns both line and column to null, and the result is whatever Finish reports.
bool WriteRefusedMapJson(std::string_view mapPath, const MapParseResult& map, std::FILE* out) {
    JsonStream json(out);
    json.BeginObject();
    json.PlainKey("file");
    json.Text(mapPath);
    const bool placed = map.errorLine != 0;
    json.PlainKey("line");
    if (placed)
        json.Unsigned(map.errorLine);
    else
        json.Null();
    json.PlainKey("column");
    if (placed)
        json.Unsigned(map.errorColumn);
    else
        json.Null();
    json.PlainKey("message");
    json.Text(map.errorMessage);
    json.EndObject();
    return json.Finish();
}

}  // namespace vekHost
