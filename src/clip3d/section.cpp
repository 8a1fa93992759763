#include "clip3d/section.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include "clip3d/chords.h"
#include "clip3d/contacts.h"
#include "clip3d/draws.h"
#include "clip3d/face_index.h"
#include "clip3d/section_observer.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

void GivePlane(CPlaneArea& target, const CPlaneArea& face) {
    target.m_Normal = face.m_Normal;
    target.m_D = face.m_D;
}

struct Flat {
    double x, y;
};

// A point carried into a frame (u, v) of the plane, in double.
Flat FlatOf(const Vector_3D& p, const Vector_3D& u, const Vector_3D& v) {
    return {static_cast<double>(p.x) * u.x + static_cast<double>(p.y) * u.y +
                static_cast<double>(p.z) * u.z,
            static_cast<double>(p.x) * v.x + static_cast<double>(p.y) * v.y +
                static_cast<double>(p.z) * v.z};
}

// A ring carried into a frame (u, v) of the plane.
std::vector<Flat> Flatten(const CPlaneArea& ring, const Vector_3D& u, const Vector_3D& v) {
    std::vector<Flat> out;
    out.reserve(ring.m_Vertices.size());
    for (const Vector_3D* p : ring.m_Vertices) {
        out.push_back(FlatOf(*p, u, v));
    }
    return out;
}

// The frame (u, v) of a plane with normal n in which counter-clockwise means about n.
void PlaneFrame(const Vector_3D& n, Vector_3D& u, Vector_3D& v) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const Vector_3D axis = ax <= ay && ax <= az ? Vector_3D(1.0f, 0.0f, 0.0f)
                           : ay <= az           ? Vector_3D(0.0f, 1.0f, 0.0f)
                                                : Vector_3D(0.0f, 0.0f, 1.0f);
    u = Normalized(CrossProduct(n, axis));
    v = CrossProduct(n, u);
}

// Twice the signed area: positive when the ring turns counter-clockwise in (u, v).
double SignedArea(const std::vector<Flat>& ring) {
    double sum = 0.0;
    // Here j trails i by one and starts at the last point, which closes the ring; an empty ring
    // gives 0. The square (0,0), (1,0), (1,1), (0,1) sums to 0 + 0 + 1 + 1 = 2.
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        sum += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    }
    return sum;
}

enum class Side { Outside, Inside, Boundary };

// Even-odd test: counts the edges that cross the horizontal line through p at a smaller x, after
// first looking for an edge within VEC_EPSILON. For (0.5, 0.5) in the unit square the edge at x =
// 0 flips the answer and the one at x = 1 does not, which gives Inside.
Side SideOf(const Flat& p, const std::vector<Flat>& ring) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Flat& a = ring[j];
        const Flat& b = ring[i];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        // The nearest point is held to the segment by the clamp; an edge of no length is treated
        // as its one point, which avoids a division by zero.
        const double t =
            len2 > 0.0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(p.x - (a.x + ex * t), p.y - (a.y + ey * t)) < VEC_EPSILON) {
            return Side::Boundary;
        }
        // The strict comparison on both ends counts a corner at p's height once where the ring
        // passes through it, and means ey is not zero when it divides.
        if ((a.y > p.y) != (b.y > p.y) && a.x + ex * (p.y - a.y) / ey < p.x) {
            inside = !inside;
        }
    }
    return inside ? Side::Inside : Side::Outside;
}

// Inner lies inside outer, judged by its first point that is not on outer's boundary
// (a ring of fewer than three points encloses nothing).
bool Encloses(const std::vector<Flat>& outer, const std::vector<Flat>& inner) {
    if (outer.size() < 3) {
        return false;
    }
    for (const Flat& p : inner) {
        const Side side = SideOf(p, outer);
        if (side != Side::Boundary) {
            return side == Side::Inside;
        }
    }
    // Reached when inner is empty or has all its points on the boundary, so two coinciding rings
    // do not enclose each other.
    return false;
}

