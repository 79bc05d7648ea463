// LabelRoom.h - where a plan's label may stand without covering a mark or
// another label, found in time that does not grow with how many marks
// stack on one spot.
//
// The marks (dots, axes) are all known before the first label and are laid
// on a raster of small cells, each cell taken that a mark touches; any box
// is then asked about in constant time, however many marks lie under it.
// A mark so counts at most a cell larger than it is. The labels, which
// never overlap, are kept exactly in a coarser grid of cells, so that a
// box looks only at the few labels near it.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_LABELROOM_H
#define VEKHOST_VEKHOST_RUN_REPORT_LABELROOM_H

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vekHost {

// A rectangle in the plan's coordinates, y down.
struct Box {
    double left, top, right, bottom;
    bool Overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

class LabelRoom {
public:
    // area: where labels may go, marks outside it do not matter; grain: the
    // raster's cell; labelCell: the label grid's, about a label's size.
    LabelRoom(const Box& area, double grain, double labelCell);

    // Every mark before the first Free.
    void AddMark(const Box& box);
    // Inside the area and clear of every mark and label.
    bool Free(const Box& box);
    void AddLabel(const Box& box);

private:
    struct Cells {
        int64_t x0, y0, x1, y1;
    };
    // The raster's cells the box touches, clamped to the area; false when
    // it lies wholly outside.
    bool RasterCells(const Box& box, Cells* cells) const;
    void Seal();
    std::size_t At(int64_t x, int64_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_ + 1) +
               static_cast<std::size_t>(x);
    }
    template <typename Visit>
    bool ForLabelCells(const Box& box, Visit visit) const;
    int64_t LabelCell(double at) const;

    Box area_;
    double grain_;
    int64_t columns_ = 0, rows_ = 0;
    // Before Seal, the marks' corners as a difference raster; after it, the
    // sums of taken cells above and left of each corner.
    std::vector<int32_t> raster_;
    bool sealed_ = false;
    double labelCell_;
    std::vector<Box> labels_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> labelCells_;
};

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_LABELROOM_H
