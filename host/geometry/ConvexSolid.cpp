// Half-space intersection by cutting a large box one plane at a time.
#include "geometry/ConvexSolid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vekHost {

namespace {

// Half the side of the box the solid is cut from, far beyond any level; a
// corner still this far out after every cut belongs to an open solid.
constexpr double kHuge = 1e7;
constexpr double kOpenBeyond = kHuge * 0.5;
constexpr std::size_t kTooFew = 4;
constexpr double kHullGrid = 1024.0;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

bool Normalized(const Vec3& normal, double dist, Plane* plane) {
    const double length = Length(normal);
    // Relative to the normal's own size: three points of a real face span
    // at least a fraction of a unit.
    if (!std::isfinite(length) || length < 1e-9) return false;
    plane->normal = Scale(normal, 1.0 / length);
    plane->dist = dist / length;
    return std::isfinite(plane->dist);
}

// How far the point stands in front of the plane; beyond kPlaneEpsilon it
// is cut away.
double Above(const Plane& plane, const Vec3& point) {
    return Dot(plane.normal, point) - plane.dist;
}

constexpr int32_t kNone = -1;
// The solver keeps its room for the next brush up to this many planes.
constexpr std::size_t kKeptRoomPlanes = 1024;

// The angle of (x, y) as a number from 0 to 4 that grows with it: what the
// new face's corners are ordered by, without a trigonometric call.
double PseudoAngle(double x, double y) {
    const double sum = std::fabs(x) + std::fabs(y);
    if (!(sum > 0.0)) return 0.0;
    if (y >= 0.0) return x >= 0.0 ? y / sum : 1.0 - x / sum;
    return x < 0.0 ? 2.0 - y / sum : 3.0 + x / sum;
}

// The solid while it is cut, one plane at a time in a shuffled order, from
// a box: each face a ring of corners, each corner a vertex of that face.
// Every vertex knows the planes not yet cut that would cut it away and
// every plane those vertices (their conflicts), so that a cut visits only
// what it removes and what it makes. A vertex made on an edge can only be
// cut by a plane that cuts one of the edge's ends, so its conflicts are
// found among theirs. In a random order the work is O(n log n) expected.
//
// A level holds hundreds of thousands of small brushes: the lists are
// threaded through a few pools, so that solving one takes a handful of
// allocations whatever it is cut by.
class CutSolid {
public:
    // Begins anew with the box, the room of earlier solids kept.
    void Start(const std::vector<Plane>& planes) {
        planes_ = &planes;
        const std::size_t count = planes.size();
        planeStates_.assign(count, PlaneState());
        vertices_.clear();
        corners_.clear();
        faces_.clear();
        conflicts_.clear();
        vertices_.reserve(8 + 4 * count);
        corners_.reserve(24 + 12 * count);
        faces_.reserve(6 + count);
        conflicts_.reserve(16 * count);
        cut_ = 0;
        planeStamp_ = 0;
        MakeBox();
        for (int32_t plane = 0; plane < static_cast<int32_t>(count); ++plane)
            for (int32_t vertex = 0; vertex < 8; ++vertex) TestConflict(vertex, plane);
    }
    // Lets the room go after a solid far larger than a brush's.
    void Release() { *this = CutSolid(); }

    void Cut(int32_t plane);

    // Each face of a plane in the planes' order, its corners in turn.
    void FaceCorners(std::vector<Vec3>* out) const {
        std::vector<Vec3>& corners = *out;
        corners.clear();
        for (const PlaneState& state : planeStates_) {
            if (state.face == kNone || !faces_[state.face].alive) continue;
            const int32_t head = faces_[state.face].head;
            int32_t corner = head;
            do {
                corners.push_back(vertices_[corners_[corner].vertex].at);
                corner = corners_[corner].next;
            } while (corner != head);
        }
    }

private:
    struct Vertex {
        Vec3 at;
        uint32_t removedBy;  // the cut that removed it; 0 while it stands
        uint32_t onNewFace;  // the last cut whose face it joined
        int32_t firstCorner;
        int32_t firstConflict;
        int32_t firstEdgeHit;  // once removed: the vertices made on its edges
    };
    struct Corner {
        int32_t vertex, face, prev, next;
        int32_t nextOfVertex;
        bool alive;
    };
    struct Face {
        int32_t head;  // a live corner
        int32_t size;
        bool alive;
    };
    // A plane not yet cut that removes the vertex.
    struct Conflict {
        int32_t vertex, plane;
        int32_t nextOfVertex, nextOfPlane;
    };
    // The vertex made where the edge from kept to a removed vertex crosses.
    struct EdgeHit {
        int32_t kept, made, next;
    };
    struct PlaneState {
        int32_t firstConflict = kNone;
        int32_t face = kNone;
        uint32_t stamp = 0;
        bool cut = false;
    };