// Gives each further loop (the section's children) the first ring's winding when both
// lie at the same even-odd depth among all the section's rings, the other winding when
// not, so that the rings read as one region by their turning. The first ring keeps its
// direction.
void OrientLoops(CPlaneArea& section) {
    if (section.m_Children.empty()) {
        return;
    }
    Vector_3D u, v;
    PlaneFrame(section.m_Normal, u, v);
    std::vector<CPlaneArea*> rings{&section};
    rings.insert(rings.end(), section.m_Children.begin(), section.m_Children.end());
    std::vector<std::vector<Flat>> flat;
    for (const CPlaneArea* r : rings) {
        flat.push_back(Flatten(*r, u, v));
    }
    std::vector<int> depth(rings.size(), 0);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        for (std::size_t j = 0; j < rings.size(); ++j) {
            if (i != j && Encloses(flat[j], flat[i])) {
                ++depth[i];
            }
        }
    }
    const double firstArea = SignedArea(flat[0]);
    if (firstArea == 0.0) {
        return;
    }
    for (std::size_t i = 1; i < rings.size(); ++i) {
        const bool sameTurn = (depth[i] % 2) == (depth[0] % 2);
        const bool turnsAsFirst = (SignedArea(flat[i]) > 0.0) == (firstArea > 0.0);
        if (sameTurn != turnsAsFirst) {
            rings[i]->m_Vertices.reverse();
        }
    }
}

// The faces of solid in face's plane, from the candidate at `first` (the first that
// InFacePlane found) on: it and each later one whose normal points its way.
std::vector<const CPlaneArea*> FacesInPlane(const FaceIndex& solid,
                                            const std::vector<int>& candidates, std::size_t first,
                                            const CPlaneArea& face) {
    const CPlaneArea* g0 = &solid.Face(candidates[first]);
    std::vector<const CPlaneArea*> faces{g0};
    for (std::size_t i = first + 1; i < candidates.size(); ++i) {
        const CPlaneArea* g = &solid.Face(candidates[i]);
        if (g->m_Vertices.size() >= 3 && InFacePlane(*g, face, &solid) &&
            DotProduct(g->m_Normal, g0->m_Normal) > 0.0f) {
            faces.push_back(g);
        }
    }
    return faces;
}

