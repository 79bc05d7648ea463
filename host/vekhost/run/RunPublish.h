// RunPublish.h - the run's last stage: the plan, the page and the report
// written from the run's record, the report on the stream the run took
// for it before any plug-in ran.
#ifndef VEKHOST_VEKHOST_RUN_RUNPUBLISH_H
#define VEKHOST_VEKHOST_RUN_RUNPUBLISH_H

#include <cstdio>
#include <string>
#include <string_view>

#include "mapfile/MapParser.h"
#include "platform/HostPlatform.h"
#include "vekhost/cli/CommandLine.h"
#include "vekhost/run/record/RunProblems.h"
#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

// The report's stream as it was opened, before any plug-in ran.
struct ReportStream {
    std::FILE* stream = nullptr;
    long owner = 0;  // the process that opened it
    vekHostPlatform::FileIdentity file;
};

// The process's standard output kept aside for the report: what the
// plug-in prints goes to stderr, and its closing standard output cannot
// take the report with it. A null stream, with the reason in *error, when
// it cannot be kept.
ReportStream TakeReportStream(std::string* error);

// Writes the plan and the page, decides the problems into record (the
// page shows them as they stand when it is written; an output that could
// not be written is one), and writes the report and closes its stream.
// False, with the reason printed, when the report could not be written
// whole, or must not be: a process the plug-in forked came this far, or
// the stream's descriptor names another file than it did.
bool Publish(const RunOptions& options, const MapParseResult& map, std::string_view mapAsRead,
             RunFacts* facts, RunRecord* record, const ReportStream& reportStream);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RUNPUBLISH_H