    void MakeBox();
    int32_t AddVertex(const Vec3& at) {
        vertices_.push_back(Vertex{at, 0, 0, kNone, kNone, kNone});
        return static_cast<int32_t>(vertices_.size() - 1);
    }
    // A face of these vertices in order, or none for fewer than three.
    int32_t AddFace(const std::vector<int32_t>& ring);
    int32_t AddCorner(int32_t vertex, int32_t face) {
        corners_.push_back(Corner{vertex, face, kNone, kNone, vertices_[vertex].firstCorner, true});
        const int32_t corner = static_cast<int32_t>(corners_.size() - 1);
        vertices_[vertex].firstCorner = corner;
        return corner;
    }
    // Corner b follows corner a around their face.
    void Link(int32_t a, int32_t b) {
        corners_[a].next = b;
        corners_[b].prev = a;
    }
    void TestConflict(int32_t vertex, int32_t plane) {
        if (Above((*planes_)[plane], vertices_[vertex].at) <= kPlaneEpsilon) return;
        PlaneState& state = planeStates_[plane];
        conflicts_.push_back(
            Conflict{vertex, plane, vertices_[vertex].firstConflict, state.firstConflict});
        const int32_t conflict = static_cast<int32_t>(conflicts_.size() - 1);
        vertices_[vertex].firstConflict = conflict;
        state.firstConflict = conflict;
    }
    bool Removed(int32_t vertex) const { return vertices_[vertex].removedBy == cut_; }
    // The vertex where the edge from kept to removed crosses the plane,
    // one for both faces along the edge.
    int32_t EdgeVertex(int32_t kept, int32_t removed, const Plane& plane);
    // The chain of removed corners around corner, out of its face; what
    // stands at the chain's ends joins the new face.
    void CutChain(int32_t corner, const Plane& plane);
    void KillFace(int32_t face);
    void JoinNewFace(int32_t vertex) {
        if (vertices_[vertex].onNewFace == cut_) return;
        vertices_[vertex].onNewFace = cut_;
        newFace_.push_back(vertex);
    }

