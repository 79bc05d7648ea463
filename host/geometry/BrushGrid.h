// BrushGrid.h - a spatial index of boxes in plan: which of them stand in a
// given rectangle, without a look at the others.
//
// The boxes go into the cells of a uniform grid they overlap; a query reads
// only the cells its rectangle overlaps. The cell side follows the boxes'
// own size, so a box spans few cells and a cell holds few boxes.
#ifndef VEKHOST_GEOMETRY_BRUSHGRID_H
#define VEKHOST_GEOMETRY_BRUSHGRID_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/ConvexSolid.h"

namespace vekHost {

struct PlanBox {
    PlanPoint low, high;
};

class BrushGrid {
public:
    explicit BrushGrid(const std::vector<PlanBox>& boxes);

    // The indices of the boxes that overlap area, each once, in no set
    // order, into *found (cleared first). Not for use from two threads at
    // once: a query marks what it has seen.
    void Query(const PlanBox& area, std::vector<std::size_t>* found) const;

private:
    std::size_t CellOf(double x, double y, long long* column, long long* row) const;

    std::vector<PlanBox> boxes_;
    PlanPoint origin_{0.0, 0.0};
    double cell_ = 1.0;
    long long columns_ = 1;
    long long rows_ = 1;
    // Cell c holds entries_[starts_[c] .. starts_[c + 1]).
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> entries_;
    mutable std::vector<uint32_t> seen_;  // by box: the query that saw it last
    mutable uint32_t query_ = 0;
};

}  // namespace vekHost

#endif  // VEKHOST_GEOMETRY_BRUSHGRID_H
