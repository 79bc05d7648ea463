// WorldTest.cpp - entity keys, coordinates, and what the world records.
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ny/nyStandIns.h"
#include "vekEngine.h"

using World = EngineTest;

// Plays the plug-in's part against the world functions: key lookups that return text or
// coordinates, and requests for projectors, lights and brush draws. After the calls, the tests
// read the recorded requests, counts and tallies through nyWorld and compare them with the
// arguments passed. Projector records belong to the world and keep their address as more are made,
// until a reset forgets them. Requests are listed one by one in the journal's full mode, while
// totals and tallies are also kept when it only counts.
TEST_F(World, StringValueIsTheFirstExactKeyAndMutableInPlace) {
    nyWorld::EntityKeys keys;
    // This key differs from shader only in case and must be passed over; of the two exact matches
    // the earlier one, Glow/Red, wins.
    keys.Add("Shader", "other");
    keys.Add("shader", "Glow/Red");
    keys.Add("shader", "second");
    keys.Add("empty", "");

    char* text = vekQWorld_GetStringValue(&keys, "shader");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Glow/Red");
    // Lower-cases the text through the returned pointer. The next check reads it back from the
    // keys object, which a handed-out copy would leave unchanged.
    for (char* c = text; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(*c));
    EXPECT_STREQ(keys.Value("shader"), "glow/red");
    EXPECT_EQ(vekQWorld_GetStringValue(&keys, "shader"), text);  // the stored text itself

    // A key with empty text gives a valid pointer to an empty string, which a caller can tell from
    // the null of a missing key.
    ASSERT_NE(vekQWorld_GetStringValue(&keys, "empty"), nullptr);
    EXPECT_STREQ(vekQWorld_GetStringValue(&keys, "empty"), "");
    // A mere prefix of a stored key counts as missing.
    EXPECT_EQ(vekQWorld_GetStringValue(&keys, "shade"), nullptr);
    EXPECT_EQ(vekQWorld_GetStringValue(&keys, nullptr), nullptr);
    EXPECT_EQ(vekQWorld_GetStringValue(nullptr, "shader"), nullptr);

    EXPECT_EQ(nyJournal::Describe(nyJournal::Entries().at(0)),
              "vekQWorld_GetStringValue(" + nyJournal::ArgPointer(&keys) + ", shader)");
}

