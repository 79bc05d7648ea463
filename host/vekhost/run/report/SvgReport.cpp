// The SVG plan drawn from its layout (PlanLayout.h), bottom up: the world's
// brushes, the models' footprints, the volumes' outlines and the patches,
// the lights' circles and their reach, the projectors' circles, the axes,
// the markers or their cells, the labels, and the legend under the plan.
// Each layer is a group of its own id, so that a viewer can hide it, and
// the text goes out as it is made.
#include "vekhost/run/report/SvgReport.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/NumberFormat.h"
#include "vekhost/run/report/PlanLayout.h"
#include "writers/TextSink.h"
#include "writers/XmlText.h"

namespace vekHost {

namespace {

// Turns a run's record and the layout computed from it into SVG text, written through a TextSink
// as each element is made. The layout settles the sizes, the layers and the marks, while shapes,
// lights and projectors are read from the record itself. Both must belong to the same run, since
// markers, cells and labels are indices into the record's entities. SVG paints later elements over
// earlier ones, so the order of calls in Draw is also the stacking. Helpers that take map
// coordinates negate y themselves; Text takes y down as it is.
const char* const kClassColor = "#d62728";
const char* const kOtherColor = "#8c8c8c";
const char* const kAxisColor = "#1f77b4";
const char* const kDefaultLightColor = "#ff9f1c";

const char* const kFloorFill = "#8d99a6";
const char* const kFloorStroke = "#3d4650";
const char* const kModelFill = "#2a9d8f";
const char* const kModelStroke = "#1d6b62";
const char* const kVolumeStroke = "#e76f51";
const char* const kPatchStroke = "#7b4fa6";

// The callers often pass a negated y, and this formatting keeps a y of zero from being written as
// -0.
std::string Num(double number) { return PlanNumber(number); }

// The light's diffuse color without its alpha, or a default for black.
std::string RgbOf(uint32_t color) {
    // The mask drops the top byte, so 0xFF000000 counts as black just as 0 does and takes the
    // default color.
    const uint32_t rgb = color & 0x00FFFFFFu;
    if (rgb == 0) return kDefaultLightColor;
    const std::string hex = Hex32Text(rgb);  // 0x00RRGGBB
    // Skips the "0x" and the two zero digits of the masked byte: 0x00102030 becomes #102030.
    return "#" + hex.substr(4);
}

// A circle whose centre is infinite or NaN has no place in the plan, so Circles skips it on this
// test.
bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }
// Zero, negative, infinite and NaN radii all fail here.
bool UsableRadius(float radius) { return std::isfinite(radius) && radius > 0.0f; }

// Keeps references to the record, the layout and the sink, so all three must outlive it. The two
// entry points below use it as a temporary within one statement.
class SvgDrawing {
public:
    SvgDrawing(const RunRecord& record, const PlanLayout& plan, TextSink* out)
        : record_(record), plan_(plan), unit_(plan.unit), out_(*out) {
        // The four styles are built once and used twice, for a layer's group in Geometry and for
        // its swatch in the legend, so the sample matches what it explains. Strokes and dashes are
        // multiples of unit_ and keep their proportion to the plan: a unit of 10 gives a stroke of
        // 1.2 and volume dashes of 12 with gaps of 5.
        const std::string strokeWidth = Num(unit_ * 0.12);
        floorStyle_ = "fill=\"" + std::string(kFloorFill) + "\" fill-opacity=\"0.22\" stroke=\"" +
                      kFloorStroke + "\" stroke-width=\"" + strokeWidth +
                      "\" stroke-linejoin=\"round\"";
        modelStyle_ = "fill=\"" + std::string(kModelFill) + "\" fill-opacity=\"0.35\" stroke=\"" +
                      kModelStroke + "\" stroke-width=\"" + strokeWidth +
                      "\" stroke-linejoin=\"round\"";
        volumeStyle_ = "fill=\"none\" stroke=\"" + std::string(kVolumeStroke) +
                       "\" stroke-width=\"" + strokeWidth + "\" stroke-dasharray=\"" +
                       Num(unit_ * 1.2) + " " + Num(unit_ * 0.5) + "\"";
        patchStyle_ = "fill=\"none\" stroke=\"" + std::string(kPatchStroke) + "\" stroke-width=\"" +
                      strokeWidth + "\" stroke-dasharray=\"" + Num(unit_ * 0.6) + " " +
                      Num(unit_ * 0.4) + "\"";
    }

