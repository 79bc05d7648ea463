// Where a label may stand: clear of marks, however many stack on one spot,
// by at most a raster cell's margin; clear of other labels exactly; inside
// the plan.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "vekhost/run/report/LabelRoom.h"

namespace {

using vekHost::Box;
using vekHost::LabelRoom;

TEST(LabelRoom, KeepsLabelsClearOfMarksAndOfEachOther) {
    LabelRoom room(Box{0, 0, 100, 100}, 1.0, 10.0);
    for (int i = 0; i < 100000; ++i) room.AddMark(Box{10, 10, 12, 12});
    room.AddMark(Box{-5, -5, 1, 1});  // partly outside the plan
    room.AddLabel(Box{50, 50, 60, 55});
    struct Case {
        const char* what;
        Box box;
        bool free;
    };
    const Case cases[] = {
        {"over the stacked marks", {11, 11, 13, 13}, false},
        {"in a cell a mark touches", {12.5, 10, 20, 12}, false},
        {"a cell clear of the marks", {13.5, 10, 20, 12}, true},
        {"over the part of a mark inside the plan", {0.5, 0.5, 3, 3}, false},
        {"over a label", {55, 52, 65, 58}, false},
        {"beside a label, edge on edge", {60, 50, 70, 55}, true},
        {"past the plan's edge", {95, 20, 101, 25}, false},
        {"clear of everything", {30, 70, 45, 75}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(room.Free(cases[i].box), cases[i].free) << cases[i].what;
}

}  // namespace
