// HtmlReport.h - a run as one self-contained web page to explore: the
// plan drawn on a canvas by the page's own script over the run's data
// (PageData.h), pan and zoom, top, front and side views, a height band,
// layers, a filter and a colour per class, a search, the entities stacked
// under the cursor, and each entity's keys and requests on hover.
//
// The page holds everything it needs: the style and the script are built
// into vekhost; the data blocks are <script> elements that no map text can
// close (PageData.h says how each is escaped). The script puts map text
// into the page with textContent only.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_PAGE_HTMLREPORT_H
#define VEKHOST_VEKHOST_RUN_REPORT_PAGE_HTMLREPORT_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mapfile/MapParser.h"
#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

// map is the parse the record was made from, for the entities' keys; an
// entity past its end shows none. The plug-in may have written into its
// entities' values, which point into the parse's bytes: asRead, a copy of
// those bytes taken before the run, gives the values as the map has them,
// and the page shows what the plug-in left beside any value it changed.
// Empty asRead: the values as they are now.
std::string RenderHtmlPage(const RunRecord& record, const MapParseResult& map,
                           std::string_view asRead);
// The same page written to out a piece at a time, never held whole: false
// when a write fails.
bool WriteHtmlPage(const RunRecord& record, const MapParseResult& map, std::string_view asRead,
                   std::FILE* out);

// A JSON string of text, quotes included: each maximal run of bytes that
// is not UTF-8 becomes one U+FFFD, as in the JSON report, control
// characters \u escapes, and '<', '>' and '&' \u escapes too, so that the
// text may stand inside a <script> element.
void AppendScriptJsonString(std::string* out, std::string_view text);
// One ASCII byte (below 0x80) as the page's script texts write it: a
// backslash, a tab and the line breaks by their short escapes, '<', '>',
// '&' and the other control bytes as \u escapes, any other byte as it is.
// The quote is the caller's: a JSON string escapes it, the keys block not.
void AppendScriptAsciiByte(std::string* out, unsigned char byte);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_PAGE_HTMLREPORT_H