// The union of faces of solid lying in face's plane (see SectionOfSolid in section.h), or
// null when it has no loop.
std::unique_ptr<CPlaneArea> UnionOfFaces(const CPlaneObject& solid,
                                         const std::vector<const CPlaneArea*>& faces,
                                         const CPlaneArea& face) {
    Vector_3D u, v;
    PlaneFrame(face.m_Normal, u, v);
    struct Corner {
        Vector_3D* vertex;
        double x, y;
    };
    std::vector<Corner> corners;
    std::unordered_map<int, int> listedCorners; // listed position -> corner
    std::vector<int> ownCorners;                // corners of vertices the solid does not list
    const auto cornerOf = [&](Vector_3D* p) {
        const int listed = solid.m_Vertices.FindFirst(*p, p);
        if (listed >= 0) {
            const auto [at, added] =
                listedCorners.try_emplace(listed, static_cast<int>(corners.size()));
            if (!added) {
                return at->second;
            }
            p = solid.m_Vertices[static_cast<std::size_t>(listed)];
        } else {
            for (const int corner : ownCorners) {
                if (Distance(*corners[static_cast<std::size_t>(corner)].vertex, *p) < VEC_EPSILON) {
                    return corner;
                }
            }
            ownCorners.push_back(static_cast<int>(corners.size()));
        }
        const Flat at = FlatOf(*p, u, v);
        corners.push_back({p, at.x, at.y});
        return static_cast<int>(corners.size()) - 1;
    };

    // Directed edges of every ring: outer rings counter-clockwise, holes clockwise.
    std::vector<std::pair<int, int>> edges;
    const auto addRing = [&](const CPlaneArea& ring, bool hole) {
        std::vector<int> at;
        for (Vector_3D* p : ring.m_Vertices) {
            const int c = cornerOf(p);
            if (at.empty() || at.back() != c) {
                at.push_back(c);
            }
        }
        while (at.size() > 1 && at.back() == at.front()) {
            at.pop_back();
        }
        if (at.size() < 3) {
            return;
        }
        double area = 0.0;
        for (std::size_t i = 0, j = at.size() - 1; i < at.size(); j = i++) {
            const Corner& a = corners[static_cast<std::size_t>(at[j])];
            const Corner& b = corners[static_cast<std::size_t>(at[i])];
            area += a.x * b.y - b.x * a.y;
        }
        if (area == 0.0) {
            return;
        }
        if ((area > 0.0) == hole) {
            std::reverse(at.begin(), at.end());
        }
        for (std::size_t i = 0; i < at.size(); ++i) {
            edges.emplace_back(at[i], at[(i + 1) % at.size()]);
        }
    };
    for (const CPlaneArea* g : faces) {
        addRing(*g, false);
        for (const CPlaneArea* hole : g->m_Children) {
            addRing(*hole, true);
        }
    }

    // An edge split at the corners that lie on it, in order along it: a neighbour that
    // has a corner there then shares the two parts. (Corners by x, so that an edge looks
    // only at those within its own x range.)
    std::vector<int> byX(corners.size());
    std::iota(byX.begin(), byX.end(), 0);
    std::sort(byX.begin(), byX.end(), [&](int i, int j) {
        return corners[static_cast<std::size_t>(i)].x < corners[static_cast<std::size_t>(j)].x;
    });
    std::vector<std::pair<int, int>> split;
    std::vector<std::pair<double, int>> on;
    for (const auto& [ia, ib] : edges) {
        const Corner& a = corners[static_cast<std::size_t>(ia)];
        const Corner& b = corners[static_cast<std::size_t>(ib)];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length = std::hypot(ex, ey);
        on.clear();
        const double lowX = std::min(a.x, b.x) - VEC_EPSILON;
        const double highX = std::max(a.x, b.x) + VEC_EPSILON;
        auto it = std::lower_bound(byX.begin(), byX.end(), lowX, [&](int i, double x) {
            return corners[static_cast<std::size_t>(i)].x < x;
        });
        for (; it != byX.end() && corners[static_cast<std::size_t>(*it)].x <= highX && length > 0.0;
             ++it) {
            const int k = *it;
            const Corner& c = corners[static_cast<std::size_t>(k)];
            const double along = ((c.x - a.x) * ex + (c.y - a.y) * ey) / length;
            const double across = std::fabs((c.x - a.x) * ey - (c.y - a.y) * ex) / length;
            if (across < VEC_EPSILON && along >= VEC_EPSILON && along <= length - VEC_EPSILON) {
                on.emplace_back(along, k);
            }
        }
        std::sort(on.begin(), on.end());
        int from = ia;
        for (const auto& [along, k] : on) {
            split.emplace_back(from, k);
            from = k;
        }
        split.emplace_back(from, ib);
    }

    // Edges run both ways cancel: they lie inside the union.
    std::vector<bool> live(split.size(), true);
    std::map<std::pair<int, int>, std::vector<std::size_t>> open;
    for (std::size_t i = 0; i < split.size(); ++i) {
        const auto [a, b] = split[i];
        if (a == b) {
            live[i] = false;
            continue;
        }
        const auto back = open.find({b, a});
        if (back != open.end() && !back->second.empty()) {
            live[back->second.back()] = false;
            back->second.pop_back();
            live[i] = false;
            continue;
        }
        open[{a, b}].push_back(i);
    }

    // The remaining edges chained into loops.
    std::map<int, std::vector<std::size_t>> leaving;
    for (std::size_t i = 0; i < split.size(); ++i) {
        if (live[i]) {
            leaving[split[i].first].push_back(i);
        }
    }
    std::vector<std::vector<int>> loops;
    for (std::size_t start = 0; start < split.size(); ++start) {
        if (!live[start]) {
            continue;
        }
        std::vector<int> loop;
        std::size_t at = start;
        bool closed = false;
        for (std::size_t steps = 0; steps < split.size(); ++steps) {
            live[at] = false;
            loop.push_back(split[at].first);
            const int here = split[at].second;
            if (here == loop.front()) {
                closed = true;
                break;
            }
            const Corner& from = corners[static_cast<std::size_t>(split[at].first)];
            const Corner& to = corners[static_cast<std::size_t>(here)];
            const double dx = to.x - from.x, dy = to.y - from.y;
            double best = -4.0;
            std::size_t next = split.size();
            for (const std::size_t e : leaving[here]) {
                if (!live[e]) {
                    continue;
                }
                const Corner& w = corners[static_cast<std::size_t>(split[e].second)];
                const double wx = w.x - to.x, wy = w.y - to.y;
                double turn = std::atan2(dx * wy - dy * wx, dx * wx + dy * wy);
                if (turn >= 3.141592653589793) {
                    turn = -turn; // straight back: the last way to take
                }
                if (turn > best) {
                    best = turn;
                    next = e;
                }
            }
            if (next == split.size()) {
                break;
            }
            at = next;
        }
        if (closed && loop.size() >= 3) {
            loops.push_back(std::move(loop));
        }
    }
    if (loops.empty()) {
        return nullptr;
    }
    auto section = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
    GivePlane(*section, face);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        CPlaneArea* ring = section.get();
        if (i > 0) {
            ring = new CPlaneArea(CPlaneArea::Scratch{});
            section->m_Children.push_back(ring);
            GivePlane(*ring, face);
        }
        for (const int c : loops[i]) {
            ring->m_Vertices.push_back(corners[static_cast<std::size_t>(c)].vertex);
        }
    }
    OrientLoops(*section);
    return section;
}