    void Draw();

private:
    void Line(std::string_view text) { out_ << text << '\n'; }
    // Needs a matching Close, or the next group would nest in this one and the XML would not be
    // well formed. A style given here is inherited by the shapes inside, which saves repeating it
    // on each brush.
    void Open(const char* id, const char* className, const std::string& style = std::string()) {
        out_ << "  <g id=\"" << id << "\" class=\"" << className << '"';
        if (!style.empty()) out_ << ' ' << style;
        out_ << ">\n";
    }
    void Close() { Line("  </g>"); }

    void Header();
    void Geometry();
    void Circles();
    void Markers();
    void Legend();

    // Takes a map y, up. The legend counts y down and so passes -y, which the negation here turns
    // back.
    void Dot(double x, double y, const char* color) {
        Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(plan_.dotRadius) +
             "\" fill=\"" + color + "\"/>");
    }
    // A text starting at (x, baseline) in the plan's own coordinates, y down.
    void Text(double x, double baseline, const std::string& text, const char* color,
              double size = 0.0, bool centred = false) {
        out_ << "  <text x=\"" << Num(x) << "\" y=\"" << Num(baseline) << "\" font-size=\""
             << Num(size > 0.0 ? size : plan_.fontSize) << "\" fill=\"" << color << '"';
        // Without this the text starts at x; a cell's count asks to be centred on it.
        if (centred) out_ << " text-anchor=\"middle\"";
        // A label or legend text may hold characters such as < or &, which would break the markup
        // if written raw.
        out_ << '>' << XmlEscape(text) << "</text>\n";
    }
    // sample: the legend's, in the style of a single circle.
    void LightCircle(double x, double y, double radius, const std::string& color,
                     bool sample = false) {
        // The plan's style may be thinned for many overlapping lights, which could leave a lone
        // sample hard to see, so the legend's takes the default opacities of 0.12 and 1.
        const CircleStyle style = sample ? CircleStyle() : plan_.circles;
        std::string line = "  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" +
                           Num(radius) + "\" fill=\"" + color + "\" fill-opacity=\"" +
                           Num(style.fillOpacity) + "\" stroke=\"" + color + "\" stroke-width=\"" +
                           Num(unit_ * 0.15) + "\"";
        // An opacity of 1 is what SVG assumes, so the attribute is written only when the layout
        // has lowered it.
        if (style.strokeOpacity < 1.0)
            line += " stroke-opacity=\"" + Num(style.strokeOpacity) + "\"";
        Line(line + "/>");
    }
    // A projector's reach: its radius around it, dashed so that it reads
    // apart from an omni light's filled circle, and unfilled so that any
    // number of them leave the level in view.
    void ReachCircle(double x, double y, double radius) {
        std::string line = "  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" +
                           Num(radius) + "\" fill=\"none\" stroke=\"" + kAxisColor +
                           "\" stroke-width=\"" + Num(unit_ * 0.15) + "\" stroke-dasharray=\"" +
                           Num(unit_ * 1.5) + " " + Num(unit_ * 1.0) + "\"";
        // The legend's sample is drawn through here too and shows the same thinning as the plan,
        // unlike the sample of LightCircle.
        if (plan_.circles.strokeOpacity < 1.0)
            line += " stroke-opacity=\"" + Num(plan_.circles.strokeOpacity) + "\"";
        Line(line + "/>");
    }
    // A closed outline, or a line for two corners, in the group's style.
    void Shape(const PlanCorner* corners, uint32_t count,
               const std::string& style = std::string()) {
        // Corners (0,0), (64,0) and (64,32) give "M0,0 L64,0 L64,-32 Z": y is negated and the Z
        // closes the outline.
        out_ << "    <path d=\"";
        for (uint32_t i = 0; i < count; ++i) {
            out_ << (i == 0 ? "M" : " L") << Num(corners[i].x) << ','
                 << Num(-static_cast<double>(corners[i].y));
        }
        if (count >= 3) out_ << " Z";
        out_ << '"';
        if (!style.empty()) out_ << ' ' << style;
        out_ << "/>\n";
    }
    // A small square in a group's style, for the legend.
    void Swatch(double x, double y, const std::string& style) {
        // The side comes to 2.8 units, which leaves 1.2 units between swatches in the legend's
        // rows of 4. A rect is placed by its upper left corner, hence the half taken from both
        // coordinates.
        const double half = unit_ * 1.4;
        Line("  <rect x=\"" + Num(x - half) + "\" y=\"" + Num(-y - half) + "\" width=\"" +
             Num(2 * half) + "\" height=\"" + Num(2 * half) + "\" " + style + "/>");
    }
    // A bar of length world units from (x, y), with end ticks and its length.
    void ScaleBar(double x, double y, double length) {
        // SVG's y grows downward, so taking the tick from -y makes both ticks stand above the bar.
        const double tick = unit_ * 1.2;
        Line("  <path d=\"M" + Num(x) + "," + Num(-y - tick) + " L" + Num(x) + "," + Num(-y) +
             " L" + Num(x + length) + "," + Num(-y) + " L" + Num(x + length) + "," +
             Num(-y - tick) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"" +
             Num(unit_ * 0.4) + "\"/>");
        Text(x + length + unit_ * 1.5, -y + unit_, PlanNumber(length) + " units", "black");
    }
    void AxisArrow(const PlanArrow& arrow, double length) {
        // An upright axis has dx and dy of 0, so a line for it would have no length and give the
        // arrowhead no direction.
        if (arrow.Upright()) {
            UprightMark(arrow.x, arrow.y, arrow.up);
            return;
        }
        // (dx, dy) is a unit direction, so arrows share one length and the tilt of an axis does
        // not show. From (100, 100) with direction (0.6, 0.8) and length 50 the end is (130, 140),
        // written with y2 as -140.
        const double endX = arrow.x + arrow.dx * length;
        const double endY = arrow.y + arrow.dy * length;
        Line("  <line x1=\"" + Num(arrow.x) + "\" y1=\"" + Num(-arrow.y) + "\" x2=\"" + Num(endX) +
             "\" y2=\"" + Num(-endY) + "\" stroke=\"" + kAxisColor + "\" stroke-width=\"" +
             Num(unit_ * 0.5) + "\" marker-end=\"url(#arrowhead)\"/>");
    }
    // An axis standing upright: a ring on the light, a dot in it for up
    // (towards the viewer), a cross for down.
    void UprightMark(double x, double y, bool up) {
        const double ring = unit_ * 2.2;
        Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(ring) +
             "\" fill=\"none\" stroke=\"" + kAxisColor + "\" stroke-width=\"" + Num(unit_ * 0.4) +
             "\"/>");
        if (up) {
            Line("  <circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(unit_ * 0.5) +
                 "\" fill=\"" + kAxisColor + "\"/>");
            return;
        }
        // The arms run diagonally, so their ends lie at arm times the square root of 2 from the
        // centre, just inside the ring: a ring of 10 gives an arm of 7 and ends about 9.9 out.
        const double arm = ring * 0.7;
        Line("  <path d=\"M" + Num(x - arm) + "," + Num(-y - arm) + " L" + Num(x + arm) + "," +
             Num(-y + arm) + " M" + Num(x - arm) + "," + Num(-y + arm) + " L" + Num(x + arm) + "," +
             Num(-y - arm) + "\" stroke=\"" + kAxisColor + "\" stroke-width=\"" + Num(unit_ * 0.4) +
             "\"/>");
    }
    // A cell of markers: a square of the cell, darker the more it holds,
    // with its count inside, small enough to stay in it.
    void Cell(const PlanCell& cell, double sampleCount = 0.0) {
        // The square spans 0.9 of the cell's side, so neighbours stay apart: cells of 100 get
        // squares of 90 with gaps of 10.
        const double half = plan_.cellSize * 0.45;
        // A positive sampleCount marks the legend's sample: it sets the shade in place of the
        // cell's own count, and the text becomes "n".
        const double count = sampleCount > 0.0 ? sampleCount : static_cast<double>(cell.count);
        // The logarithm needs a count above zero and lets small and huge counts share one scale:
        // 10 markers give 0.25, 1000 give 0.45, and the cap of 0.8 comes in above three million.
        const double opacity = std::min(0.8, 0.15 + 0.1 * std::log10(count));
        // One entity of the class colors the whole cell, so that it is not lost among the others.
        const char* color = cell.ofClass ? kClassColor : kOtherColor;
        Line("  <rect x=\"" + Num(cell.x - half) + "\" y=\"" + Num(-cell.y - half) + "\" width=\"" +
             Num(2 * half) + "\" height=\"" + Num(2 * half) + "\" fill=\"" + color +
             "\" fill-opacity=\"" + Num(opacity) + "\" stroke=\"" + color + "\" stroke-width=\"" +
             Num(unit_ * 0.1) + "\"/>");
        const std::string text = sampleCount > 0.0 ? "n" : UnsignedText(cell.count);
        // Reckons a character as 0.58 of the font size wide and fits the text into 0.9 of the
        // square. A square of 90 with a count of 1234 allows 81 / 2.32, about 34.9, unless the
        // plan's font size is already smaller.
        const double size =
            std::min(plan_.fontSize, 2 * half * 0.9 / (0.58 * static_cast<double>(text.size())));
        // Text is placed by its baseline, so moving it down by about a third of its size brings
        // the digits level with the cell's centre.
        Text(cell.x, -cell.y + size * 0.35, text, "black", size, true);
    }

    const RunRecord& record_;
    const PlanLayout& plan_;
    const double unit_;
    TextSink& out_;
    std::string floorStyle_, modelStyle_, volumeStyle_, patchStyle_;
};