    const std::vector<Plane>* planes_ = nullptr;
    std::vector<PlaneState> planeStates_;
    std::vector<Vertex> vertices_;
    std::vector<Corner> corners_;
    std::vector<Face> faces_;
    std::vector<Conflict> conflicts_;
    std::vector<EdgeHit> edgeHits_;  // of the current cut
    uint32_t cut_ = 0;
    uint32_t planeStamp_ = 0;
    // Room reused from one cut to the next.
    std::vector<int32_t> removed_, newFace_, ring_;
    std::vector<std::pair<double, int32_t>> byAngle_;
};

void CutSolid::MakeBox() {
    for (int32_t i = 0; i < 8; ++i)
        AddVertex(Vec3{i & 1 ? kHuge : -kHuge, i & 2 ? kHuge : -kHuge, i & 4 ? kHuge : -kHuge});
    // Counter-clockwise seen from outside: +x -x +y -y +z -z.
    static constexpr int32_t kRings[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                             {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const auto& ring : kRings) {
        ring_.assign(ring, ring + 4);
        AddFace(ring_);
    }
}

int32_t CutSolid::AddFace(const std::vector<int32_t>& ring) {
    if (ring.size() < 3) return kNone;
    const int32_t face = static_cast<int32_t>(faces_.size());
    faces_.push_back(Face{kNone, static_cast<int32_t>(ring.size()), true});
    int32_t first = kNone, last = kNone;
    for (const int32_t vertex : ring) {
        const int32_t corner = AddCorner(vertex, face);
        if (first == kNone) first = corner;
        if (last != kNone) Link(last, corner);
        last = corner;
    }
    Link(last, first);
    faces_[face].head = first;
    return face;
}

void CutSolid::KillFace(int32_t face) {
    faces_[face].alive = false;
    int32_t corner = faces_[face].head;
    do {
        corners_[corner].alive = false;
        corner = corners_[corner].next;
    } while (corner != faces_[face].head);
}

int32_t CutSolid::EdgeVertex(int32_t kept, int32_t removed, const Plane& plane) {
    for (int32_t hit = vertices_[removed].firstEdgeHit; hit != kNone; hit = edgeHits_[hit].next)
        if (edgeHits_[hit].kept == kept) return edgeHits_[hit].made;
    const Vec3 a = vertices_[kept].at, b = vertices_[removed].at;
    const double da = Above(plane, a), db = Above(plane, b);
    const int32_t vertex = AddVertex(Add(a, Scale(Sub(b, a), da / (da - db))));
    edgeHits_.push_back(EdgeHit{kept, vertex, vertices_[removed].firstEdgeHit});
    vertices_[removed].firstEdgeHit = static_cast<int32_t>(edgeHits_.size() - 1);
    // Whatever cuts a point of the edge cuts one of its ends.
    ++planeStamp_;
    for (const int32_t end : {kept, removed}) {
        for (int32_t conflict = vertices_[end].firstConflict; conflict != kNone;
             conflict = conflicts_[conflict].nextOfVertex) {
            PlaneState& other = planeStates_[conflicts_[conflict].plane];
            if (other.cut || other.stamp == planeStamp_) continue;
            other.stamp = planeStamp_;
            TestConflict(vertex, conflicts_[conflict].plane);
        }
    }
    return vertex;
}

void CutSolid::CutChain(int32_t corner, const Plane& plane) {
    const int32_t face = corners_[corner].face;
    int32_t first = corner;
    while (Removed(corners_[corners_[first].prev].vertex)) {
        first = corners_[first].prev;
        if (first == corner) {  // every corner of the face is cut away
            KillFace(face);
            return;
        }
    }
    int32_t last = corner;
    while (Removed(corners_[corners_[last].next].vertex)) last = corners_[last].next;
    const int32_t before = corners_[first].prev, after = corners_[last].next;
    int32_t removedCount = 0;
    for (int32_t at = first;; at = corners_[at].next) {
        corners_[at].alive = false;
        ++removedCount;
        if (at == last) break;
    }
    // A kept end on the plane is the new face's corner itself; one below
    // it gives the point where its edge crosses.
    int32_t made[2];
    int32_t madeCount = 0;
    const int32_t keptBefore = corners_[before].vertex, keptAfter = corners_[after].vertex;
    const int32_t removedFirst = corners_[first].vertex, removedLast = corners_[last].vertex;
    if (Above(plane, vertices_[keptBefore].at) < -kPlaneEpsilon)
        made[madeCount++] = EdgeVertex(keptBefore, removedFirst, plane);
    else
        JoinNewFace(keptBefore);
    if (Above(plane, vertices_[keptAfter].at) < -kPlaneEpsilon)
        made[madeCount++] = EdgeVertex(keptAfter, removedLast, plane);
    else
        JoinNewFace(keptAfter);
    int32_t link = before;
    for (int32_t i = 0; i < madeCount; ++i) {
        JoinNewFace(made[i]);
        const int32_t added = AddCorner(made[i], face);
        Link(link, added);
        link = added;
    }
    Link(link, after);
    faces_[face].head = before;
    faces_[face].size += madeCount - removedCount;
    if (faces_[face].size < 3) KillFace(face);
}

void CutSolid::Cut(int32_t plane) {
    PlaneState& state = planeStates_[plane];
    state.cut = true;
    ++cut_;
    removed_.clear();
    for (int32_t conflict = state.firstConflict; conflict != kNone;
         conflict = conflicts_[conflict].nextOfPlane) {
        Vertex& vertex = vertices_[conflicts_[conflict].vertex];
        if (vertex.removedBy != 0) continue;
        vertex.removedBy = cut_;
        removed_.push_back(conflicts_[conflict].vertex);
    }
    state.firstConflict = kNone;
    if (removed_.empty()) return;
    const Plane& cutting = (*planes_)[plane];
    edgeHits_.clear();
    newFace_.clear();
    // By index: the cut adds vertices and corners as it goes.
    for (const int32_t vertex : removed_) {
        for (int32_t corner = vertices_[vertex].firstCorner; corner != kNone;
             corner = corners_[corner].nextOfVertex)
            if (corners_[corner].alive && faces_[corners_[corner].face].alive)
                CutChain(corner, cutting);
    }
    // The new face's corners around their mean, counter-clockwise seen from
    // outside: the cut is convex, so their angles order them.
    ring_.clear();
    for (const int32_t vertex : newFace_)
        if (vertices_[vertex].removedBy == 0) ring_.push_back(vertex);
    if (ring_.size() < 3) return;
    Vec3 centre{0, 0, 0};
    for (const int32_t vertex : ring_) centre = Add(centre, vertices_[vertex].at);
    centre = Scale(centre, 1.0 / static_cast<double>(ring_.size()));
    const Vec3& n = cutting.normal;
    const Vec3 axis = std::fabs(n.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 u = Cross(n, axis);
    const Vec3 v = Cross(n, u);
    byAngle_.clear();
    for (const int32_t vertex : ring_) {
        const Vec3 offset = Sub(vertices_[vertex].at, centre);
        byAngle_.emplace_back(PseudoAngle(Dot(offset, u), Dot(offset, v)), vertex);
    }
    std::sort(byAngle_.begin(), byAngle_.end());
    for (std::size_t i = 0; i < ring_.size(); ++i) ring_[i] = byAngle_[i].second;
    state.face = AddFace(ring_);
}

// The planes in an order of their count's making: the same everywhere, and
// as good as random for the cuts' cost.
void ShuffledOrder(std::size_t count, std::vector<int32_t>* out) {
    std::vector<int32_t>& order = *out;
    order.resize(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<int32_t>(i);
    uint64_t state = 0x9E3779B97F4A7C15ull ^ count;
    for (std::size_t i = count; i > 1; --i) {
        // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::swap(order[i - 1], order[z % i]);
    }
}

// Whether some of the solid lies deeper than the epsilon behind the plane.
// The corners' mean is one point of the solid and answers for nearly every
// plane; only a plane close to it asks the corners themselves.
bool HasDepthBehind(const Plane& plane, const Vec3& mean, const std::vector<Vec3>& corners) {
    if (-Above(plane, mean) > kPlaneEpsilon) return true;
    for (const Vec3& corner : corners)
        if (-Above(plane, corner) > kPlaneEpsilon) return true;
    return false;
}

// The axis of a plane whose normal is exactly one of the six directions
// (0 to 2 for x, y, z, plus 3 when it points down the axis); -1 otherwise.
int BoxSide(const Plane& plane) {
    const Vec3& n = plane.normal;
    const double parts[3] = {n.x, n.y, n.z};
    int side = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (parts[axis] == 0.0) continue;
        if (side >= 0 || (parts[axis] != 1.0 && parts[axis] != -1.0)) return -1;
        side = axis + (parts[axis] < 0.0 ? 3 : 0);
    }
    return side;
}

// Most brushes are boxes of six axis-aligned sides, whose corners need no
// cutting: each side's four, counter-clockwise from outside, as the cut
// gives them up to the first corner of each side. False for any other
// brush, a box without thickness and one out past the cut's reach, which
// the cut then solves and judges.
bool SolveBox(const std::vector<Plane>& planes, std::vector<Vec3>* vertices) {
    if (planes.size() != 6) return false;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool seen[6] = {false, false, false, false, false, false};
    for (const Plane& plane : planes) {
        const int side = BoxSide(plane);
        if (side < 0 || seen[side]) return false;
        seen[side] = true;
        if (side < 3)
            high[side] = plane.dist;  // x <= dist
        else
            low[side - 3] = -plane.dist;  // -x <= dist
    }
    for (int axis = 0; axis < 3; ++axis)
        if (!(high[axis] - low[axis] > kPlaneEpsilon) || std::fabs(low[axis]) > kOpenBeyond ||
            std::fabs(high[axis]) > kOpenBeyond)
            return false;
    vertices->clear();
    for (const Plane& plane : planes) {
        const int side = BoxSide(plane);
        const int axis = side % 3;
        const bool up = side < 3;
        // (u, v, normal) right-handed: counter-clockwise seen from outside.
        const int u = up ? (axis + 1) % 3 : (axis + 2) % 3;
        const int v = up ? (axis + 2) % 3 : (axis + 1) % 3;
        static constexpr int kTurn[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : kTurn) {
            double at[3];
            at[axis] = up ? high[axis] : low[axis];
            at[u] = corner[0] != 0 ? high[u] : low[u];
            at[v] = corner[1] != 0 ? high[v] : low[v];
            vertices->push_back(Vec3{at[0], at[1], at[2]});
        }
    }
    return true;
}

}  // namespace

bool PlaneThroughPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2, Plane* plane) {
    const Vec3 normal = Cross(Sub(p0, p1), Sub(p2, p1));
    return Normalized(normal, Dot(normal, p1), plane);
}

bool PlaneFromEquation(double a, double b, double c, double d, Plane* plane) {
    return Normalized(Vec3{a, b, c}, -d, plane);
}

ConvexSolid SolveConvexSolid(const std::vector<Plane>& planes) {
    ConvexSolid solid;
    SolveConvexSolid(planes, &solid);
    return solid;
}

void SolveConvexSolid(const std::vector<Plane>& planes, ConvexSolid* solid) {
    solid->fault = SolidFault::kNone;
    std::vector<Vec3>& vertices = solid->vertices;
    vertices.clear();
    if (planes.size() < kTooFew) {
        solid->fault = SolidFault::kTooFewPlanes;
        return;
    }
    if (SolveBox(planes, &vertices)) return;
    thread_local CutSolid cutting;
    thread_local std::vector<int32_t> order;
    cutting.Start(planes);
    ShuffledOrder(planes.size(), &order);
    for (const int32_t plane : order) cutting.Cut(plane);
    cutting.FaceCorners(&vertices);
    if (planes.size() > kKeptRoomPlanes) {
        cutting.Release();
        std::vector<int32_t>().swap(order);
    }
    const auto fail = [solid](SolidFault fault) {
        solid->fault = fault;
        solid->vertices.clear();
    };
    if (vertices.empty()) return fail(SolidFault::kEmpty);
    Vec3 mean{0, 0, 0};
    for (const Vec3& v : vertices) {
        if (std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}) > kOpenBeyond)
            return fail(SolidFault::kOpen);
        mean = Add(mean, v);
    }
    mean = Scale(mean, 1.0 / static_cast<double>(vertices.size()));
    for (const Plane& plane : planes)
        if (!HasDepthBehind(plane, mean, vertices)) return fail(SolidFault::kEmpty);
}

