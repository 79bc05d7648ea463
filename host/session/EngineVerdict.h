// EngineVerdict.h - what the engine stand-ins hold at the end of a run, and
// which of it counts as the plug-in's fault: tracked blocks never freed,
// bad frees, blocks reported twice, shaders left live or destroyed badly.
// The one judgement vekhost run, validate, the benchmarks and the fuzzers
// share.
#ifndef VEKHOST_SESSION_ENGINEVERDICT_H
#define VEKHOST_SESSION_ENGINEVERDICT_H

#include <cstddef>
#include <string>
#include <vector>

#include "ny/nyMemLeak.h"
#include "ny/nyJournal.h"

namespace vekDriver {

struct LeakSummary {
    bool clean = true;  // nothing live, no bad free, no block reported twice
    std::size_t allocated = 0;
    std::size_t freed = 0;
    std::size_t live = 0;
    std::size_t badFrees = 0;
    std::size_t duplicateAllocs = 0;
    std::size_t failures = 0;
    // A few lines: counts, then each live block with its tag, each bad
    // free, each block reported twice, each failure.
    std::string report;
};

struct ShaderSummary {
    std::size_t created = 0;
    std::size_t destroyed = 0;
    std::size_t live = 0;
    std::size_t badDestroys = 0;
};

struct EngineVerdict {
    LeakSummary leaks;
    ShaderSummary shaders;
    // One line per fault, worded for the plug-in's author; empty when clean.
    std::vector<std::string> problems;

    bool Clean() const { return problems.empty(); }
    // The problems joined by "; ".
    std::string Text() const;
};

// Reads the stand-ins now. Call after the class object is deleted and
// before its library is unloaded: the tracker's tags point into it.
EngineVerdict JudgeEngine();

// The tracked blocks live now that were not live in before, described by
// their tags ("3 tracked blocks never freed: Omni2Entity.cpp:60 x3"); empty
// when there are none. Same caveat as JudgeEngine.
std::string NewLiveBlocks(const std::vector<nyMemLeak::Block>& before);

}  // namespace vekDriver

#endif  // VEKHOST_SESSION_ENGINEVERDICT_H