// Opens the svg element that Draw closes, so it must run before anything else is written.
void SvgDrawing::Header() {
    const PlanLayout& p = plan_;
    Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The viewBox is in the plan's units with y down, and the viewer scales it to the pixel size;
    // the rest of the drawing never deals in pixels.
    Line("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(p.pixelWidth) +
         "\" height=\"" + Num(p.pixelHeight) + "\" viewBox=\"" + Num(p.left) + " " + Num(p.top) +
         " " + Num(p.width) + " " + Num(p.height) + "\" font-family=\"sans-serif\">");
    Line("  <title>" +
         XmlEscape("plan of " + record_.mapPath + " (class " + record_.className + ")") +
         "</title>");
    // AxisArrow refers to this marker by its id. Its size counts in stroke widths, so it follows
    // unit_ through the line's stroke, and refX 9 sets the tip near the line's end.
    Line("  <defs><marker id=\"arrowhead\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
         "markerWidth=\"4\" markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
         "fill=\"" +
         std::string(kAxisColor) + "\"/></marker></defs>");
    // An SVG has no background of its own. This must stay the first thing painted, or it would
    // cover the plan.
    Line("  <rect x=\"" + Num(p.left) + "\" y=\"" + Num(p.top) + "\" width=\"" + Num(p.width) +
         "\" height=\"" + Num(p.height) + "\" fill=\"white\"/>");
}

