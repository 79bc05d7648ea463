// PageData.h - the explorer page's data: the run as tables of columns, one
// typed array a field, so that a page of a million entities stays a few
// tens of megabytes and opens in seconds.
//
// The page holds four blocks, each a <script> element the browser never
// runs:
//
//   run-data     JSON: the run's scalars (map, plug-in, leak tracker, ...)
//                and, under "tables", each table's row count and the
//                encoding of each of its columns (see below).
//   run-texts    JSON: an array of texts (classnames, shader names, key
//                names), each stored once; columns of kind "text" hold
//                indices into it.
//   run-keys     every entity's keys, read only for the entity the page
//                shows (see KeysBlock below).
//   run-columns  base64 of one little-endian byte block holding every
//                column that is not a constant, each at its "at" offset, a
//                multiple of 4.
//
// A column's encoding, written by the smallest that holds it exactly:
//   {"enc":"const","value":V}          every row V
//   {"enc":"range","type":T,"base":B}  row = B + the unsigned T (u8, u16,
//                                      u32) at "at"; with "delta":true the
//                                      rows are the running sum of those
//   {"enc":"f64"}                      an integer too wide for u32 deltas
//   {"enc":"dict","size":K,"values":O} a float from K at most 256 distinct
//                                      ones: u8 codes at "at", the K values
//                                      as f32 at O
//   {"enc":"f32"}                      a float as it is (NaN and infinity
//                                      kept)
//   {"enc":"grid","shift":K}           a float that is a whole multiple of
//                                      2^-K: the multiples' differences row
//                                      to row, each a zigzag LEB128 varint
//                                      (0, -1, 1, -2 as 0, 1, 2, 3), from
//                                      "at" on
//   {"enc":"like","table":T,"column":C,"by":E}
//                                      the row equals column C of table T
//                                      at the row given by this table's
//                                      column E (a request's position is
//                                      its entity's)
//
// Tables and columns are listed in PageData.cpp, each column with what it
// holds; the page reads them by these names and by nothing else.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_PAGE_PAGEDATA_H
#define VEKHOST_VEKHOST_RUN_REPORT_PAGE_PAGEDATA_H

#include <functional>
#include <string_view>

#include "mapfile/MapParser.h"
#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

// Where the page's text goes, a piece at a time.
using PageSink = std::function<void(std::string_view)>;

// The four blocks of the page's data, each a whole <script> element, to
// sink. map and asRead as for RenderHtmlPage.
//
// KeysBlock: printable ASCII, every entity's keys in map order, one record
// an entity, its length (in characters) the entities' column "keys". A
// record is one line a key, "NAME\tVALUE\n": NAME the key's index in
// run-texts, VALUE the value as the map has it; a key not on the line after
// the one before it (the entity's own line for the first) adds
// "\tSKIPPED" (lines skipped), and a value the plug-in changed adds
// "\tSKIPPED\tNOW". A VALUE that is the entity's classname is written
// "\c"; one that is its position as the shortest texts of its three floats
// (as "origin" mostly is), "\p". Otherwise, in VALUE and NOW, '\\', tab, line breaks, '<', '>',
// '&', control bytes and everything past ASCII are written as JSON
// escapes (\\ \t \n \r \uXXXX, a surrogate pair past U+FFFF), and each run
// of bytes that is not UTF-8 as \ufffd.
void WritePageData(const RunRecord& record, const MapParseResult& map, std::string_view asRead,
                   const PageSink& sink);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_PAGE_PAGEDATA_H
