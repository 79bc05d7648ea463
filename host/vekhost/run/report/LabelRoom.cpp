// The raster's sums and the label grid.
#include "vekhost/run/report/LabelRoom.h"

#include <algorithm>
#include <cmath>

namespace vekHost {

namespace {

// A raster of at most this many cells a side: the grain grows for a wider
// area, so that a raster never takes more than a few tens of MiB.
constexpr double kMostCells = 2048.0;

}  // namespace

LabelRoom::LabelRoom(const Box& area, double grain, double labelCell)
    : area_(area), labelCell_(labelCell) {
    const double width = std::max(area.right - area.left, 0.0);
    const double height = std::max(area.bottom - area.top, 0.0);
    // The wider side may raise the grain: a 10240 unit side asked for at grain 1 gets 10240 / 2048
    // = 5 units a cell.
    grain_ = std::max({grain, width / kMostCells, height / kMostCells});
    if (!(grain_ > 0.0) || !std::isfinite(grain_)) grain_ = 1.0;
    // The one added gives the area's far edge, at index floor(width / grain), a cell of its own.
    columns_ = static_cast<int64_t>(std::min(kMostCells, std::floor(width / grain_))) + 1;
    rows_ = static_cast<int64_t>(std::min(kMostCells, std::floor(height / grain_))) + 1;
    // One spare column and row take the marks' closing corners at x1 + 1 and y1 + 1, and later the
    // sums' zero border.
    raster_.assign(static_cast<std::size_t>((columns_ + 1) * (rows_ + 1)), 0);
}

bool LabelRoom::RasterCells(const Box& box, Cells* cells) const {
    // Written as a negated test so that a NaN side counts as outside and never reaches the cast to
    // a cell.
    if (!(box.right >= area_.left && box.left <= area_.right && box.bottom >= area_.top &&
          box.top <= area_.bottom))
        return false;
    const auto cell = [&](double at, double from, int64_t count) {
        const double index = std::floor((at - from) / grain_);
        return static_cast<int64_t>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
    };
    *cells = Cells{cell(box.left, area_.left, columns_), cell(box.top, area_.top, rows_),
                   cell(box.right, area_.left, columns_), cell(box.bottom, area_.top, rows_)};
    return true;
}

// A mark costs four corner writes whatever its size. In one row, a mark over cells 1 to 2 puts +1
// at 1 and -1 at 3, which Seal sums to 0, 1, 1, 0.
void LabelRoom::AddMark(const Box& box) {
    Cells c;
    if (sealed_ || !RasterCells(box, &c)) return;
    ++raster_[At(c.x0, c.y0)];
    --raster_[At(c.x1 + 1, c.y0)];
    --raster_[At(c.x0, c.y1 + 1)];
    ++raster_[At(c.x1 + 1, c.y1 + 1)];
}

void LabelRoom::Seal() {
    sealed_ = true;
    // The differences summed give each cell's marks; a taken cell counts
    // one, and those summed again give any box's taken cells at once.
    for (int64_t y = 0; y <= rows_; ++y)
        for (int64_t x = 0; x <= columns_; ++x) {
            // Summed in place: the left and upper neighbours are already totals, and the diagonal
            // one, held in both, is taken off once.
            int32_t sum = raster_[At(x, y)];
            if (x > 0) sum += raster_[At(x - 1, y)];
            if (y > 0) sum += raster_[At(x, y - 1)];
            if (x > 0 && y > 0) sum -= raster_[At(x - 1, y - 1)];
            raster_[At(x, y)] = sum;
        }
    // Shifted by one, so that entry (x, y) counts the taken cells left of x and above y, and row
    // and column 0 stay zero.
    std::vector<int32_t> taken(raster_.size(), 0);
    for (int64_t y = 0; y < rows_; ++y)
        for (int64_t x = 0; x < columns_; ++x)
            taken[At(x + 1, y + 1)] = (raster_[At(x, y)] > 0 ? 1 : 0) + taken[At(x, y + 1)] +
                                      taken[At(x + 1, y)] - taken[At(x, y)];
    raster_.swap(taken);
}

bool LabelRoom::Free(const Box& box) {
    if (box.left < area_.left || box.right > area_.right || box.top < area_.top ||
        box.bottom > area_.bottom)
        return false;
    // The first query ends the marks: AddMark does nothing from here on.
    if (!sealed_) Seal();
    Cells c;
    if (RasterCells(box, &c)) {
        // The box's taken cells from four corner sums, its far edge included.
        const int32_t taken = raster_[At(c.x1 + 1, c.y1 + 1)] - raster_[At(c.x0, c.y1 + 1)] -
                              raster_[At(c.x1 + 1, c.y0)] + raster_[At(c.x0, c.y0)];
        if (taken > 0) return false;
    }
    return ForLabelCells(box, [&](uint64_t key) {
        const auto found = labelCells_.find(key);
        if (found == labelCells_.end()) return true;
        for (const uint32_t index : found->second)
            if (labels_[index].Overlaps(box)) return false;
        return true;
    });
}

// The label is listed in every cell it touches, so two that overlap share at least one. Nothing is
// checked here; callers ask Free first.
void LabelRoom::AddLabel(const Box& box) {
    const uint32_t index = static_cast<uint32_t>(labels_.size());
    labels_.push_back(box);
    ForLabelCells(box, [&](uint64_t key) {
        labelCells_[key].push_back(index);
        return true;
    });
}

template <typename Visit>
bool LabelRoom::ForLabelCells(const Box& box, Visit visit) const {
    const int64_t x0 = LabelCell(box.left), x1 = LabelCell(box.right);
    const int64_t y0 = LabelCell(box.top), y1 = LabelCell(box.bottom);
    // The key holds x in the high half and y in the low; the mask keeps a negative y's sign bits
    // out of x.
    for (int64_t x = x0; x <= x1; ++x)
        for (int64_t y = y0; y <= y1; ++y)
            if (!visit((static_cast<uint64_t>(x) << 32) ^ static_cast<uint64_t>(y & 0xFFFFFFFF)))
                return false;
    return true;
}

int64_t LabelRoom::LabelCell(double at) const {
    const double cell = std::floor(at / labelCell_);
    // Clamped so that a cell fits the key's 32 bits; far labels may then share a cell, but
    // Overlaps still decides.
    return static_cast<int64_t>(std::max(-1e9, std::min(1e9, cell)));
}

}  // namespace vekHost
