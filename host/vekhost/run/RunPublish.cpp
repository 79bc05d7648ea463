// Writing the run's outputs: the plan, the page and the report.
#include "vekhost/run/RunPublish.h"

#include <cerrno>
#include <cstring>

#include "common/OutputFile.h"
#include "driver/CallGuard.h"
#include "vekhost/run/RunErrors.h"
#include "vekhost/run/report/page/HtmlReport.h"
#include "vekhost/run/report/JsonReport.h"
#include "vekhost/run/report/SvgReport.h"
#include "vekhost/run/report/TextReport.h"

namespace vekHost {

namespace {

// False, with the reason printed unless the process is not the run's own,
// when the report must not be written.
bool ReportStillOurs(const ReportStream& report) {
    if (vekHostPlatform::CurrentProcessId() != report.owner) return false;
    if (vekHostPlatform::IdentityOf(report.stream) == report.file) return true;
    PrintError(
        "vekhost: the report's descriptor no longer names the file it was opened on (the plug-in "
        "replaced it); no report is written");
    return false;
}

}  // namespace

ReportStream TakeReportStream(std::string* error) {
    std::FILE* stream = vekHostPlatform::KeepStandardOutputAside(error);
    if (stream == nullptr) return ReportStream{};
    return ReportStream{stream, vekHostPlatform::CurrentProcessId(),
                        vekHostPlatform::IdentityOf(stream)};
}

bool Publish(const RunOptions& options, const MapParseResult& map, std::string_view mapAsRead,
             RunFacts* facts, RunRecord* record, const ReportStream& reportStream) {
    std::FILE* report = reportStream.stream;
    // A second process the plug-in forked writes nothing, not even the plan.
    if (vekHostPlatform::CurrentProcessId() != reportStream.owner) return false;
    {
        const vekDriver::TimedStep step("drawing the plan and the page");
        if (!options.svgPath.empty() && !WriteOutputFileBy(options.svgPath, [&](std::FILE* file) {
                return WriteSvgPlan(*record, file);
            }))
            facts->unwritten.push_back("cannot write the plan " + options.svgPath);
        record->problems = DecideProblems(*facts, *record);
        // The page streamed to its file: it may be larger than the record.
        if (!options.htmlPath.empty() && !WriteOutputFileBy(options.htmlPath, [&](std::FILE* file) {
                return WriteHtmlPage(*record, map, mapAsRead, file);
            }))
            facts->unwritten.push_back("cannot write the page " + options.htmlPath);
    }
    record->problems = DecideProblems(*facts, *record);
    if (!ReportStillOurs(reportStream)) return false;
    errno = 0;
    bool written =
        options.json ? WriteJsonReport(*record, report) : WriteTextReport(*record, report);
    written = std::fflush(report) == 0 && std::ferror(report) == 0 && written;
    const int reason = errno;
    written = std::fclose(report) == 0 && written;
    if (!written)
        PrintError(std::string("vekhost: cannot write the report: ") +
                   (reason != 0 ? std::strerror(reason) : "the stream failed"));
    return written;
}

}  // namespace vekHost