// The section made of the solid's faces in face's plane, the first of them the candidate
// at `first`.
SolidSection SectionOfFacesInPlane(const FaceIndex& solid, const std::vector<int>& candidates,
                                   std::size_t first, const CPlaneArea& face,
                                   SectionObserver* observer) {
    const std::vector<const CPlaneArea*> faces = FacesInPlane(solid, candidates, first, face);
    std::unique_ptr<CPlaneArea> made;
    if (faces.size() > 1) {
        made = UnionOfFaces(solid.Solid(), faces, face);
    }
    if (made == nullptr) {
        if (observer != nullptr) {
            observer->SectionIsFace(*faces.front());
        }
        return SolidSection(faces.front());
    }
    if (observer != nullptr) {
        observer->SectionIsFaces(faces, *made);
    }
    return SolidSection(std::move(made), faces.front());
}

// What a thread reuses from section to section, so that counting chords allocates nothing
// once the vectors have grown.
struct LightScratch {
    std::vector<int> candidates;
    std::vector<LightChord> chords;
    std::vector<TouchingChord> touches;
    std::vector<char> folded;
    ChainedRings rings;
    bool busy = false;
};

// A section that exists but encloses nothing: every chord it had folded (contacts.h).
// A touching face makes one chord: drops each folded one (folded[t] for touches[t], in
// chord order), keeping the others' order.
void DropFolded(std::vector<LightChord>& chords, const std::vector<TouchingChord>& touches,
                const std::vector<char>& folded) {
    std::size_t kept = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        if (next < touches.size() && touches[next].ordinal == i) {
            if (folded[next++] != 0) {
                continue;
            }
        }
        chords[kept++] = chords[i];
    }
    chords.resize(kept);
}

SolidSection RinglessSection(const CPlaneArea& face) {
    auto section = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
    GivePlane(*section, face);
    return SolidSection(std::move(section));
}

// A ring of the light chaining as the face ring it stands for: the cut faces' own vertices
// referred to, the new points made and owned by the face, in ring order.
void PutRing(CPlaneArea& target, const ChordPoint* begin, const ChordPoint* end) {
    // Counts just the points that have no vertex of their own, since the others are referred to
    // and not owned.
    target.m_OwnedVertices.reserve(static_cast<std::size_t>(
        std::count_if(begin, end, [](const ChordPoint& p) { return p.vertex == nullptr; })));
    for (const ChordPoint* p = begin; p != end; ++p) {
        if (p->vertex != nullptr) {
            target.m_Vertices.push_back(p->vertex);
        } else {
            // The address is taken before the pointer is moved into the owning list; moving it
            // leaves the point where it is.
            auto made = std::make_unique<Vector_3D>(p->at);
            target.m_Vertices.push_back(made.get());
            target.m_OwnedVertices.push_back(std::move(made));
        }
    }
}

