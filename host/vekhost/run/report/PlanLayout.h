// PlanLayout.h - the SVG plan's first stage: where everything of a run's
// record stands in the plan, how large the marks and texts are, which
// labels find room, and what the legend explains. SvgReport draws it.
//
// Positions are the map's own frame (x east, y north); a projector's axis,
// which the plug-in gives in the engine's frame, is turned into the map's
// (PlanRole.h's MapFrameOf) and drawn as the arrow of its x and y, or as a
// mark on the light when it stands upright.
//
// A plan of more than kMostPlanMarkers markers is more than a viewer can
// draw: its markers are counted in cells of a square grid, one mark and
// its count a cell, and its lights' and projectors' circles and axes are
// left out; the legend says so.
#ifndef VEKHOST_VEKHOST_RUN_REPORT_PLANLAYOUT_H
#define VEKHOST_VEKHOST_RUN_REPORT_PLANLAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vekhost/run/record/RunRecord.h"

namespace vekHost {

constexpr std::size_t kMostPlanMarkers = 20000;

// A projector's axis in plan: (dx, dy) its unit direction, or 0 0 for an
// axis that stands upright, up (a dot) or down (a cross).
struct PlanArrow {
    double x, y;
    double dx, dy;
    bool up;
    bool Upright() const { return dx == 0.0 && dy == 0.0; }
};

// An entity's marker: its place in plan and its map index in the record.
struct PlanMarker {
    double x, y;
    std::size_t entity;
};

// A cell of the grid of a plan of too many markers, and how many stand in
// it; a cell of one is drawn as that marker.
struct PlanCell {
    double x, y;  // its centre
    std::size_t count;
    bool ofClass;        // any of them of the class
    std::size_t entity;  // the first of them, and where it stands
    double firstX, firstY;
};

struct PlanLabel {
    double x, baseline;  // where its text starts, the plan's coordinates (y down)
    std::size_t entity;
};

// How much the plan draws of each kind, so that the legend explains that
// and nothing else.
struct PlanDrawn {
    bool classEntity = false;
    bool otherEntity = false;
    bool light = false;
    bool lightReach = false;  // reach polygons
    bool projectorReach = false;
    bool axisInPlan = false;
    bool axisUpright = false;
    std::size_t worldBrushes = 0;
    std::size_t modelBrushes = 0;
    std::size_t volumeBrushes = 0;
    std::size_t patches = 0;
    std::size_t lightsLeftOut = 0;  // circles of a plan of cells
    std::size_t projectorsLeftOut = 0;
};

// The light circles' fill, thinner the more they overlap: with hundreds
// over each other the level below must still show.
struct CircleStyle {
    double fillOpacity = 0.12;
    double strokeOpacity = 1.0;
};

// A row of the legend: the sample drawn before its text.
enum class LegendSample : uint8_t {
    kNone,
    kWorldBrush,
    kModelBrush,
    kVolume,
    kPatch,
    kClassDot,
    kOtherDot,
    kCell,
    kLight,
    kLightReach,
    kProjectorReach,
    kAxis,
    kUpright,
};
struct LegendRow {
    LegendSample sample;
    std::string text;
};

struct PlanLayout {
    // The viewBox and the picture's size.
    double left = 0, top = 0, width = 0, height = 0;
    double planHeight = 0;  // of the plan above the legend
    double pixelWidth = 0, pixelHeight = 0;
    double legendTop = 0;  // in the plan's coordinates (y down)
    double extent = 0;     // the larger side of what is drawn
    // The size every mark and text is made of, and what follows from it.
    double unit = 0, fontSize = 0, dotRadius = 0, arrowLength = 0;
    CircleStyle circles;
    PlanDrawn drawn;

    std::vector<PlanMarker> markers;  // empty for a plan of cells
    bool inCells = false;
    double cellSize = 0;
    std::size_t cellMarkers = 0;  // markers counted in the cells
    std::vector<PlanCell> cells;
    std::vector<PlanArrow> arrows;
    std::vector<PlanLabel> labels;
    std::size_t labelsLeftOut = 0;
    std::vector<LegendRow> legend;  // under the scale bar
    double scaleBar = 0;            // its length, world units
};

PlanLayout LayOutPlan(const RunRecord& record);

// The shortest text that reads back as the same float: what the map and
// the plug-in hold are floats, and a double's digits of them
// ("29.700000000000003") say nothing more. No "-0", and a number beyond a
// float's range (only in a plan of such positions, which are never drawn)
// as 0.
std::string PlanNumber(double number);

// "#3 omni2": what a marker's label says.
std::string MarkerLabelText(const EntityRow& row);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_REPORT_PLANLAYOUT_H
