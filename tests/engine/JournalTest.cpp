// JournalTest.cpp - the journal shared by the stand-ins, its argument
// texts, and the console.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "vekEngine.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

using nyJournal::Entry;
using Args = std::vector<std::string>;

namespace {

// Exercises the journal by making plain calls into the engine's C functions and then reading back
// what was kept: entries made of a name and argument texts, call counts by name, and the console's
// captured output. DescribedEntries renders the kept entries to strings, so a test can compare a
// whole call sequence in one step. What is stored depends on the journal's mode, so the tests that
// switch it do so before their first call. This state is shared, so those tests rely on their
// fixture for an empty journal, while the argument formatters are tested without it.
std::vector<std::string> DescribedEntries() {
    std::vector<std::string> lines;
    for (const Entry& entry : nyJournal::Entries()) lines.push_back(nyJournal::Describe(entry));
    return lines;
}

}  // namespace

// The expected texts are the shortest that read back as the same float: 0.1f gives 0.1, not the
// longer digits of its exact value. The sign of zero is kept, while a NaN loses its sign, so both
// NaN rows expect nan.
TEST(JournalArgs, FloatTextIsShortestRoundTrip) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {300.0f, "300"},
        {-1.0f, "-1"},
        {0.5f, "0.5"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {1e20f, "1e+20"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "nan"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    // All rows fail on this same line, so the expected text is streamed to name the row.
    for (const auto& c : cases) EXPECT_EQ(nyJournal::ArgFloat(c.value), c.text) << c.text;
}

// ArgHex pads to eight upper-case digits, as in 0x00ABCDEF, while ArgPointer writes lower-case
// digits without padding and a word for null.
TEST(JournalArgs, IntegerPointerAndTextForms) {
    EXPECT_EQ(nyJournal::ArgInt(-1), "-1");
    // INT64_MIN has no positive counterpart in 64 bits, so a formatter that negated first would
    // overflow here.
    EXPECT_EQ(nyJournal::ArgInt(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(nyJournal::ArgHex(0), "0x00000000");
    EXPECT_EQ(nyJournal::ArgHex(0xFFFFFFFFu), "0xFFFFFFFF");
    EXPECT_EQ(nyJournal::ArgHex(0x00ABCDEFu), "0x00ABCDEF");
    EXPECT_EQ(nyJournal::ArgPointer(nullptr), "null");
    EXPECT_EQ(nyJournal::ArgPointer(reinterpret_cast<const void*>(0xABCDEF0u)), "0xabcdef0");
}

TEST(JournalArgs, Describe) {
    EXPECT_EQ(nyJournal::Describe(Entry{"fn", {"a", "b", "c"}}), "fn(a, b, c)");
    EXPECT_EQ(nyJournal::Describe(Entry{"fn", {}}), "fn()");
}

using Journal = EngineTest;

// One sequence crosses the console, leak tracker, shader and world functions, so the order they
// share is what is compared. The expected texts also fix the form of the arguments: enums as
// numbers, 0xFF8000 as 0x00FF8000, 90.0f as 90, and a console call as its format followed by the
// finished text.
TEST_F(Journal, KeepsCallsOfAllFourLibrariesInOrder) {
    vekConsole_Print("%d omni lights", 3);
    int block = 0;
    vekMemLeak_Alloc(&block, "cusOmni2.cpp", 12);
    vekShaderHandle shader = nullptr;
    vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, &shader, 4);
    D3DXVECTOR3 position{1, 2, 3};
    D3DXVECTOR3 direction{0, 0, -1};
    vekQWorld_AllocateProj(PROJECTION_TYPE_3, shader, &position, &direction, 90.0f, 0xFF8000u,
                           300.0f, 0.5f, -1, 7, 65535, 0);
    vekMemLeak_Free(&block);

    // Addresses differ from run to run, so the expected lines are built with the same formatter.
    // The shader's text can be taken only after CreateShader has filled in the handle.
    const std::string blockText = nyJournal::ArgPointer(&block);
    const std::string shaderText = nyJournal::ArgPointer(shader);
    const std::vector<std::string> expected = {
        "vekConsole_Print(%d omni lights, 3 omni lights)",
        "vekMemLeak_Alloc(" + blockText + ", cusOmni2.cpp, 12)",
        "vekQShader_CreateShader(glow, 0, 0, " + nyJournal::ArgPointer(&shader) + ", 4)",
        "vekQWorld_AllocateProj(3, " + shaderText + ", " + nyJournal::ArgPointer(&position) + ", " +
            nyJournal::ArgPointer(&direction) + ", 90, 0x00FF8000, 300, 0.5, -1, 7, 65535, 0)",
        "vekMemLeak_Free(" + blockText + ")",
    };
    EXPECT_EQ(DescribedEntries(), expected);
}

// Entries are rendered only when read, yet must show each call as it was
// made: a text changed after the call, bytes past a NUL, and calls on both
// sides of a read, in order.
TEST_F(Journal, EntriesShowTheArgumentsAsTheyWereAtTheCall) {
    char name[16] = "glow";
    vekShaderHandle shader = nullptr;
    vekQShader_CreateShader(name, 0, DEFAULT_TYPE_0, &shader, 0);
    // Overwrites the buffer that was passed in. The first entry must still say glow, so the text
    // has to be taken during the call.
    std::snprintf(name, sizeof name, "dark");
    // This read comes between the calls on purpose: those below must be added after an entry that
    // has already been read.
    ASSERT_EQ(nyJournal::Entries().size(), 1u);

    // %c with 0 puts a NUL in the middle of a three-character output, which must not be cut after
    // the a.
    vekConsole_Print("a%cb", 0);
    // Bytes is given its length, here 3, so the NUL inside is kept.
    const nyJournal::Value direct[] = {nyJournal::Value::Bytes("x\0y", 3),
                                       nyJournal::Value::Text("z")};
    nyJournal::Note(nullptr, "direct", direct, 2);
    vekMemLeak_Alloc(nullptr, nullptr, 7);

    // The lengths 27 and 14 count the embedded NUL; built from the literal alone, those two
    // strings would stop at it.
    const std::vector<std::string> expected = {
        "vekQShader_CreateShader(glow, 0, 0, " + nyJournal::ArgPointer(&shader) + ", 0)",
        std::string("vekConsole_Print(a%cb, a\0b)", 27),
        std::string("direct(x\0y, z)", 14),
        "vekMemLeak_Alloc(null, (null), 7)",
    };
    EXPECT_EQ(DescribedEntries(), expected);
}

TEST_F(Journal, CallCountGoesByNameNotByPointer) {
    vekQWorld_RenderBrushModel(1);
    vekQWorld_RenderBrushModel(2);
    const std::string name = "vekQWorld_RenderBrushModel";
    // The name is looked up through the string's own buffer, not the address the recording call
    // used, so only a comparison by text finds the 2.
    EXPECT_EQ(nyJournal::CallCount(name.c_str()), 2u);
    EXPECT_EQ(nyJournal::CallCount("vekQWorld_CreateOmniLight"), 0u);

    // A reused buffer with other text must not count as the first name.
    char buffer[32] = "one";
    nyJournal::Count(buffer);
    // Same address, new text: a count cached by pointer alone would give the first name 2 and the
    // second 0.
    std::snprintf(buffer, sizeof buffer, "two");
    nyJournal::Count(buffer);
    EXPECT_EQ(nyJournal::CallCount("one"), 1u);
    EXPECT_EQ(nyJournal::CallCount("two"), 1u);

    // Clear must drop the counts along with the entries, and the next draw then counts from 1
    // again.
    nyJournal::Clear();
    EXPECT_TRUE(nyJournal::Entries().empty());
    EXPECT_EQ(nyJournal::CallCount(name.c_str()), 0u);
    vekQWorld_RenderBrushModel(3);
    EXPECT_EQ(nyJournal::CallCount(name.c_str()), 1u);
}

// Counting goes on in this mode while the lists stay empty: one projector, one light and one brush
// draw bring the world's totals to 1 each, yet none is listed.
TEST_F(Journal, CountersOnlyKeepsNoEntriesNorRecords) {
    nyJournal::SetMode(nyJournal::Mode::kCountersOnly);
    EXPECT_FALSE(nyJournal::KeepsEntries());
    EXPECT_FALSE(nyJournal::KeepsRequests());

    const nyJournal::Value kept = nyJournal::Value::Text("kept?");
    nyJournal::Note(nullptr, "direct", &kept, 1);
    D3DXVECTOR3 position{4, 5, 6};
    vekQEntityRef* projector = vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, &position,
                                                      nullptr, 1, 0, 1, 1, 0, 0, 0, 0);
    vekQWorld_CreateOmniLight(&position, 10, 0, 0, nullptr, 0);
    vekQWorld_RenderBrushModel(9);
    vekShaderHandle shader = nullptr;
    vekQShader_CreateShader("glow", 0, DEFAULT_TYPE_0, &shader, 0);
    // The return value is the printed length, 5 for quiet, and the text is captured although no
    // entry is kept.
    EXPECT_EQ(vekConsole_Print("%s", "quiet"), 5);

    EXPECT_TRUE(nyJournal::Entries().empty());
    EXPECT_EQ(nyJournal::CallCount("direct"), 1u);
    EXPECT_EQ(nyJournal::CallCount("vekQWorld_AllocateProj"), 1u);
    EXPECT_EQ(nyJournal::CallCount("vekConsole_Print"), 1u);
    EXPECT_TRUE(nyWorld::Projectors().empty());
    EXPECT_TRUE(nyWorld::Lights().empty());
    EXPECT_TRUE(nyWorld::BrushModelsDrawn().empty());
    EXPECT_EQ(nyWorld::ProjectorCount(), 1u);
    EXPECT_EQ(nyWorld::LightCount(), 1u);
    EXPECT_EQ(nyWorld::BrushDrawCount(), 1u);

    // What the plug-in gets back does not depend on the mode.
    ASSERT_NE(projector, nullptr);
    // The returned record is still filled from position, z being 6, though the request itself was
    // not listed.
    EXPECT_EQ(projector->position.z, 6.0f);
    EXPECT_EQ(nyShader::CreatedCount(), 1u);
    EXPECT_TRUE(nyShader::IsLive(shader));
    EXPECT_EQ(nyConsole::Captured(), "quiet");
}

// The mode a report of the requests runs in: the world lists them as in
// Full mode, while the journal only counts the calls.
TEST_F(Journal, RequestsModeListsRequestsButKeepsNoEntries) {
    nyJournal::SetMode(nyJournal::Mode::kRequests);
    // In this mode the two questions get different answers: no to entries, yes to requests.
    EXPECT_FALSE(nyJournal::KeepsEntries());
    EXPECT_TRUE(nyJournal::KeepsRequests());

    D3DXVECTOR3 position{4, 5, 6};
    vekQEntityRef* projector = vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, &position,
                                                      nullptr, 1, 0, 1, 1, 0, 0, 0, 0);
    vekQWorld_CreateOmniLight(&position, 10, 0, 0, nullptr, 0);
    vekQWorld_RenderBrushModel(9);

    EXPECT_TRUE(nyJournal::Entries().empty());
    EXPECT_EQ(nyJournal::CallCount("vekQWorld_AllocateProj"), 1u);
    ASSERT_EQ(nyWorld::Projectors().size(), 1u);
    EXPECT_EQ(nyWorld::Projectors()[0].position.z, 6.0f);
    // The listed request holds the same pointer the caller received, which ties a request to its
    // record.
    EXPECT_EQ(nyWorld::Projectors()[0].projector, projector);
    ASSERT_EQ(nyWorld::Lights().size(), 1u);
    EXPECT_EQ(nyWorld::Lights()[0].radius, 10.0f);
    EXPECT_EQ(nyWorld::BrushModelsDrawn(), std::vector<int>{9});
}