// The chained rings as one face in face's plane: the first ring its own, the others its
// children.
std::unique_ptr<CPlaneArea> FaceOfRings(const ChainedRings& rings, const CPlaneArea& face) {
    auto section = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
    GivePlane(*section, face);
    const ChordPoint* points = rings.points.data();
    PutRing(*section, points, points + rings.ends[0]);
    for (std::size_t i = 1; i < rings.ends.size(); ++i) {
        auto* loop = new CPlaneArea(CPlaneArea::Scratch{});
        section->m_Children.push_back(loop);
        GivePlane(*loop, face);
        PutRing(*loop, points + rings.ends[i - 1], points + rings.ends[i]);
    }
    return section;
}

SolidSection LightSection(const FaceIndex& solid, const CPlaneArea& face, OwedDraws& owed,
                          ChordSearch search, LightScratch& scratch) {
    std::vector<int>& candidates = scratch.candidates;
    std::vector<LightChord>& chords = scratch.chords;
    std::vector<TouchingChord>& touches = scratch.touches;
    chords.clear();
    touches.clear();
    solid.FacesPlaneMayCut(face, candidates);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const CPlaneArea* g = &solid.Face(candidates[i]);
        if (g->m_Vertices.size() < 3) {
            continue;
        }
        if (InFacePlane(*g, face, &solid)) {
            return SectionOfFacesInPlane(solid, candidates, i, face, nullptr);
        }
        const std::size_t start = chords.size();
        AppendPlaneChords(*g, face, chords, &solid);
        // A chord face for each chord beyond the collector's own, and one for that when
        // it is kept (SectionOfSolidByChordFaces).
        owed.AddFaces(chords.size() - start - 1);
        if (chords[start].count < 2) {
            chords.resize(start);
            continue;
        }
        owed.AddFaces(1);
        TouchingChord touch;
        if (OneChordOfVertices(&chords[start], chords.size() - start) &&
            TouchingChordOf(*g, face, &chords[start], chords.size() - start, start, &solid,
                            touch)) {
            touches.push_back(touch);
        }
    }
    if (chords.empty()) {
        return SolidSection();
    }
    if (touches.size() > 1) {
        std::vector<char>& folded = scratch.folded;
        FoldedTouches(touches, folded);
        DropFolded(chords, touches, folded);
        if (chords.empty()) {
            return RinglessSection(face);
        }
    }
    ChainedRings& rings = scratch.rings;
    ChainLightChords(chords, face.m_Normal, search, rings);
    std::unique_ptr<CPlaneArea> section = FaceOfRings(rings, face);
    OrientLoops(*section);
    return SolidSection(std::move(section), rings.dropped);
}

// Whether a and b both lie within the tolerance of one edge of g's rings (on the
// segment, its ends included).
bool AlongAnEdgeOf(const CPlaneArea& g, const Vector_3D& a, const Vector_3D& b) {
    const auto onSegment = [](const Vector_3D& p, const Vector_3D& r, const Vector_3D& s) {
        const double ex = double(s.x) - r.x, ey = double(s.y) - r.y, ez = double(s.z) - r.z;
        const double length2 = ex * ex + ey * ey + ez * ez;
        const double px = double(p.x) - r.x, py = double(p.y) - r.y, pz = double(p.z) - r.z;
        double t = length2 > 0.0 ? (px * ex + py * ey + pz * ez) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = px - t * ex, dy = py - t * ey, dz = pz - t * ez;
        return dx * dx + dy * dy + dz * dz < VEC_EPSILON_D * VEC_EPSILON_D;
    };
    const auto inRing = [&](const CPlaneArea& ring) {
        for (const Vector_3D* r : ring.m_Vertices) {
            const Vector_3D* s = ring.NextVertex(r);
            if (s != nullptr && onSegment(a, *r, *s) && onSegment(b, *r, *s)) {
                return true;
            }
        }
        return false;
    };
    if (inRing(g)) {
        return true;
    }
    return std::any_of(g.m_Children.begin(), g.m_Children.end(),
                       [&](const CPlaneArea* hole) { return inRing(*hole); });
}

