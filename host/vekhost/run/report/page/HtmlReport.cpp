// The explorer page: the page's frame, the run's data blocks (PageData.h),
// and the style and script built in from page/, written a piece at a time.
#include "vekhost/run/report/page/HtmlReport.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "vekhost/run/report/ExplorePage.h"  // generated: kExploreCss, kExploreJs
#include "vekhost/run/report/page/PageData.h"
#include "writers/ByteEscape.h"
#include "writers/JsonStream.h"
#include "writers/XmlText.h"

namespace vekHost {

namespace {

// Builds the explorer page as one HTML document and hands it to a sink in order: the head and
// static markup, the data blocks from WritePageData, then the script and closing tags. The sink
// decides where the text goes, so a page rendered to a string and one written to a file come from
// the same code. Pieces must be kept in the order they arrive, as they are only a valid page when
// joined. The Append functions add escaped text to a caller's string and take no part in this
// sequence.
void WritePage(const RunRecord& record, const MapParseResult& map, std::string_view asRead,
               const PageSink& sink) {
    const std::string title =
        "vekhost run: " + record.mapPath + " (class " + record.className + ")";
    std::string head;
    head += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // No icon to fetch: the page asks for nothing beyond itself.
    head += "<link rel=\"icon\" href=\"data:,\">\n";
    head += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The title holds the map path and class name, which may contain characters such as & or <, so
    // it is escaped here and again in the heading.
    head += "<title>" + XmlEscape(title) + "</title>\n<style>\n";
    // The style is a list of strings that are joined with nothing between them.
    for (const char* piece : kExploreCss) head += piece;
    head += "</style>\n</head>\n<body>\n";
    head += "<header><h1>" + XmlEscape(title) + "</h1><p id=\"result\"></p></header>\n";
    head += "<main>\n<section id=\"view\">\n";
    // The ids and data-view values below are plain strings that nothing checks when building; a
    // style rule or script that looks one up has to change together with it.
    head +=
        "<div id=\"toolbar\">"
        "<button type=\"button\" id=\"zoom-in\" title=\"zoom in\">+</button>"
        "<button type=\"button\" id=\"zoom-out\" title=\"zoom out\">&#x2212;</button>"
        "<button type=\"button\" id=\"zoom-fit\" title=\"show the whole map\">fit</button>"
        "<span class=\"group\" id=\"views\">"
        "<button type=\"button\" data-view=\"top\" class=\"on\" title=\"from above: x right, y "
        "up\">top</button>"
        "<button type=\"button\" data-view=\"front\" title=\"from the front: x right, z "
        "up\">front</button>"
        "<button type=\"button\" data-view=\"side\" title=\"from the side: y right, z "
        "up\">side</button>"
        "</span>"
        "<span class=\"group\" id=\"band\" title=\"show only what lies between two heights\">"
        "<label><input type=\"checkbox\" id=\"band-on\"> heights</label>"
        "<input type=\"number\" id=\"band-low\" step=\"any\" aria-label=\"lowest height\">"
        "<span>to</span>"
        "<input type=\"number\" id=\"band-high\" step=\"any\" aria-label=\"highest height\"></span>"
        "<form id=\"search\"><input id=\"search-text\" type=\"search\" "
        "placeholder=\"entity index or class name\" aria-label=\"search\">"
        "<button type=\"submit\">find</button></form>"
        "<span id=\"search-result\"></span>"
        "<span id=\"cursor\" title=\"map coordinates under the cursor\"></span></div>\n";
    head += "<div id=\"plan\"><canvas class=\"plan-canvas\"></canvas></div>\n</section>\n";
    head +=
        "<aside>\n"
        "<section id=\"layers\"><h2>layers</h2></section>\n"
        "<section id=\"classes\"><h2>classes</h2></section>\n"
        "<section id=\"stack\"><h2>under the cursor</h2></section>\n"
        "<section id=\"details\"><h2>entity</h2><p class=\"hint\">hover over a marker, or click "
        "it to keep it here</p></section>\n"
        "<section id=\"summary\"><h2>summary</h2></section>\n"
        "<section id=\"leaks\"><h2>leak tracker</h2></section>\n"
        "<section id=\"console\"><h2>console</h2></section>\n"
        "</aside>\n</main>\n";
    // Goes out before the data, so this function need not hold the markup and the data together.
    sink(head);
    WritePageData(record, map, asRead, sink);
    // A browser runs an inline script where it meets it, so placing it last means that the
    // elements and data blocks above are already in the document.
    std::string tail = "<script>\n";
    for (const char* piece : kExploreJs) tail += piece;
    tail += "</script>\n</body>\n</html>\n";
    sink(tail);
}

}  // namespace

// Grows the string to the largest size the text can need, writes in place, then trims to the end
// that was reached. The text must not be a view into the same string, since the resize may move
// its storage.
void AppendScriptJsonString(std::string* out, std::string_view text) {
    const std::size_t before = out->size();
    out->resize(before + jsonText::MostStringBytes(text));
    char* end = jsonText::WriteScriptString(out->data() + before, text);
    out->resize(static_cast<std::size_t>(end - out->data()));
}

// A double quote is copied as it is, even where NeedsScriptEscape would ask for an escape, so
// JSON's own quotes pass through unchanged.
void AppendScriptAsciiByte(std::string* out, unsigned char byte) {
    if (byte == '"' || !NeedsScriptEscape(byte)) {
        *out += static_cast<char>(byte);
        return;
    }
    char escape[kMostJsonEscapeBytes];
    // Appended by the returned length, so the buffer needs no terminating zero.
    out->append(escape, WriteScriptEscape(escape, byte));
}

// Holds the whole page in memory, data blocks included; WriteHtmlPage passes each piece on
// instead.
std::string RenderHtmlPage(const RunRecord& record, const MapParseResult& map,
                           std::string_view asRead) {
    std::string page;
    WritePage(record, map, asRead, [&page](std::string_view piece) { page += piece; });
    return page;
}

// The file is neither flushed nor closed here, so true means that fwrite took every byte, not that
// all of them have reached the disk.
bool WriteHtmlPage(const RunRecord& record, const MapParseResult& map, std::string_view asRead,
                   std::FILE* out) {
    bool ok = true;
    WritePage(record, map, asRead, [&](std::string_view piece) {
        // Once a write falls short, ok stays false and later pieces are skipped, so nothing
        // follows the gap. The rest of the page is still built, as the sink has no way to stop
        // WritePage.
        ok = ok && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    });
    return ok;
}

}  // namespace vekHost