// Blanks and tabs may lead, separate and trail the numbers, a plus sign is accepted, and exponents
// are read, so 1e3 gives 1000.
TEST_F(World, CoordsParseThreeBlankSeparatedNumbers) {
    const struct {
        const char* text;
        float x, y, z;
    } good[] = {
        {"1 2 3", 1, 2, 3},
        {"-1.5 0.25 1e3", -1.5f, 0.25f, 1000},
        {"  +4\t5   -6  ", 4, 5, -6},
        {".5 +.5 -.5", 0.5f, 0.5f, -0.5f},
        // The engine passes infinities on; the host's map reader refuses
        // them before a run.
        {"inf -inf +inf", std::numeric_limits<float>::infinity(),
         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : good) {
        nyWorld::EntityKeys keys;
        keys.Add("origin", c.text);
        // No row expects a 9, so a component left unwritten would show.
        float out[3] = {9, 9, 9};
        ASSERT_EQ(vekQWorld_GetCoordsValue(&keys, "origin", out), 1) << c.text;
        EXPECT_EQ(out[0], c.x) << c.text;
        EXPECT_EQ(out[1], c.y) << c.text;
        EXPECT_EQ(out[2], c.z) << c.text;
    }
}

TEST_F(World, MalformedCoordsWriteNothing) {
    // The rows cover too few and too many numbers, wrong separators, trailing characters, a double
    // sign and hex. 1e99 is refused because it overflows a float, although a spelled-out inf is
    // accepted.
    const char* malformed[] = {
        "",       "1 2",     "1 2 3 4", "1,2,3",    "1 2 x",
        "1 2 3x", "1-2 3 4", "+-1 2 3", "1 2 1e99", "0x10 2 3",
    };
    for (const char* text : malformed) {
        nyWorld::EntityKeys keys;
        keys.Add("origin", text);
        // In 1 2 x two numbers parse before the third fails, yet out must keep its 9s, so results
        // may be stored only once the whole text is accepted.
        float out[3] = {9, 9, 9};
        EXPECT_EQ(vekQWorld_GetCoordsValue(&keys, "origin", out), 0) << '"' << text << '"';
        EXPECT_EQ(out[0], 9.0f) << text;
        EXPECT_EQ(out[2], 9.0f) << text;
    }

    nyWorld::EntityKeys keys;
    keys.Add("origin", "1 2 3");
    float out[3] = {9, 9, 9};
    // A missing key, a null entity and a null output give 0, the same answer as malformed text.
    EXPECT_EQ(vekQWorld_GetCoordsValue(&keys, "angles", out), 0);
    EXPECT_EQ(vekQWorld_GetCoordsValue(nullptr, "origin", out), 0);
    EXPECT_EQ(vekQWorld_GetCoordsValue(&keys, "origin", nullptr), 0);
    EXPECT_EQ(out[0], 9.0f);
}

TEST_F(World, ProjectorRecordIsOwnedZeroedAndStable) {
    D3DXVECTOR3 position{1, 2, 3};
    D3DXVECTOR3 direction{0, 0, -1};
    // A made-up handle is enough, as the request only has to carry it back unchanged.
    vekShaderHandle shader = reinterpret_cast<vekShaderHandle>(0x1000);
    vekQEntityRef* first = vekQWorld_AllocateProj(PROJECTION_TYPE_3, shader, &position, &direction,
                                                  45, 0x80FF0000u, 300, 64, 1, 2, 3, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position.x, 1.0f);
    EXPECT_EQ(first->position.z, 3.0f);
    // Position comes from the call, while the fields checked from here on start at zero or null.
    EXPECT_EQ(first->flags, 0u);
    EXPECT_EQ(first->eventRoutine, nullptr);
    EXPECT_EQ(first->brushModel, 0);
    EXPECT_EQ(first->instance, nullptr);
    first->flags = 0x40;  // the caller may change it

    position = {7, 8, 9};  // read at the call, not later
    std::vector<vekQEntityRef*> more;
    // A thousand more records would make a growing array move its storage; first must stay valid
    // and keep the 0x40 written to it.
    for (int i = 0; i < 1000; ++i) {
        more.push_back(vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, nullptr, nullptr, 0, 0, 0,
                                              0, 0, 0, 0, 0));
    }
    EXPECT_EQ(first->flags, 0x40u);  // still the same record
    EXPECT_EQ(first->position.x, 1.0f);
    EXPECT_EQ(more.back()->position.x, 0.0f);

    // The first request plus the thousand from the loop, listed in call order, so index 0 is the
    // first call.
    ASSERT_EQ(nyWorld::Projectors().size(), 1001u);
    const nyWorld::ProjectorRequest& request = nyWorld::Projectors()[0];
    EXPECT_EQ(request.kind, PROJECTION_TYPE_3);
    EXPECT_EQ(request.shader, shader);
    // The address is kept as passed, but the values are copies from the time of the call: position
    // now holds 7, 8, 9, while the recorded y is still 2.
    EXPECT_EQ(request.positionAddress, &position);
    EXPECT_EQ(request.position.y, 2.0f);
    EXPECT_EQ(request.direction.z, -1.0f);
    EXPECT_EQ(request.angle, 45.0f);
    EXPECT_EQ(request.color, 0x80FF0000u);
    EXPECT_EQ(request.height, 64.0f);
    EXPECT_EQ(request.arg11, 3);
    EXPECT_EQ(request.arg12, 4);
    EXPECT_EQ(request.projector, first);
    // A null direction is recorded as zeros.
    EXPECT_EQ(nyWorld::Projectors()[1].direction.x, 0.0f);
    EXPECT_EQ(nyWorld::ProjectorCount(), 1001u);
}