// The geometry, one group a kind: overlapping brushes (a wall on a floor)
// darken each other, so rooms and walls read apart.
void SvgDrawing::Geometry() {
    struct Layer {
        const char* id;
        const char* name;
        const std::string* style;
        std::size_t count;
        // Patches share one layer whatever their role, so the role in the last row below is not
        // compared.
        bool patch;
        PlanRole role;
    };
    const PlanDrawn& drawn = plan_.drawn;
    const Layer layers[] = {
        {"plan-world", "floor-plan", &floorStyle_, drawn.worldBrushes, false, PlanRole::kWorld},
        {"plan-models", "model-footprints", &modelStyle_, drawn.modelBrushes, false,
         PlanRole::kModel},
        {"plan-volumes", "volumes", &volumeStyle_, drawn.volumeBrushes, false, PlanRole::kVolume},
        {"plan-patches", "patches", &patchStyle_, drawn.patches, true, PlanRole::kModel}};
    for (const Layer& layer : layers) {
        // A layer with nothing in it gets no group, so a viewer lists no empty layers.
        if (layer.count == 0) continue;
        Open(layer.id, layer.name, *layer.style);
        // Each layer walks all the shapes again, so the record may hold the kinds in any order.
        for (const PlanShape& shape : record_.planShapes) {
            if (shape.patch != layer.patch || (!layer.patch && shape.role != layer.role)) continue;
            // A shape owns no corners; first and count name its run in the shared planCorners.
            Shape(record_.planCorners.data() + shape.first, shape.count);
        }
        Close();
    }
}