// The section of the solid strictly inside it, beside its faces in face's plane (see
// InteriorSectionBeside in section.h).
SolidSection InteriorSection(const FaceIndex& solid, const CPlaneArea& face,
                             LightScratch& scratch) {
    std::vector<int>& candidates = scratch.candidates;
    std::vector<LightChord>& chords = scratch.chords;
    std::vector<TouchingChord>& touches = scratch.touches;
    chords.clear();
    touches.clear();
    solid.FacesPlaneMayCut(face, candidates);
    std::vector<const CPlaneArea*> inPlane;
    for (const int position : candidates) {
        const CPlaneArea* g = &solid.Face(position);
        if (g->m_Vertices.size() < 3) {
            continue;
        }
        if (InFacePlane(*g, face, &solid)) {
            inPlane.push_back(g);
            continue;
        }
        const std::size_t start = chords.size();
        AppendPlaneChords(*g, face, chords, &solid);
        if (chords[start].count < 2) {
            chords.resize(start);
            continue;
        }
        TouchingChord touch;
        if (TouchingChordOf(*g, face, &chords[start], chords.size() - start, start, &solid,
                            touch)) {
            touches.push_back(touch);
        }
    }
    if (chords.empty() || inPlane.empty()) {
        return SolidSection();
    }
    // A face that touches the plane along (part of) an edge of a face in it, turning to the
    // solid's inside there (against that face's normal: a convex edge, beyond which the
    // plane leaves the solid), bounds nothing beside the faces in the plane; turning
    // outwards (the solid goes on beyond the edge, above the face in the plane), it does.
    // Other touching chords fold among themselves as in any section.
    std::vector<char>& folded = scratch.folded;
    FoldedTouches(touches, folded);
    for (std::size_t t = 0; t < touches.size(); ++t) {
        if (folded[t] != 0) {
            continue;
        }
        for (const CPlaneArea* g : inPlane) {
            const int inside = DotProduct(g->m_Normal, face.m_Normal) > 0.0f ? -1 : 1;
            if (touches[t].side == inside && AlongAnEdgeOf(*g, touches[t].a, touches[t].b)) {
                folded[t] = 1;
                break;
            }
        }
    }
    DropFolded(chords, touches, folded);
    if (chords.empty()) {
        return SolidSection();
    }
    ChainedRings& rings = scratch.rings;
    ChainLightChords(chords, face.m_Normal, ChordSearch::Fastest, rings);
    std::unique_ptr<CPlaneArea> section = FaceOfRings(rings, face);
    if (section->m_Vertices.size() < 3) {
        return SolidSection();
    }
    OrientLoops(*section);
    return SolidSection(std::move(section), rings.dropped);
}

} // namespace

SolidSection InteriorSectionBeside(const FaceIndex& solid, const CPlaneArea& face) {
    LightScratch scratch;
    return InteriorSection(solid, face, scratch);
}

// Gives the borrowed face, the one made for this section, or null when there is no section. A
// borrowed face belongs to the solid and a made one to this object, so the pointer must not
// outlive its owner.
const CPlaneArea* SolidSection::Face() const {
    if (const auto* borrowed = std::get_if<const CPlaneArea*>(&m_Face)) {
        return *borrowed;
    }
    if (const auto* made = std::get_if<std::unique_ptr<CPlaneArea>>(&m_Face)) {
        return made->get();
    }
    return nullptr;
}

// Tries every face of the solid instead of picking candidates, and counts the draws in an
// OwedDraws of its own, so the caller gets no count.
SolidSection SectionOfSolid(const CPlaneObject& solid, const CPlaneArea& face,
                            SectionObserver* observer) {
    OwedDraws owed;
    return SectionOfSolid(FaceIndex(solid, FaceCandidates::EveryFace), face, owed, observer);
}