TEST_F(World, RefusedProjectorIsStillRequested) {
    // From here the plug-in gets null for a projector, yet the request is still listed with its
    // position and a null projector.
    nyWorld::RefuseProjectors(true);
    D3DXVECTOR3 position{1, 2, 3};
    EXPECT_EQ(vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, &position, nullptr, 0, 0, 0, 0, 0,
                                     0, 0, 0),
              nullptr);
    ASSERT_EQ(nyWorld::Projectors().size(), 1u);
    EXPECT_EQ(nyWorld::Projectors()[0].projector, nullptr);
    EXPECT_EQ(nyWorld::Projectors()[0].position.z, 3.0f);

    // Reset also lifts the refusal, which the non-null result at the end shows.
    nyWorld::Reset();
    EXPECT_TRUE(nyWorld::Projectors().empty());
    EXPECT_EQ(nyWorld::ProjectorCount(), 0u);
    EXPECT_NE(vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0,
                                     0, 0),
              nullptr);
}

TEST_F(World, LightsAndBrushDrawsAreRecorded) {
    D3DXVECTOR3 position{1, 2, 3};
    vekShaderHandle shader = reinterpret_cast<vekShaderHandle>(0x1010);
    EXPECT_EQ(vekQWorld_CreateOmniLight(&position, 300, 0xFFFFFFFFu, 0x10u, shader, 0.5f), 0);
    // A null position is accepted and recorded as zeros.
    EXPECT_EQ(vekQWorld_CreateOmniLight(nullptr, 1, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(vekQWorld_RenderBrushModel(5), 0);
    // Model numbers are recorded as given, a negative one included.
    EXPECT_EQ(vekQWorld_RenderBrushModel(-1), 0);

    ASSERT_EQ(nyWorld::Lights().size(), 2u);
    const nyWorld::LightRequest& light = nyWorld::Lights()[0];
    EXPECT_EQ(light.positionAddress, &position);
    EXPECT_EQ(light.position.y, 2.0f);
    EXPECT_EQ(light.radius, 300.0f);
    EXPECT_EQ(light.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(light.ambient, 0x10u);
    EXPECT_EQ(light.shader, shader);
    EXPECT_EQ(light.arg6, 0.5f);
    EXPECT_EQ(nyWorld::Lights()[1].position.x, 0.0f);
    EXPECT_EQ(nyWorld::BrushModelsDrawn(), (std::vector<int>{5, -1}));
    EXPECT_EQ(nyWorld::LightCount(), 2u);
    EXPECT_EQ(nyWorld::BrushDrawCount(), 2u);

    // The handle prints as a pointer, 0x1010, while diffuse and ambient are padded to eight
    // digits.
    EXPECT_EQ(nyJournal::Describe(nyJournal::Entries().at(0)),
              "vekQWorld_CreateOmniLight(" + nyJournal::ArgPointer(&position) +
                  ", 300, 0xFFFFFFFF, 0x00000010, 0x1010, 0.5)");
}

// Draws by model are counters: kept in either journal mode, one entry per
// model in order of its first draw, however many draws.
TEST_F(World, BrushDrawsAreTalliedByModelInEitherMode) {
    // Turns the tallies into pairs, which compare with ==, so one check covers both their contents
    // and their order.
    auto tallies = [] {
        std::vector<std::pair<int, uint64_t>> pairs;
        for (const nyWorld::BrushDrawTally& tally : nyWorld::BrushDrawsByModel())
            pairs.emplace_back(tally.model, tally.draws);
        return pairs;
    };
    for (nyJournal::Mode mode : {nyJournal::Mode::kFull, nyJournal::Mode::kCountersOnly}) {
        // Resetting with the mode gives each of the two passes empty tallies and lists.
        nyStandIns::Reset(mode);
        // Each round draws seven times, with 3 and -1 twice: after 1000 rounds these two stand at
        // 2000 and the others at 1000, 7000 in all. The expected order 3, -1, 0, 70000, -5 is that
        // of first appearance, not of value or count.
        for (int round = 0; round < 1000; ++round)
            for (int model : {3, -1, -1, 0, 3, 70000, -5}) vekQWorld_RenderBrushModel(model);
        EXPECT_EQ(tallies(), (std::vector<std::pair<int, uint64_t>>{
                                 {3, 2000}, {-1, 2000}, {0, 1000}, {70000, 1000}, {-5, 1000}}));
        EXPECT_EQ(nyWorld::BrushDrawCount(), 7000u);
        // The list of single draws fills only in full mode, while the tallies and the total are
        // the same in both.
        EXPECT_EQ(nyWorld::BrushModelsDrawn().size(), mode == nyJournal::Mode::kFull ? 7000u : 0u);
    }
    nyWorld::Reset();
    EXPECT_TRUE(nyWorld::BrushDrawsByModel().empty());
}

// What the watch asks of a free it cannot place: the records handed out,
// to their last byte, and the shader handles, until Reset forgets them.
TEST_F(World, StandInsKnowTheRecordsTheyHandedOut) {
    vekShaderHandle shader = nullptr;
    ASSERT_EQ(vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, &shader, 0), 0);
    vekQEntityRef* record =
        vekQWorld_AllocateProj(PROJECTION_TYPE_2, shader, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(record, nullptr);
    const char* bytes = reinterpret_cast<const char*>(record);
    // A record covers the bytes from its address up to, but not including, address + sizeof: the
    // last byte leads to the record, the next one to null. This is checked while only one record
    // exists, since another could begin right there.
    const struct {
        const void* address;
        const vekQEntityRef* holder;
        std::size_t offset;
    } cases[] = {
        {record, record, 0},
        {bytes + sizeof(vekQEntityRef) - 1, record, sizeof(vekQEntityRef) - 1},
        {bytes + sizeof(vekQEntityRef), nullptr, 0},
        {shader, nullptr, 0},
    };
    for (const auto& c : cases) {
        std::size_t offset = 0;
        EXPECT_EQ(nyWorld::ProjectorRecordHolding(c.address, &offset), c.holder);
        // The offset is compared only on a hit; what it holds after a miss is left open.
        if (c.holder != nullptr) {
            EXPECT_EQ(offset, c.offset);
        }
    }
    // Many records, sorted for the search, each still found to its bytes.
    std::vector<vekQEntityRef*> more;
    for (int i = 0; i < 1000; ++i)
        more.push_back(vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, nullptr, nullptr, 0, 0, 0,
                                              0, 0, 0, 0, 0));
    // Steps of 97 sample 11 of the 1000 records, from index 0 to 970. An address 5 bytes in must
    // lead back to the start of its record.
    for (std::size_t i = 0; i < more.size(); i += 97) {
        std::size_t offset = 0;
        EXPECT_EQ(
            nyWorld::ProjectorRecordHolding(reinterpret_cast<const char*>(more[i]) + 5, &offset),
            more[i]);
        EXPECT_EQ(offset, 5u);
    }
    // Starts at 1 so that the 0 expected below proves the call wrote it. The oldest record must
    // still be found among the later ones.
    std::size_t first = 1;
    EXPECT_EQ(nyWorld::ProjectorRecordHolding(record, &first), record);
    EXPECT_EQ(first, 0u);
    EXPECT_TRUE(nyShader::HandedOut(shader));
    // Records and shader handles are tracked apart: a record's address does not pass for a handle.
    EXPECT_FALSE(nyShader::HandedOut(reinterpret_cast<vekShaderHandle>(record)));

    // After this, record and shader serve only as addresses to ask about; the record must no
    // longer be read.
    nyStandIns::Reset();
    std::size_t offset = 0;
    EXPECT_EQ(nyWorld::ProjectorRecordHolding(record, &offset), nullptr);
    EXPECT_FALSE(nyShader::HandedOut(shader));
}
