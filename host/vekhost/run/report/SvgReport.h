// SvgReport.h - a top-down plan of the map as plain SVG 1.1, in the map's
// frame: x to the right (east), y up (north). The world's brushes are the
// level's floor plan, another entity's its model's footprint, a volume's
// (a trigger's) an outline in a layer of its own. Every entity with a
// position is a labelled dot (the class's own in color, others grey), an
// omni light is a circle of its radius and, where the run solved it, its
// reach stopped by walls; a projector's reach is a dashed circle of its
// radius and its axis an arrow of the axis' map x and y, or, standing
// upright, a ring with a dot for up or a cross for down. Each layer is a
// <g> with an id. A plan of more markers than a viewer draws counts them
// in cells (PlanLayout.h). The viewBox fits the content, with a scale bar
// below it and a legend of only what the plan draws.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_SVGREPORT_H
#define VEKHOST_VEKHOST_RUN_REPORT_SVGREPORT_H

#include <cstdio>
#include <string>

#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

// The plan written to out as it is made, so that its memory does not grow
// with the map; false when out failed.
bool WriteSvgPlan(const RunRecord& record, std::FILE* out);

// The same text, whole, for a caller that embeds it.
std::string RenderSvgPlan(const RunRecord& record);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_SVGREPORT_H
