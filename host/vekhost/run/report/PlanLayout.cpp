// The plan laid out: world coordinates as they are, y negated, the viewBox
// fitted around the markers, the brushes and the lights' and projectors'
// reach; sizes of marks and texts follow the plan's extent so that any map
// scale stays readable.
#include "vekhost/run/report/PlanLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "common/NumberFormat.h"
#include "geometry/BlockOutline.h"
#include "vekhost/run/record/PlanRole.h"
#include "vekhost/run/report/LabelRoom.h"

namespace vekHost {

namespace {

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }
bool UsableRadius(float radius) { return std::isfinite(radius) && radius > 0.0f; }

class Bounds {
public:
    void Add(double x, double y) {
        if (!Finite(x, y)) return;
        if (empty_) {
            minX_ = maxX_ = x;
            minY_ = maxY_ = y;
        }
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
        empty_ = false;
    }
    void AddBox(double x, double y, double half) {
        Add(x - half, y - half);
        Add(x + half, y + half);
    }
    bool Empty() const { return empty_; }
    double MinX() const { return minX_; }
    double MaxX() const { return maxX_; }
    double MinY() const { return minY_; }
    double MaxY() const { return maxY_; }

private:
    bool empty_ = true;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

// Where each entity's marker stands in plan, if anywhere: its position, or
// for an entity of another class with brushes and no origin the centre of
// its brushes' extent (a brush entity of an editor source, whose brushes
// are where it is). The class's own stand where the run placed them.
// World brushes, grouped or not, are the level, not an entity to mark.
class MarkerPlaces {
public:
    explicit MarkerPlaces(const RunRecord& record) : record_(record) {
        for (const PlanShape& shape : record.planShapes) {
            if (shape.entity >= record.entities.size() || shape.role == PlanRole::kWorld) continue;
            const EntityRow& row = record.entities[shape.entity];
            if (row.ofClass || row.originKey) continue;
            Bounds& extent = extents_[shape.entity];
            for (uint32_t i = 0; i < shape.count; ++i) {
                const PlanCorner& corner = record.planCorners[shape.first + i];
                extent.Add(corner.x, corner.y);
            }
        }
    }

