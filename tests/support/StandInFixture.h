// A test base that starts every test with a clean engine, as a run starts
// (GuestSession): empty journal, tracker, shaders and world, console
// captured, no call faults and a clear watch; and no platform faults. At the
// end it releases what the fixture made and judges the engine as vekhost
// does: no tracked block left live, no bad free, no shader left live.
#ifndef VEK_TESTS_SUPPORT_STANDINFIXTURE_H
#define VEK_TESTS_SUPPORT_STANDINFIXTURE_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestFaults.h"
#include "session/EngineVerdict.h"
#include "session/GuestSession.h"
#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_.emplace();
        ClearTestFaults();
    }

    void TearDown() override {
        ReleaseFixture();
        if (judgesEngineAtEnd) ExpectEngineClean();
        nyJournal::SetMode(nyJournal::Mode::kFull);
        session_.reset();
        ClearTestFaults();
    }

    // Deletes what the fixture made, before the engine is judged.
    virtual void ReleaseFixture() {}

    // Off in tests that leave blocks or shaders live on purpose.
    bool judgesEngineAtEnd = true;

    static void ExpectEngineClean() {
        const vekDriver::EngineVerdict verdict = vekDriver::JudgeEngine();
        EXPECT_TRUE(verdict.Clean()) << verdict.Text() << '\n' << verdict.leaks.report;
    }

    // The functions called since the last Clear, in order.
    static std::vector<std::string> Calls() {
        std::vector<std::string> names;
        for (const nyJournal::Entry& entry : nyJournal::Entries()) names.push_back(entry.function);
        return names;
    }

    // The entries of one function, in order.
    static std::vector<nyJournal::Entry> CallsOf(const std::string& function) {
        std::vector<nyJournal::Entry> found;
        for (const nyJournal::Entry& entry : nyJournal::Entries())
            if (entry.function == function) found.push_back(entry);
        return found;
    }

    static std::string Ptr(const void* p) { return nyJournal::ArgPointer(p); }

private:
    std::optional<vekDriver::GuestSession> session_;
};

// A writable copy of a literal, for the SDK's char* parameters.
class Text {
public:
    Text(const char* text) : text_(text) {}  // NOLINT: converts on purpose
    explicit Text(std::string text) : text_(std::move(text)) {}
    operator char*() { return &text_[0]; }  // NOLINT
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

#endif  // VEK_TESTS_SUPPORT_STANDINFIXTURE_H
