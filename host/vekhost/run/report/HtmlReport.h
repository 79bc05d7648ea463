// HtmlReport.h - a run as one self-contained web page to explore: the
// plan's geometry, the entities and their requests drawn over it by the
// page's own script, pan and zoom, layers, a search, and each entity's
// keys and requests on hover.
//
// The page holds everything it needs: the style and the script are built
// into vekhost, the data is one inline JSON block
// (<script type="application/json" id="run-data">) in which every '<',
// '>' and '&' is written as \u003c, \u003e and \u0026, so no text of the
// map can close the block. The script puts map text into the page with
// textContent only.
//
// The plan under the markers is RenderSvgPlan's, of the record with the
// entities' positions and the requests taken out: the level's geometry,
// its scale bar and legend. Markers, labels, light radii and projector
// reach are the page's, made from the data block, so that each one is an
// element the page can find, show, hide and point at.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_HTMLREPORT_H
#define VEKHOST_VEKHOST_RUN_REPORT_HTMLREPORT_H

#include <string>
#include <string_view>
#include <vector>

#include "mapfile/MapParser.h"
#include "vekhost/run/RunRecord.h"

namespace vekHost {

// map is the parse the record was made from, for the entities' keys; an
// entity past its end shows none. The plug-in may have written into its
// entities' values, which point into the parse's bytes: asRead, a copy of
// those bytes taken before the run, gives the values as the map has them,
// and the page shows what the plug-in left beside any value it changed.
// Empty asRead: the values as they are now.
std::string RenderHtmlPage(const RunRecord& record, const MapParseResult& map,
                           std::string_view asRead);

// A JSON string of text, quotes included: bytes that are not UTF-8 become
// U+FFFD, control characters \u escapes, and '<', '>' and '&' \u escapes
// too, so that the text may stand inside a <script> element.
void AppendScriptJsonString(std::string* out, std::string_view text);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_HTMLREPORT_H
