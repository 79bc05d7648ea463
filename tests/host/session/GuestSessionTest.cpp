// A session's record of a run on a world built by hand: the requests with
// the entities they were made for, the verdict, the console and the
// faults, all of it still readable once the world and the map are gone;
// and the console let go however the session ends.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "driver/CallGuard.h"
#include "session/GuestSession.h"
#include "driver/PluginWorld.h"
#include "mapfile/MapParser.h"
#include "ny/nyConsole.h"
#include "ny/nyMemLeak.h"
#include "vekEngine.h"

namespace {

using vekDriver::GuestRecord;
using vekDriver::GuestSession;
using vekDriver::PluginWorld;

// What an event routine does that throws, made for an entity at a draw.
void ThrowFor(long long entity, int32_t draw, const char* what) {
    const vekDriver::CallPlace place(entity, draw);
    vekDriver::GuardedCall("the event routine", [&] { throw std::runtime_error(what); });
}

GuestRecord RunOnAWorldByHand(GuestSession* session, int* leaked) {
    vekHost::MapParseResult map =
        vekHost::ParseMapText("{\n\"classname\" \"worldspawn\"\n}\n"
                              "{\n\"classname\" \"omni2\"\n\"origin\" \"1 2 3\"\n}\n"
                              "{\n\"classname\" \"lamp\"\n\"origin\" \"7 8 9\"\n}\n"
                              "{\n\"classname\" \"OMNI2\"\n\"origin\" \"4 5 6\"\n}\n",
                              "hand.map");
    EXPECT_TRUE(map.ok) << map.error;
    PluginWorld world;
    std::string error;
    EXPECT_TRUE(world.Build(map, "omni2", "hand.map", &error)) << error;
    EXPECT_EQ(world.Entities().size(), 2u);
    // The plug-in's side of the run, done here by hand.
    // The engine is handed the entity's own position field.
    auto* position = const_cast<D3DXVECTOR3*>(&world.Entities()[1].record.position);
    D3DXVECTOR3 axis{0.0f, 0.0f, 1.0f};
    vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, position, &axis, 0.0f, 0xFF102030u, 300.0f,
                           8.0f, -1, -1, 28, 0);
    D3DXVECTOR3 elsewhere{0.0f, 0.0f, 0.0f};
    vekQWorld_CreateOmniLight(&elsewhere, 120.0f, 0xFF405060u, 0xFF010203u, nullptr, 0.0f);
    vekConsole_Print("\n 1: radius = %d", 300);
    vekMemLeak_Alloc(leaked, "Lamp.cpp", 12);
    ThrowFor(3, 2, "bad lamp");
    ThrowFor(1, 3, "worse lamp");
    return session->Finish(world, map.entities, vekDriver::SessionEnd{});
}

TEST(GuestSession, ItsRecordHoldsTheRunAfterTheWorldAndTheMapAreGone) {
    int leaked = 0;
    GuestSession session(nyJournal::Mode::kRequests);
    const GuestRecord record = RunOnAWorldByHand(&session, &leaked);

    const vekDriver::EngineRows& rows = record.rows;
    ASSERT_EQ(rows.entities.size(), 4u);
    EXPECT_EQ(rows.classEntities, 2u);
    EXPECT_EQ(rows.entities[3].classname, "OMNI2");  // as the map has it
    EXPECT_TRUE(rows.entities[3].ofClass);
    EXPECT_FALSE(rows.entities[2].ofClass);
    EXPECT_TRUE(rows.entities[2].hasOrigin);
    EXPECT_EQ(rows.entities[2].position.y, 8.0f);
    ASSERT_EQ(rows.projectors.size(), 1u);
    EXPECT_EQ(rows.projectors[0].entity, 3);
    EXPECT_EQ(rows.projectors[0].line, 12u);
    EXPECT_EQ(rows.projectors[0].position.z, 6.0f);
    EXPECT_EQ(rows.projectors[0].color, 0xFF102030u);
    ASSERT_EQ(rows.lights.size(), 1u);
    EXPECT_EQ(rows.lights[0].entity, vekDriver::kNoEntity);  // no entity's position
    EXPECT_EQ(rows.lights[0].ambient, 0xFF010203u);

    EXPECT_EQ(record.verdict.problems,
              std::vector<std::string>{"1 tracked block never freed: Lamp.cpp:12 x1"});
    EXPECT_EQ(record.verdict.leaks.live, 1u);
    EXPECT_EQ(record.console, "\n 1: radius = 300");
    EXPECT_EQ(record.faults.count, 2u);
    EXPECT_EQ(record.faults.first.entity, 3);
    EXPECT_EQ(record.faults.first.draw, 2);
    EXPECT_EQ(
        record.faults.text,
        "the event routine of entity 3 threw during draw 2: std::runtime_error: bad lamp; 1 more "
        "call threw");
    vekMemLeak_Free(&leaked);
}

// The console is the session's from its start to Finish or its end, and
// the next session starts with nothing of the last one's: no fault, no
// console text, no tracked block.
TEST(GuestSession, LetsTheConsoleGoOnEveryPathAndStartsClean) {
    int leaked = 0;
    {
        GuestSession session;
        ThrowFor(0, 0, "left behind");
        vekMemLeak_Alloc(&leaked, "Lamp.cpp", 40);
        vekConsole_Print("kept");
        EXPECT_TRUE(session.Faulted());
        EXPECT_EQ(nyConsole::Captured(), "kept");
    }
    vekConsole_Print("%s", "");  // goes to the terminal: no session captures it
    EXPECT_EQ(nyConsole::Captured(), "kept");

    GuestSession next;
    EXPECT_FALSE(next.Faulted());
    EXPECT_FALSE(next.Faults().Any());
    EXPECT_TRUE(next.Faults().text.empty());
    EXPECT_EQ(nyConsole::Captured(), "");
    EXPECT_EQ(nyMemLeak::LiveCount(), 0u);
    {
        GuestSession finished;
        vekConsole_Print("before the end");
        PluginWorld empty;
        const GuestRecord record = finished.Finish(empty, {}, vekDriver::SessionEnd{});
        EXPECT_EQ(record.console, "before the end");
        EXPECT_TRUE(record.verdict.Clean());
        vekConsole_Print("%s", "");
        EXPECT_EQ(nyConsole::Captured(), "before the end");
    }
}

}  // namespace