using Console = EngineTest;

// The return value counts characters: radius=300; has 11, and 10000 x's in brackets make 10002.
// The empty print adds nothing to the captured text but still makes the third entry.
TEST_F(Console, CapturesFormattedTextOfAnyLength) {
    EXPECT_EQ(vekConsole_Print("%s=%d;", "radius", 300), 11);
    const std::string longText(10000, 'x');
    EXPECT_EQ(vekConsole_Print("[%s]", longText.c_str()), 10002);
    EXPECT_EQ(vekConsole_Print(""), 0);

    EXPECT_EQ(nyConsole::Captured(), "radius=300;[" + longText + "]");
    ASSERT_EQ(nyJournal::Entries().size(), 3u);
    EXPECT_EQ(nyJournal::Entries()[1].args, (Args{"[%s]", "[" + longText + "]"}));

    nyConsole::ClearCaptured();
    EXPECT_EQ(nyConsole::Captured(), "");
}

TEST_F(Console, WritesToStandardOutputWithoutAddingNewlines) {
    // With capture off the text goes to standard output, where the test framework picks it up, and
    // Captured stays empty.
    nyConsole::Capture(false);
    ::testing::internal::CaptureStdout();
    vekConsole_Print("ab");
    vekConsole_Print("%c\n", 'c');
    // The prints may still sit in the stdio buffer, so they are pushed out before the redirected
    // output is read.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abc\n");
    EXPECT_EQ(nyConsole::Captured(), "");
}

// The call is journaled all the same: the null format shows as (null), followed by an empty output
// text.
TEST_F(Console, NullFormatPrintsNothing) {
    EXPECT_EQ(vekConsole_Print(nullptr), 0);
    EXPECT_EQ(nyConsole::Captured(), "");
    ASSERT_EQ(nyJournal::Entries().size(), 1u);
    EXPECT_EQ(nyJournal::Entries()[0].args, (Args{"(null)", ""}));
}

#if !defined(_WIN32)
// The world library compiles the SDK class without an export attribute, so
// this one member is visible only if its definition says so.
TEST(WorldExports, CreateCustomDynamicEventIsVisible) {
    // A null path gives a handle on the running program, and lookups through it also cover the
    // libraries loaded with it, but find exported symbols only.
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    // This is the Itanium-mangled name of vekCustomClass::CreateCustomDynamicEvent(float*), so a
    // change of signature changes the string. The next lookup can use a plain name because it asks
    // for a symbol with C linkage.
    EXPECT_NE(dlsym(self, "_ZN14vekCustomClass24CreateCustomDynamicEventEPf"), nullptr);
    EXPECT_NE(dlsym(self, "vekQWorld_AllocateProj"), nullptr);
    dlclose(self);
}
#endif