void SvgDrawing::Circles() {
    const PlanDrawn& drawn = plan_.drawn;
    // The layout decides whether the circles are drawn at all; the tests on each row then pass
    // over the lights that cannot be placed.
    if (drawn.light) {
        Open("plan-light-radii", "light-radii");
        for (const LightRow& light : record_.lights)
            if (UsableRadius(light.radius) && Finite(light.position.x, light.position.y))
                LightCircle(light.position.x, light.position.y, light.radius, RgbOf(light.diffuse));
        Close();
    }
    if (drawn.lightReach) {
        // Beside the plain circle: what of it the light sees past the walls.
        Open("plan-light-reach", "light-reach");
        // Half as dense again as the plain circle, so that the reach stands out from it: 0.12
        // gives 0.18, and the cap of 0.3 is met from 0.2 upward.
        const std::string opacity = Num(std::min(0.3, plan_.circles.fillOpacity * 1.5));
        for (const ReachShape& reach : record_.reaches) {
            // Fewer than three corners enclose no area, and a range that ends beyond reachCorners
            // is skipped.
            if (reach.count < 3 || reach.first + reach.count > record_.reachCorners.size())
                continue;
            // A reach whose light index is out of range is still drawn, in the default color.
            const std::string color = reach.light < record_.lights.size()
                                          ? RgbOf(record_.lights[reach.light].diffuse)
                                          : std::string(kDefaultLightColor);
            // The style goes on each path and not on the group, because the color differs from
            // light to light.
            Shape(record_.reachCorners.data() + reach.first, reach.count,
                  "fill=\"" + color + "\" fill-opacity=\"" + opacity + "\" stroke=\"" + color +
                      "\" stroke-width=\"" + Num(unit_ * 0.2) + "\"");
        }
        Close();
    }
    if (drawn.projectorReach) {
        Open("plan-projector-reach", "projector-reach");
        for (const ProjectorRow& row : record_.projectors)
            if (UsableRadius(row.radius) && Finite(row.position.x, row.position.y))
                ReachCircle(row.position.x, row.position.y, row.radius);
        Close();
    }
    if (!plan_.arrows.empty()) {
        Open("plan-axes", "axes");
        for (const PlanArrow& arrow : plan_.arrows) AxisArrow(arrow, plan_.arrowLength);
        Close();
    }
}

void SvgDrawing::Markers() {
    if (!plan_.markers.empty()) {
        Open("plan-markers", "markers");
        for (const PlanMarker& marker : plan_.markers)
            Dot(marker.x, marker.y,
                record_.entities[marker.entity].ofClass ? kClassColor : kOtherColor);
        Close();
    }
    if (!plan_.cells.empty()) {
        Open("plan-cells", "cells");
        for (const PlanCell& cell : plan_.cells) {
            // A lone marker keeps its exact place, which may be well off the cell's centre.
            if (cell.count == 1)
                Dot(cell.firstX, cell.firstY,
                    record_.entities[cell.entity].ofClass ? kClassColor : kOtherColor);
            else
                Cell(cell);
        }
        Close();
    }
    // Labels come after the dots and cells, so the marks do not cover them.
    if (!plan_.labels.empty()) {
        Open("plan-labels", "labels");
        for (const PlanLabel& label : plan_.labels) {
            const EntityRow& row = record_.entities[label.entity];
            Text(label.x, label.baseline, MarkerLabelText(row),
                 row.ofClass ? kClassColor : kOtherColor);
        }
        Close();
    }
}