    bool At(std::size_t entity, double* x, double* y) const {
        const EntityRow& row = record_.entities[entity];
        if (!row.ofClass) {
            const auto found = extents_.find(entity);
            if (found != extents_.end() && !found->second.Empty()) {
                *x = (found->second.MinX() + found->second.MaxX()) / 2;
                *y = (found->second.MinY() + found->second.MaxY()) / 2;
                return true;
            }
            if (RoleOfClass(row.classname) == PlanRole::kWorld) return false;
        }
        if (!row.hasOrigin || !Finite(row.position.x, row.position.y)) return false;
        *x = row.position.x;
        *y = row.position.y;
        return true;
    }

private:
    const RunRecord& record_;
    std::unordered_map<std::size_t, Bounds> extents_;
};

std::vector<PlanArrow> ArrowsOf(const RunRecord& record) {
    std::vector<PlanArrow> arrows;
    for (const ProjectorRow& row : record.projectors) {
        if (!Finite(row.position.x, row.position.y)) continue;
        const MapVector axis = MapFrameOf(row.axis);
        PlanArrow arrow{row.position.x, row.position.y, 0.0, 0.0, !(axis.z < 0.0)};
        const double length = std::hypot(axis.x, axis.y);
        // Upright when the axis has (next to) nothing across the plan: a
        // thousandth of its length would be an arrow of no length.
        const double whole = std::hypot(length, axis.z);
        if (std::isfinite(whole) && length > 1e-3 * whole && length > 1e-6) {
            arrow.dx = axis.x / length;
            arrow.dy = axis.y / length;
        }
        arrows.push_back(arrow);
    }
    return arrows;
}

// The length of the scale bar: 1, 2 or 5 times a power of ten, the
// largest such that is at most a quarter of the plan's extent.
double ScaleBarLength(double extent) {
    const double most = extent / 4.0;
    double length = std::pow(10.0, std::floor(std::log10(most)));
    for (const double factor : {5.0, 2.0})
        if (length * factor <= most) return length * factor;
    return length;
}

// A label's width in the plan: its characters (not its UTF-8 bytes) at an
// average sans-serif advance.
double TextWidth(const std::string& text, double fontSize) {
    std::size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return static_cast<double>(characters) * fontSize * 0.58;
}

// The marks labels keep clear of: every marker's dot and every axis.
void AddMarks(const PlanLayout& plan, LabelRoom* room) {
    const double dot = plan.dotRadius;
    for (const PlanMarker& marker : plan.markers) {
        const double x = marker.x, y = -marker.y;
        room->AddMark(Box{x - dot, y - dot, x + dot, y + dot});
    }
    for (const PlanArrow& arrow : plan.arrows) {
        if (arrow.Upright()) {
            const double ring = plan.unit * 2.6;
            room->AddMark(Box{arrow.x - ring, -arrow.y - ring, arrow.x + ring, -arrow.y + ring});
            continue;
        }
        // An axis arrow as a few boxes along it, its head's width about it.
        constexpr int kPieces = 5;
        const double half = plan.unit * 0.8;
        for (int piece = 0; piece < kPieces; ++piece) {
            const double from = plan.arrowLength * piece / kPieces;
            const double to = plan.arrowLength * (piece + 1) / kPieces;
            const double x0 = arrow.x + arrow.dx * from, x1 = arrow.x + arrow.dx * to;
            const double y0 = -(arrow.y + arrow.dy * from), y1 = -(arrow.y + arrow.dy * to);
            room->AddMark(Box{std::min(x0, x1) - half, std::min(y0, y1) - half,
                              std::max(x0, x1) + half, std::max(y0, y1) + half});
        }
    }
}

// The labels: each at the first of a few places beside its marker that
// covers no marker and no label placed before it, the class's own first;
// those with no such place are left out and counted.
void PlaceLabels(const RunRecord& record, PlanLayout* plan) {
    const double unit = plan->unit, h = plan->fontSize, dot = plan->dotRadius;
    // A cell of the raster is a quarter of a unit: a label beside a dot
    // keeps half a unit from it, two cells, so that a lone marker's label
    // still finds its first place.
    LabelRoom room(
        Box{plan->left, plan->top, plan->left + plan->width, plan->top + plan->planHeight},
        unit * 0.25, h * 4.0);
    AddMarks(*plan, &room);
    for (const bool ofClass : {true, false}) {
        for (const PlanMarker& marker : plan->markers) {
            const EntityRow& row = record.entities[marker.entity];
            if (row.ofClass != ofClass) continue;
            const double w = TextWidth(MarkerLabelText(row), h);
            const double x = marker.x, y = -marker.y;
            // Beside the dot first, then clear of a ring around it.
            bool placed = false;
            for (const double gap : {dot + unit * 0.5, unit * 3.0}) {
                // Box corners (left, top) of the places tried, in order.
                const double places[][2] = {
                    {x + gap, y - h - unit * 0.2},     {x + gap, y - h / 2},
                    {x + gap, y + unit * 0.2},         {x - gap - w, y - h / 2},
                    {x - w / 2, y - gap - h},          {x - w / 2, y + gap},
                    {x - gap - w, y - h - unit * 0.2}, {x - gap - w, y + unit * 0.2}};
                for (const auto& place : places) {
                    const Box box{place[0], place[1], place[0] + w, place[1] + h};
                    if (!room.Free(box)) continue;
                    room.AddLabel(box);
                    // The baseline sits a fifth of the size above the box's foot.
                    plan->labels.push_back(
                        PlanLabel{box.left, box.bottom - h * 0.2, marker.entity});
                    placed = true;
                    break;
                }
                if (placed) break;
            }
            if (!placed) ++plan->labelsLeftOut;
        }
    }
}

// The markers of a plan of too many counted in square cells of eight
// units, in the order of their cells.
void CountInCells(const RunRecord& record, const MarkerPlaces& places, double originX,
                  double originY, PlanLayout* plan) {
    plan->cellSize = plan->unit * 8.0;
    std::unordered_map<uint64_t, PlanCell> cells;
    for (std::size_t i = 0; i < record.entities.size(); ++i) {
        double x, y;
        if (!places.At(i, &x, &y)) continue;
        // Clamped: a plan of positions near a float's range has an extent
        // of no finite size.
        const auto cellOf = [&](double offset) {
            return static_cast<int64_t>(std::clamp(std::floor(offset / plan->cellSize), -1e9, 1e9));
        };
        const int64_t column = cellOf(x - originX), row = cellOf(y - originY);
        const uint64_t key = static_cast<uint64_t>(row) << 32 | static_cast<uint32_t>(column);
        const auto made = cells.try_emplace(
            key, PlanCell{originX + (static_cast<double>(column) + 0.5) * plan->cellSize,
                          originY + (static_cast<double>(row) + 0.5) * plan->cellSize, 0, false, i,
                          x, y});
        ++made.first->second.count;
        made.first->second.ofClass |= record.entities[i].ofClass;
        ++plan->cellMarkers;
        (record.entities[i].ofClass ? plan->drawn.classEntity : plan->drawn.otherEntity) = true;
    }
    std::vector<std::pair<uint64_t, PlanCell>> ordered(cells.begin(), cells.end());
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& cell : ordered) plan->cells.push_back(cell.second);
}

std::string Count(std::size_t number) { return UnsignedText(number); }

void AddSkippedNotes(const RunRecord& record, PlanLayout* plan) {
    const GeometryCounts& geometry = record.geometry;
    auto note = [&](std::string text) {
        plan->legend.push_back({LegendSample::kNone, std::move(text)});
    };
    if (plan->inCells) {
        note(Count(plan->cellMarkers) + " markers, more than " + Count(kMostPlanMarkers) +
             ": counted in cells of " + PlanNumber(plan->cellSize) + " units");
        std::string leftOut;
        if (plan->drawn.lightsLeftOut > 0)
            leftOut = Count(plan->drawn.lightsLeftOut) + " lights' radii";
        if (plan->drawn.projectorsLeftOut > 0)
            leftOut += (leftOut.empty() ? "" : ", ") + Count(plan->drawn.projectorsLeftOut) +
                       " projectors' reach and axes";
        if (!leftOut.empty()) note("left out with them: " + leftOut);
    }
    if (geometry.brushes == 0 && geometry.patches == 0) {
        note("no brushes or patches in this map (as in a compiled level's entity text): entities "
             "only");
    }
    if (geometry.SkippedBrushes() > 0) {
        std::string text = Count(geometry.SkippedBrushes()) + " of " + Count(geometry.brushes) +
                           " brushes skipped:";
        const std::string tooMany = "more than " + Count(kMostBrushPlanes) + " planes";
        const std::pair<std::size_t, std::string> reasons[] = {
            {geometry.tooFewPlanes, "fewer than 4 planes"},
            {geometry.tooManyPlanes, tooMany},
            {geometry.badPlanes, "a plane of points in a line"},
            {geometry.openSolids, "open (parallel sides, no cap)"},
            {geometry.emptySolids, "empty (no volume behind the planes)"},
            {geometry.unreadable, "planes that cannot be read"}};
        const char* separator = " ";
        for (const auto& reason : reasons) {
            if (reason.first == 0) continue;
            text += separator + Count(reason.first) + " " + reason.second;
            separator = ", ";
        }
        note(text);
    }
    if (geometry.unreadablePatches > 0)
        note(Count(geometry.unreadablePatches) + " of " + Count(geometry.patches) +
             " patches skipped: no outline in plan");
    if (plan->labelsLeftOut > 0)
        note(Count(plan->labelsLeftOut) + " of " +
             Count(plan->labelsLeftOut + plan->labels.size()) +
             " labels left out where they would cover another label or marker");
}

void AddLegend(const RunRecord& record, PlanLayout* plan) {
    const PlanDrawn& drawn = plan->drawn;
    auto row = [&](LegendSample sample, std::string text) {
        plan->legend.push_back({sample, std::move(text)});
    };
    if (drawn.worldBrushes > 0)
        row(LegendSample::kWorldBrush,
            "world brush: the level's floor plan (" + Count(drawn.worldBrushes) + ")");
    if (drawn.modelBrushes > 0)
        row(LegendSample::kModelBrush,
            "brush of another entity: its model's footprint (" + Count(drawn.modelBrushes) + ")");
    if (drawn.volumeBrushes > 0)
        row(LegendSample::kVolume,
            "volume (trigger and the like): its outline (" + Count(drawn.volumeBrushes) + ")");
    if (drawn.patches > 0)
        row(LegendSample::kPatch,
            "patch: its control points' outline (" + Count(drawn.patches) + ")");
    if (plan->inCells) row(LegendSample::kCell, "cell of markers: how many stand in it");
    if (drawn.classEntity)
        row(LegendSample::kClassDot, "entity of class " + record.className + " (#map index)");
    if (drawn.otherEntity) row(LegendSample::kOtherDot, "entity of another class, ignored");
    if (drawn.light) row(LegendSample::kLight, "omni light: its radius, in its diffuse color");
    if (drawn.lightReach)
        row(LegendSample::kLightReach, "omni light's reach at its height, stopped by walls");
    if (drawn.projectorReach) row(LegendSample::kProjectorReach, "projector reach: its radius");
    if (drawn.axisInPlan) row(LegendSample::kAxis, "projector axis (map x, y)");
    if (drawn.axisUpright)
        row(LegendSample::kUpright, "projector axis upright: up (dot) or down (cross)");
    AddSkippedNotes(record, plan);
}

// What the plan draws besides the markers, into the bounds and the counts
// of its kinds: the shapes, and unless the markers are counted in cells the
// lights, their reach, the projectors and their axes.
void AddDrawnToBounds(const RunRecord& record, PlanLayout* plan, Bounds* bounds, double* lightArea,
                      std::size_t* reaches) {
    PlanDrawn& drawn = plan->drawn;
    for (const PlanShape& shape : record.planShapes) {
        for (uint32_t i = 0; i < shape.count; ++i) {
            const PlanCorner& corner = record.planCorners[shape.first + i];
            bounds->Add(corner.x, corner.y);
        }
        if (shape.patch)
            ++drawn.patches;
        else
            ++(shape.role == PlanRole::kWorld    ? drawn.worldBrushes
               : shape.role == PlanRole::kVolume ? drawn.volumeBrushes
                                                 : drawn.modelBrushes);
    }
    for (const LightRow& light : record.lights) {
        if (!UsableRadius(light.radius) || !Finite(light.position.x, light.position.y)) continue;
        if (plan->inCells) {
            ++drawn.lightsLeftOut;
            continue;
        }
        bounds->AddBox(light.position.x, light.position.y, light.radius);
        *lightArea += 3.14159 * light.radius * light.radius;
        drawn.light = true;
    }
    if (!plan->inCells) {
        for (const ReachShape& reach : record.reaches) {
            if (reach.count < 3 || reach.first + reach.count > record.reachCorners.size()) continue;
            drawn.lightReach = true;
            for (uint32_t i = 0; i < reach.count; ++i)
                bounds->Add(record.reachCorners[reach.first + i].x,
                            record.reachCorners[reach.first + i].y);
        }
    }
    for (const ProjectorRow& row : record.projectors) {
        if (!UsableRadius(row.radius) || !Finite(row.position.x, row.position.y)) continue;
        if (plan->inCells) {
            ++drawn.projectorsLeftOut;
            continue;
        }
        bounds->AddBox(row.position.x, row.position.y, row.radius);
        drawn.projectorReach = true;
        ++*reaches;
    }
    if (!plan->inCells) plan->arrows = ArrowsOf(record);
    for (const PlanArrow& arrow : plan->arrows) {
        bounds->Add(arrow.x, arrow.y);
        (arrow.Upright() ? drawn.axisUpright : drawn.axisInPlan) = true;
    }
}

}  // namespace