std::vector<PlanPoint> PlanHull(std::vector<PlanPoint> points) {
    std::vector<PlanPoint> hull;
    PlanHull(&points, &hull);
    return hull;
}

void PlanHull(std::vector<PlanPoint>* pointsIn, std::vector<PlanPoint>* hullOut) {
    std::vector<PlanPoint>& points = *pointsIn;
    std::vector<PlanPoint>& hull = *hullOut;
    // Corners cut from a large square carry its rounding; on a grid of a
    // 1024th of a unit the corners of one edge meet again. Plus zero: a
    // corner on an axis is at 0, never at -0, whichever way the cut that
    // made it rounded, so that every report and the page read it alike.
    for (PlanPoint& p : points) {
        p.x = std::round(p.x * kHullGrid) / kHullGrid + 0.0;
        p.y = std::round(p.y * kHullGrid) / kHullGrid + 0.0;
    }
    std::sort(points.begin(), points.end(), [](const PlanPoint& a, const PlanPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const auto same = [](const PlanPoint& a, const PlanPoint& b) {
        return a.x == b.x && a.y == b.y;
    };
    points.erase(std::unique(points.begin(), points.end(), same), points.end());
    if (points.size() < 3) {
        hull.assign(points.begin(), points.end());
        return;
    }
    // Andrew's monotone chain; a turn of (next to) no area is no corner.
    auto turn = [](const PlanPoint& o, const PlanPoint& a, const PlanPoint& b) {
        const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
        const double cross = ax * by - ay * bx;
        return cross - 1e-9 * std::hypot(ax, ay) * std::hypot(bx, by);
    };
    hull.resize(points.size() * 2);
    std::size_t k = 0;
    for (const PlanPoint& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const PlanPoint& p = points[i];
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
        hull[k++] = p;
    }
    hull.resize(k > 1 ? k - 1 : k);
}

}  // namespace vekHost