SolidSection SectionOfSolidByChordFaces(const FaceIndex& solid, const CPlaneArea& face,
                                        OwedDraws& owed, SectionObserver* observer,
                                        ChordSearch search) {
    std::unique_ptr<CPlaneArea> section;
    CPlaneArea collector{CPlaneArea::Scratch{}};
    std::vector<int> candidates;
    solid.FacesPlaneMayCut(face, candidates);
    // The faces whose chords fold, decided before any chord is kept, as the light path
    // decides them after making its chords (contacts.h).
    std::vector<char> foldedFace(candidates.size(), 0);
    {
        std::vector<LightChord> chords;
        std::vector<TouchingChord> touches;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const CPlaneArea& g = solid.Face(candidates[i]);
            if (g.m_Vertices.size() < 3 || InFacePlane(g, face, &solid)) {
                continue;
            }
            chords.clear();
            AppendPlaneChords(g, face, chords, &solid);
            TouchingChord touch;
            if (chords[0].count >= 2 &&
                TouchingChordOf(g, face, chords.data(), chords.size(), i, &solid, touch)) {
                touches.push_back(touch);
            }
        }
        std::vector<char> folded;
        FoldedTouches(touches, folded);
        for (std::size_t k = 0; k < touches.size(); ++k) {
            foldedFace[touches[k].ordinal] = folded[k];
        }
    }
    bool anyFolded = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int position = candidates[i];
        const CPlaneArea* g = &solid.Face(position);
        if (g->m_Vertices.size() < 3) {
            continue;
        }
        if (InFacePlane(*g, face, &solid)) {
            return SectionOfFacesInPlane(solid, candidates, i, face, observer);
        }
        collector.Clear();
        collector.m_OwnedVertices.clear();
        AddPlaneChords(*g, face, collector, &solid);
        owed.AddFaces(collector.m_Children.size());
        if (collector.m_Vertices.size() < 2) {
            continue;
        }
        owed.AddFaces(1);
        if (foldedFace[i] != 0) {
            anyFolded = true;
            continue;
        }
        RemoveNearDuplicates(collector);
        CPlaneArea* target = nullptr;
        if (section == nullptr) {
            section = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
            target = section.get();
        } else {
            target = new CPlaneArea(CPlaneArea::Scratch{});
            GivePlane(*target, face);
            section->m_Children.push_back(target);
        }
        for (Vector_3D* p : collector.m_Vertices) {
            target->AddVertexAtTail(p);
        }
        collector.m_Vertices.clear();
        if (observer != nullptr) {
            observer->ChordMade(*g, *target);
            for (const CPlaneArea* chord : collector.m_Children) {
                observer->ChordMade(*g, *chord);
            }
        }
        target->AdoptVerticesOf(collector);
        // The further chords move with the points they own.
        section->m_Children.splice(section->m_Children.end(), collector.m_Children);
        GivePlane(*section, face);
    }
    if (section == nullptr) {
        return anyFolded ? RinglessSection(face) : SolidSection();
    }
    ChainChords(*section, observer, search);
    GivePlane(*section, face);
    const int dropped = ChainFurtherLoops(*section, observer, search);
    for (CPlaneArea* loop : section->m_Children) {
        GivePlane(*loop, face);
    }
    OrientLoops(*section);
    if (observer != nullptr) {
        observer->SectionDone(*section);
    }
    return SolidSection(std::move(section), dropped);
}

SolidSection SectionOfSolid(const FaceIndex& solid, const CPlaneArea& face, OwedDraws& owed,
                            SectionObserver* observer, ChordSearch search) {
    if (observer != nullptr) {
        return SectionOfSolidByChordFaces(solid, face, owed, observer, search);
    }
    thread_local LightScratch kept;
    // A call made while this thread's scratch is in use gets a scratch of its own, since sharing
    // it would overwrite the chords of the outer call.
    if (kept.busy) {
        LightScratch own;
        return LightSection(solid, face, owed, search, own);
    }
    kept.busy = true;
    // The section copies its new points out of the scratch, so the scratch is free for the next
    // call once this returns.
    SolidSection section = LightSection(solid, face, owed, search, kept);
    kept.busy = false;
    return section;
}