std::string PlanNumber(double number) {
    float value = static_cast<float>(number);
    if (!std::isfinite(value) || value == 0.0f) value = 0.0f;
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string MarkerLabelText(const EntityRow& row) {
    return "#" + UnsignedText(row.mapIndex) + " " + row.classname;
}

PlanLayout LayOutPlan(const RunRecord& record) {
    PlanLayout plan;
    PlanDrawn& drawn = plan.drawn;
    const MarkerPlaces places(record);
    std::size_t shown = 0;
    Bounds bounds;
    for (std::size_t i = 0; i < record.entities.size(); ++i) {
        double x, y;
        if (!places.At(i, &x, &y)) continue;
        ++shown;
        bounds.Add(x, y);
    }
    plan.inCells = shown > kMostPlanMarkers;
    double lightArea = 0.0;
    std::size_t reaches = 0;
    AddDrawnToBounds(record, &plan, &bounds, &lightArea, &reaches);
    if (bounds.Empty()) bounds.AddBox(0.0, 0.0, 50.0);

    double extent = std::max(bounds.MaxX() - bounds.MinX(), bounds.MaxY() - bounds.MinY());
    if (!std::isfinite(extent) || extent < 1.0) extent = std::isfinite(extent) ? 100.0 : 1e30;
    plan.extent = extent;
    // Marks and texts take a hundredth of the extent each, less where many
    // markers share the plan; the picture grows to keep them as large on
    // screen.
    const double markers40 = 40.0 / std::max(1.0, static_cast<double>(shown));
    const double markScale = std::max(0.35, std::min(1.0, std::sqrt(markers40)));
    plan.unit = extent / 100.0 * markScale;
    plan.fontSize = plan.unit * 2.6;
    plan.dotRadius = plan.unit * 0.9;
    plan.arrowLength = plan.unit * 10.0;
    for (const PlanArrow& arrow : plan.arrows)
        bounds.Add(arrow.x + arrow.dx * plan.arrowLength, arrow.y + arrow.dy * plan.arrowLength);
    // Room for the labels beside the dots and the marks around them.
    const double margin = plan.unit * 12.0;
    plan.left = bounds.MinX() - margin;
    plan.top = -bounds.MaxY() - margin;
    plan.width = bounds.MaxX() - bounds.MinX() + 2 * margin + plan.unit * 30.0;
    plan.planHeight = bounds.MaxY() - bounds.MinY() + 2 * margin;
    plan.legendTop = -bounds.MinY() + margin;
    plan.scaleBar = ScaleBarLength(extent);

    // Circles over each other as deep as their area over the plan's: the
    // fill thins so that even a few hundred deep the level shows through.
    const double planArea =
        std::max(1.0, (bounds.MaxX() - bounds.MinX()) * (bounds.MaxY() - bounds.MinY()));
    const double depth = lightArea / planArea;
    if (depth > 1.0) plan.circles.fillOpacity = std::max(0.01, 0.12 / depth);
    if (record.lights.size() + reaches > 50) plan.circles.strokeOpacity = 0.5;

    if (plan.inCells) {
        CountInCells(record, places, bounds.MinX(), bounds.MinY(), &plan);
    } else {
        plan.markers.reserve(shown);
        for (std::size_t i = 0; i < record.entities.size(); ++i) {
            double x, y;
            if (!places.At(i, &x, &y)) continue;
            plan.markers.push_back(PlanMarker{x, y, i});
            (record.entities[i].ofClass ? drawn.classEntity : drawn.otherEntity) = true;
        }
        PlaceLabels(record, &plan);
    }

    AddLegend(record, &plan);
    const double legendRow = plan.unit * 4.0;
    const double rows = 1.0 + static_cast<double>(plan.legend.size());
    plan.height = plan.planHeight + legendRow * (rows + 1);
    plan.pixelWidth = std::round(900.0 / markScale);
    plan.pixelHeight =
        std::round(std::max(200.0, std::min(4000.0, plan.pixelWidth * plan.height / plan.width)));
    return plan;
}

}  // namespace vekHost
