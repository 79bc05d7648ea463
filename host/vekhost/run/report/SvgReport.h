// SvgReport.h - a top-down plan of the map as plain SVG 1.1: x to the
// right, y up. Every entity with a position is a labelled dot (the class's
// own in color, others grey), an omni light is a circle of its radius, a
// projector's reach a dashed circle of its radius and its axis an arrow of
// the axis' x and y; an axis along z alone is a ring, with a dot for +z
// (towards the viewer) or a cross for -z. The viewBox fits the content,
// with a scale bar below it and a legend of only what the plan draws.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_SVGREPORT_H
#define VEKHOST_VEKHOST_RUN_REPORT_SVGREPORT_H

#include <string>

#include "vekhost/run/RunRecord.h"

namespace vekHost {

std::string RenderSvgPlan(const RunRecord& record);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_SVGREPORT_H
