// The grid: sized from the boxes' extent and their median side, filled in
// two passes (count, then place) into one array.
#include "geometry/BrushGrid.h"

#include <algorithm>
#include <cmath>

namespace vekHost {

namespace {

// At most this many cells a box, on average, so that a vast box (an outer
// hull) cannot make the grid as large as its area in small cells.
constexpr double kMostCells = 1.0e6;

}  // namespace

BrushGrid::BrushGrid(const std::vector<PlanBox>& boxes) : boxes_(boxes), seen_(boxes.size(), 0) {
    if (boxes_.empty()) {
        starts_.assign(2, 0);
        return;
    }
    PlanPoint low = boxes_[0].low, high = boxes_[0].high;
    std::vector<double> sides;
    sides.reserve(boxes_.size());
    for (const PlanBox& box : boxes_) {
        low.x = std::min(low.x, box.low.x);
        low.y = std::min(low.y, box.low.y);
        high.x = std::max(high.x, box.high.x);
        high.y = std::max(high.y, box.high.y);
        sides.push_back(std::max(box.high.x - box.low.x, box.high.y - box.low.y));
    }
    std::nth_element(sides.begin(), sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2),
                     sides.end());
    const double width = std::max(high.x - low.x, 1.0), depth = std::max(high.y - low.y, 1.0);
    // Twice the median side; never so small that the grid outgrows its cap.
    cell_ = std::max({sides[sides.size() / 2] * 2.0, 16.0, std::sqrt(width * depth / kMostCells)});
    origin_ = low;
    columns_ = static_cast<long long>(width / cell_) + 1;
    rows_ = static_cast<long long>(depth / cell_) + 1;
    const std::size_t cells = static_cast<std::size_t>(columns_ * rows_);
    starts_.assign(cells + 1, 0);
    // Two passes over the same cells: count each cell's boxes, then place them.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (std::size_t c = 0; c < cells; ++c) starts_[c + 1] += starts_[c];
            entries_.resize(starts_[cells]);
        }
        std::vector<uint32_t> next;
        if (pass == 1) next.assign(starts_.begin(), starts_.end() - 1);
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            long long c0, r0, c1, r1;
            CellOf(boxes_[i].low.x, boxes_[i].low.y, &c0, &r0);
            CellOf(boxes_[i].high.x, boxes_[i].high.y, &c1, &r1);
            for (long long r = r0; r <= r1; ++r) {
                for (long long c = c0; c <= c1; ++c) {
                    const std::size_t cell = static_cast<std::size_t>(r * columns_ + c);
                    if (pass == 0)
                        ++starts_[cell + 1];
                    else
                        entries_[next[cell]++] = static_cast<uint32_t>(i);
                }
            }
        }
    }
}

std::size_t BrushGrid::CellOf(double x, double y, long long* column, long long* row) const {
    const auto clamp = [](double at, long long count) {
        if (!(at > 0.0)) return 0LL;  // NaN too
        return std::min(static_cast<long long>(at), count - 1);
    };
    *column = clamp((x - origin_.x) / cell_, columns_);
    *row = clamp((y - origin_.y) / cell_, rows_);
    return static_cast<std::size_t>(*row * columns_ + *column);
}

void BrushGrid::Query(const PlanBox& area, std::vector<std::size_t>* found) const {
    found->clear();
    if (boxes_.empty()) return;
    if (++query_ == 0) {  // the marks wrapped: start them again
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    long long c0, r0, c1, r1;
    CellOf(area.low.x, area.low.y, &c0, &r0);
    CellOf(area.high.x, area.high.y, &c1, &r1);
    for (long long r = r0; r <= r1; ++r) {
        for (long long c = c0; c <= c1; ++c) {
            const std::size_t cell = static_cast<std::size_t>(r * columns_ + c);
            for (uint32_t at = starts_[cell]; at < starts_[cell + 1]; ++at) {
                const uint32_t i = entries_[at];
                if (seen_[i] == query_) continue;
                seen_[i] = query_;
                const PlanBox& box = boxes_[i];
                if (box.high.x < area.low.x || box.low.x > area.high.x || box.high.y < area.low.y ||
                    box.low.y > area.high.y)
                    continue;
                found->push_back(i);
            }
        }
    }
}

}  // namespace vekHost
