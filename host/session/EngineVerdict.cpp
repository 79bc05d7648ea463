// The end-of-run judgement over the tracker and the shader library.
#include "session/EngineVerdict.h"

#include <map>
#include <set>

#include "common/NumberFormat.h"
#include "ny/nyShader.h"

namespace vekDriver {

namespace {

using vekHost::IntText;
using vekHost::UnsignedText;

std::string Counted(std::size_t count, const char* one, const char* many) {
    return UnsignedText(count) + ' ' + (count == 1 ? one : many);
}

// A block without a source file still gets a tag, "(null):" and its line, because building a
// std::string from a null pointer is undefined.
std::string Tag(const nyMemLeak::Block& block) {
    return std::string(block.sourceFile != nullptr ? block.sourceFile : "(null)") + ":" +
           IntText(block.sourceLine);
}

std::string LeakReport(const LeakSummary& leaks) {
    std::string text = "leak tracker: " + UnsignedText(leaks.allocated) + " allocated, " +
                       UnsignedText(leaks.freed) + " freed, " + UnsignedText(leaks.live) +
                       " live, " + UnsignedText(leaks.badFrees) + " bad frees, " +
                       UnsignedText(leaks.duplicateAllocs) + " duplicate allocs, " +
                       UnsignedText(leaks.failures) + " failures\n";
    for (const nyMemLeak::Block& block : nyMemLeak::LiveBlocks())
        text += "  live " + nyJournal::ArgPointer(block.address) + ' ' + Tag(block) + '\n';
    for (void* address : nyMemLeak::BadFrees())
        text += "  bad free " + nyJournal::ArgPointer(address) + '\n';
    for (void* address : nyMemLeak::DuplicateAllocs())
        text += "  duplicate alloc " + nyJournal::ArgPointer(address) + '\n';
    for (const nyMemLeak::Failure& failure : nyMemLeak::Failures()) {
        // Tag takes a Block, so the failure's file and line are wrapped in one; the address is
        // null because Tag does not read it.
        text += "  failed " + UnsignedText(failure.size) + " bytes at " +
                Tag(nyMemLeak::Block{nullptr, failure.sourceFile, failure.sourceLine}) + '\n';
    }
    return text;
}

}  // namespace

std::string EngineVerdict::Text() const {
    std::string text;
    for (const std::string& problem : problems) text += (text.empty() ? "" : "; ") + problem;
    return text;
}

std::string NewLiveBlocks(const std::vector<nyMemLeak::Block>& before) {
    std::set<void*> old;
    // Blocks are matched by address, since tags repeat when one source line allocates many blocks.
    for (const nyMemLeak::Block& block : before) old.insert(block.address);
    std::map<std::string, std::size_t> byTag;
    std::size_t total = 0;
    for (const nyMemLeak::Block& block : nyMemLeak::LiveBlocks()) {
        if (old.count(block.address) != 0) continue;
        // Three blocks from a.cpp:60 and one from a.cpp:7 end as "4 tracked blocks never freed:
        // a.cpp:60 x3 a.cpp:7 x1"; the map sorts tags as text, so 60 comes before 7.
        ++byTag[Tag(block)];
        ++total;
    }
    if (total == 0) return std::string();
    std::string text = Counted(total, "tracked block", "tracked blocks") + " never freed:";
    for (const auto& [tag, count] : byTag) text += " " + tag + " x" + UnsignedText(count);
    return text;
}

EngineVerdict JudgeEngine() {
    EngineVerdict verdict;
    LeakSummary& leaks = verdict.leaks;
    leaks.allocated = nyMemLeak::AllocCount();
    leaks.freed = nyMemLeak::FreeCount();
    leaks.live = nyMemLeak::LiveCount();
    leaks.badFrees = nyMemLeak::BadFrees().size();
    leaks.duplicateAllocs = nyMemLeak::DuplicateAllocs().size();
    leaks.failures = nyMemLeak::Failures().size();
    // Failures are counted and listed in the report, but they neither clear this flag nor add a
    // problem.
    leaks.clean = leaks.live == 0 && leaks.badFrees == 0 && leaks.duplicateAllocs == 0;
    leaks.report = LeakReport(leaks);
    ShaderSummary& shaders = verdict.shaders;
    shaders.created = nyShader::CreatedCount();
    shaders.destroyed = nyShader::DestroyedCount();
    shaders.live = nyShader::LiveCount();
    shaders.badDestroys = nyShader::BadDestroys();

    auto& problems = verdict.problems;
    // With nothing in before, every live block counts as new.
    if (leaks.live > 0) problems.push_back(NewLiveBlocks({}));
    if (leaks.badFrees > 0)
        problems.push_back(Counted(leaks.badFrees, "bad free", "bad frees") + " of tracked memory");
    if (leaks.duplicateAllocs > 0)
        problems.push_back(Counted(leaks.duplicateAllocs, "block", "blocks") + " reported twice");
    if (shaders.live > 0)
        problems.push_back(Counted(shaders.live, "shader", "shaders") + " still live");
    if (shaders.badDestroys > 0)
        problems.push_back(Counted(shaders.badDestroys, "destroy", "destroys") +
                           " of shaders that were not live");
    return verdict;
}

}  // namespace vekDriver