// The scale bar and the legend, under the plan.
void SvgDrawing::Legend() {
    const double legendRow = unit_ * 4.0;
    const double x = plan_.left + unit_ * 4.0;
    // y is the middle of the current row, counted down; the scale bar takes the first row and the
    // entries follow.
    double y = plan_.legendTop + legendRow;
    // ScaleBar and the samples take a map y and negate it, so the legend hands them -y throughout;
    // Text gets y unchanged.
    ScaleBar(x - unit_ * 1.5, -y, plan_.scaleBar);
    y += legendRow;
    for (const LegendRow& row : plan_.legend) {
        switch (row.sample) {
        case LegendSample::kNone: break;
        case LegendSample::kWorldBrush: Swatch(x, -y, floorStyle_); break;
        case LegendSample::kModelBrush: Swatch(x, -y, modelStyle_); break;
        case LegendSample::kVolume: Swatch(x, -y, volumeStyle_); break;
        case LegendSample::kPatch: Swatch(x, -y, patchStyle_); break;
        case LegendSample::kClassDot: Dot(x, -y, kClassColor); break;
        case LegendSample::kOtherDot: Dot(x, -y, kOtherColor); break;
        case LegendSample::kCell: {
            // The count of 0 is never read, as the sampleCount of 100 stands in for it and gives
            // an opacity of 0.35.
            PlanCell sample{x, -y, 0, true, 0, x, -y};
            Cell(sample, 100.0);
            break;
        }
        case LegendSample::kLight: LightCircle(x, -y, unit_ * 1.5, kDefaultLightColor, true); break;
        case LegendSample::kLightReach: {
            // These corners are in the map's frame and Shape negates their y, so the wedge appears
            // with its flat side at the bottom and its point at the top.
            const PlanCorner wedge[] = {
                {static_cast<float>(x - unit_ * 1.5), static_cast<float>(-y - unit_ * 1.2)},
                {static_cast<float>(x + unit_ * 1.5), static_cast<float>(-y - unit_ * 1.2)},
                {static_cast<float>(x), static_cast<float>(-y + unit_ * 1.4)}};
            Shape(wedge, 3,
                  "fill=\"" + std::string(kDefaultLightColor) +
                      "\" fill-opacity=\"0.3\" stroke=\"" + kDefaultLightColor +
                      "\" stroke-width=\"" + Num(unit_ * 0.2) + "\"");
            break;
        }
        case LegendSample::kProjectorReach: ReachCircle(x, -y, unit_ * 1.5); break;
        case LegendSample::kAxis:
            // Starts 1.5 units left of the column and runs 3, so the arrow is centred on x like
            // the other samples. The direction is not 0 0, so the up flag has no effect.
            AxisArrow(PlanArrow{x - unit_ * 1.5, -y, 1.0, 0.0, true}, unit_ * 3.0);
            break;
        case LegendSample::kUpright: UprightMark(x, -y, true); break;
        }
        // Reached by kNone as well, since break leaves only the switch: a row without a sample
        // keeps its text in the same column and still takes up a row.
        Text(x + unit_ * 5.0, y + unit_, row.text, "black");
        y += legendRow;
    }
}

void SvgDrawing::Draw() {
    Header();
    Geometry();
    Circles();
    Markers();
    Legend();
    Line("</svg>");
}

}  // namespace

bool WriteSvgPlan(const RunRecord& record, std::FILE* out) {
    TextSink sink(out);
    const PlanLayout plan = LayOutPlan(record);
    SvgDrawing(record, plan, &sink).Draw();
    // Draw returns nothing, so a failed write shows only here, in the sink's result.
    return sink.Finish();
}

std::string RenderSvgPlan(const RunRecord& record) {
    std::string text;
    TextSink sink(&text);
    const PlanLayout plan = LayOutPlan(record);
    SvgDrawing(record, plan, &sink).Draw();
    // The result is dropped because the text goes to a string and no file is involved.
    sink.Finish();
    return text;
}

}  // namespace vekHost
