#include "clip3d/chords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "clip3d/face_index.h"
#include "clip3d/section_observer.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

// The chord that takes the next point: the current one until it holds two points, then
// a new child chord of the section.
CPlaneArea* ChordForNextPoint(CPlaneArea* current, CPlaneArea& section) {
    if (current->m_Vertices.size() >= 2) {
        auto* chord = new CPlaneArea(CPlaneArea::Scratch{});
        section.m_Children.push_back(chord);
        return chord;
    }
    return current;
}

// A coordinate more than twice the tolerance apart puts Distance above it: the cheap
// test only skips calls whose answer is already known.
bool Near(const Vector_3D* a, const Vector_3D* b) {
    constexpr float far = 2.0f * VEC_EPSILON;
    if (std::fabs(a->x - b->x) > far || std::fabs(a->y - b->y) > far ||
        std::fabs(a->z - b->z) > far) {
        return false;
    }
    return Distance(*a, *b) < VEC_EPSILON;
}

bool IsFinite(const Vector_3D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The vertex of g's solid that stands for the corner v: the first listed that is v or
// near it (v itself when g has no solid or the solid lists none).
const Vector_3D* SolidCorner(const CPlaneArea& g, const Vector_3D* v, const FaceIndex* corners) {
    if (g.m_pOwner == nullptr) {
        return v;
    }
    if (corners != nullptr && &corners->Solid() == g.m_pOwner) {
        const Vector_3D* listed = corners->FirstListedAt(v);
        return listed != nullptr ? listed : v;
    }
    for (const Vector_3D* w : g.m_pOwner->m_Vertices) {
        if (w == v || Distance(*w, *v) < VEC_EPSILON) {
            return w;
        }
    }
    return v;
}

// How far apart two faces' copies of one corner may lie along a plane's normal, with
// room to spare (the copies differ by about 1e-6 at most).
constexpr float kCopySpread = 4e-6f;

} // namespace

namespace {

// Whether copies of a corner at this offset could lie on either side of the tolerance.
bool NearTolerance(float offset) {
    const float size = std::fabs(offset);
    return size > VEC_EPSILON - kCopySpread && size < VEC_EPSILON + kCopySpread;
}

// PlaneOffset for a vertex whose own offset is known.
float DecidingOffset(const CPlaneArea& g, const Vector_3D* v, float own, const Vector_3D& n,
                     float d, const FaceIndex* corners) {
    if (!NearTolerance(own)) {
        return own;
    }
    const Vector_3D* listed = SolidCorner(g, v, corners);
    return listed == v ? own : DotProduct(n, *listed) - d;
}

} // namespace

float PlaneOffset(const CPlaneArea& g, const Vector_3D* v, const Vector_3D& n, float d,
                  const FaceIndex* corners) {
    return DecidingOffset(g, v, DotProduct(n, *v) - d, n, d, corners);
}

namespace {

using ChordList = std::list<CPlaneArea*>;

// Which join, if any, takes the chord onto a chain with these ends: 1 tail near its first
// point, 2 tail near its last, 3 head near its first, 4 head near its last, tried in that
// order; 0 when none passes.
int JoinOf(const CPlaneArea& chord, const Vector_3D* head, const Vector_3D* tail) {
    if (chord.m_Vertices.empty()) {
        return 0;
    }
    const Vector_3D* c1 = chord.m_Vertices.front();
    const Vector_3D* c2 = chord.m_Vertices.back();
    if (Near(tail, c1)) {
        return 1;
    }
    if (Near(tail, c2)) {
        return 2;
    }
    if (Near(head, c1)) {
        return 3;
    }
    if (Near(head, c2)) {
        return 4;
    }
    return 0;
}

struct Found {
    ChordList::iterator it;
    int join = 0;
    std::size_t ordinal = 0;
};

// The reference search: the chords in list order, the first that joins. looked counts
// the chords it read.
Found FirstJoinInList(ChordList& chords, const Vector_3D* head, const Vector_3D* tail,
                      std::size_t& looked) {
    for (auto it = chords.begin(); it != chords.end(); ++it) {
        ++looked;
        if (const int join = JoinOf(**it, head, tail); join != 0) {
            return {it, join, 0};
        }
    }
    return {chords.end(), 0, 0};
}

// Chord ends in cells of side 2 * VEC_EPSILON, for the searches below. A point near an
// end (a float Distance below VEC_EPSILON, so no coordinate more than a hair over
// VEC_EPSILON apart) lies in the same cell or a neighbouring one. The ends are sorted by
// their cell along the axis where they spread most (a section lies in a plane, which may
// be flat along one axis), so a search reads one slab of three cells and keeps the ends
// whose other two cells are neighbours. Ends too large for a cell number or not finite
// turn the cells off.
class EndCells {
  public:
    using Cell = std::array<std::int64_t, 3>;

    bool On() const { return m_On; }
    void Off() { m_On = false; }

    // Cells from here on, for the ends added next.
    void Start() {
        m_On = true;
        m_Any = false;
        m_Ends.clear();
    }
    void Add(const Vector_3D& p, std::size_t ordinal) {
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            m_Lo[k] = m_Any ? std::min(m_Lo[k], c[k]) : c[k];
            m_Hi[k] = m_Any ? std::max(m_Hi[k], c[k]) : c[k];
        }
        m_Any = true;
        Cell cell{};
        if (!CellOf(p, cell)) {
            m_On = false;
            return;
        }
        m_Ends.push_back({cell, ordinal});
    }
    // Sorts the ends added; the axis of widest spread leads (the cells are whole numbers,
    // so this changes only which ends one slab holds).
    void Finish() {
        if (!m_On) {
            m_Ends.clear();
            return;
        }
        int lead = 0;
        for (int k = 1; k < 3; ++k) {
            if (m_Hi[k] - m_Lo[k] > m_Hi[lead] - m_Lo[lead]) {
                lead = k;
            }
        }
        for (End& e : m_Ends) {
            std::swap(e.cell[0], e.cell[lead]);
        }
        m_Lead = lead;
        std::sort(m_Ends.begin(), m_Ends.end(), [](const End& a, const End& b) {
            return a.cell[0] != b.cell[0] ? a.cell[0] < b.cell[0] : a.ordinal < b.ordinal;
        });
    }

    static bool CellOf(const Vector_3D& p, Cell& c) {
        return CellNumber(p.x, c[0]) && CellNumber(p.y, c[1]) && CellNumber(p.z, c[2]);
    }

    // The lowest ordinal below none among the ends in or beside the cells of the chain's
    // tail t and head h whose join(ordinal) is not 0, and that join; {none, 0} when none.
    template <typename Join>
    std::pair<std::size_t, int> Search(Cell h, Cell t, std::size_t none, Join join) const {
        std::swap(h[0], h[m_Lead]);
        std::swap(t[0], t[m_Lead]);
        std::size_t best = none;
        int bestJoin = 0;
        for (const Cell& c : {t, h}) {
            auto e = std::lower_bound(
                m_Ends.begin(), m_Ends.end(), c[0] - 1,
                [](const End& end, std::int64_t cell) { return end.cell[0] < cell; });
            for (; e != m_Ends.end() && e->cell[0] <= c[0] + 1; ++e) {
                if (e->ordinal >= best || std::abs(e->cell[1] - c[1]) > 1 ||
                    std::abs(e->cell[2] - c[2]) > 1) {
                    continue;
                }
                if (const int j = join(e->ordinal); j != 0) {
                    best = e->ordinal;
                    bestJoin = j;
                }
            }
        }
        return {best, bestJoin};
    }

  private:
    struct End {
        Cell cell;
        std::size_t ordinal;
    };

    static bool CellNumber(float v, std::int64_t& out) {
        constexpr double side = 2.0 * static_cast<double>(VEC_EPSILON);
        constexpr double limit = 1e12;
        if (!(std::fabs(v) < limit)) {
            return false;
        }
        out = static_cast<std::int64_t>(std::floor(static_cast<double>(v) / side));
        return true;
    }

    std::vector<End> m_Ends;
    float m_Lo[3] = {0.0f, 0.0f, 0.0f};
    float m_Hi[3] = {0.0f, 0.0f, 0.0f};
    bool m_Any = false;
    int m_Lead = 0;
    bool m_On = false;
};

// The same search through cells (EndCells). Among the chords with an end near the tail
// or the head, the first in list order that passes the tests (JoinOf) wins, as it does in
// the list. Chords leave the search as the chain takes them; the list itself keeps the
// order. When the cells are off every search goes through the list.
class ChordCells {
  public:
    ChordCells(ChordList& chords, ChordSearch search)
        : m_Chords(chords), m_Search(search),
          m_WalkBudget(search == ChordSearch::Fastest ? 8 * chords.size() + 64 : 0) {
        if (search == ChordSearch::Windowed) {
            Build();
        }
    }

    Found Find(const Vector_3D* head, const Vector_3D* tail) {
        if (!m_Cells.On() && m_Search == ChordSearch::Fastest && m_Looked > m_WalkBudget) {
            // The walks grow long (chords out of ring order): cells from here on.
            m_Search = ChordSearch::Windowed;
            Build();
        }
        EndCells::Cell h{};
        EndCells::Cell t{};
        if (!m_Cells.On() || !EndCells::CellOf(*head, h) || !EndCells::CellOf(*tail, t)) {
            return FirstJoinInList(m_Chords, head, tail, m_Looked);
        }
        const auto [best, join] = m_Cells.Search(h, t, m_Order.size(), [&](std::size_t ordinal) {
            return m_Alive[ordinal] == 0 ? 0 : JoinOf(**m_Order[ordinal], head, tail);
        });
        if (join == 0) {
            return {m_Chords.end(), 0, 0};
        }
        return {m_Order[best], join, best};
    }

    // The chord found by the last search, or the list's front, leaves the list.
    std::unique_ptr<CPlaneArea> Take(const Found& found) {
        if (m_Cells.On()) {
            m_Alive[found.ordinal] = 0;
        }
        std::unique_ptr<CPlaneArea> chord(*found.it);
        m_Chords.erase(found.it);
        return chord;
    }
    std::unique_ptr<CPlaneArea> TakeFront() {
        while (m_Front < m_Alive.size() && m_Alive[m_Front] == 0) {
            ++m_Front;
        }
        return Take({m_Chords.begin(), 0, m_Front});
    }

  private:
    // Cells for the chords now in the list, numbered in list order.
    void Build() {
        m_Cells.Start();
        m_Order.clear();
        m_Front = 0;
        for (auto it = m_Chords.begin(); it != m_Chords.end(); ++it) {
            m_Order.push_back(it);
        }
        m_Alive.assign(m_Order.size(), 1);
        for (std::size_t i = 0; m_Cells.On() && i < m_Order.size(); ++i) {
            const std::list<Vector_3D*>& points = (*m_Order[i])->m_Vertices;
            if (points.empty()) {
                continue;
            }
            m_Cells.Add(*points.front(), i);
            if (points.size() > 1) {
                m_Cells.Add(*points.back(), i);
            }
        }
        m_Cells.Finish();
    }

    ChordList& m_Chords;
    std::vector<ChordList::iterator> m_Order;
    std::vector<char> m_Alive;
    EndCells m_Cells;
    std::size_t m_Front = 0;
    ChordSearch m_Search;
    std::size_t m_WalkBudget;
    std::size_t m_Looked = 0;
};

// The first chord's points, in order, become the chain's ring (AddVertexAtTail rule).
void StartChain(CPlaneArea& chain, ChordCells& cells, ChordList& chords) {
    for (Vector_3D* p : chords.front()->m_Vertices) {
        chain.AddVertexAtTail(p);
    }
    const std::unique_ptr<CPlaneArea> chord = cells.TakeFront();
    chain.AdoptVerticesOf(*chord);
}

// Joins chords onto the chain's ends until none joins: the first chord in list order
// that passes a test, by the first test it passes (tail near its first point, tail near
// its last, head near its first, head near its last). With stopWhenClosed it stops at a
// join whose far chord end falls near the chain's other end, and answers whether it did.
bool GrowChain(CPlaneArea& chain, ChordCells& cells, ChordList& chords, bool stopWhenClosed,
               SectionObserver* observer) {
    for (;;) {
        const Vector_3D* head = chain.m_Vertices.front();
        const Vector_3D* tail = chain.m_Vertices.back();
        const Found found = cells.Find(head, tail);
        if (found.it == chords.end()) {
            return false;
        }
        const int join = found.join;
        std::list<Vector_3D*>& points = (*found.it)->m_Vertices;
        const Vector_3D* farEnd = join == 1 || join == 3 ? points.back() : points.front();
        const bool closes = stopWhenClosed && Near(farEnd, join <= 2 ? head : tail);
        while (!points.empty()) {
            if (join == 1) {
                Vector_3D* p = points.front();
                points.pop_front();
                chain.AddVertexAtTail(p);
            } else {
                Vector_3D* p = points.back();
                points.pop_back();
                if (join == 2) {
                    chain.AddVertexAtTail(p);
                } else {
                    chain.AddVertexAtHead(p);
                }
            }
        }
        if (observer != nullptr) {
            observer->ChordJoined(**found.it, join, Near(farEnd, join <= 2 ? head : tail));
        }
        const std::unique_ptr<CPlaneArea> chord = cells.Take(found);
        chain.AdoptVerticesOf(*chord);
        if (closes) {
            return true;
        }
    }
}

// The point where the edge from r to s crosses the plane (n, d), r and s at dr and ds
// from it on either side.
Vector_3D CrossingPoint(const CPlaneArea& g, const Vector_3D& n, float d, const Vector_3D* r,
                        const Vector_3D* s, float dr, float ds, const FaceIndex* corners) {
    // Both faces along the edge must make the same point. Each holds its own copy of
    // the two corners (copies differ by up to about 1e-6, which an edge at a small
    // angle to the plane magnifies past the tolerance, and the chords then do not
    // join), so on such an edge the point is made from the solid's listed corners,
    // from the end below the plane towards the one above. Elsewhere, and where the
    // listed corners do not lie on both sides, from the face's own corners as ever.
    const Vector_3D* lo = r;
    const Vector_3D* hi = s;
    float dlo = dr;
    float dhi = ds;
    if (std::fabs(ds - dr) < 0.2f * Distance(*r, *s)) {
        const Vector_3D* below = SolidCorner(g, dr < 0.0f ? r : s, corners);
        const Vector_3D* above = SolidCorner(g, dr < 0.0f ? s : r, corners);
        const float dBelow = DotProduct(n, *below) - d;
        const float dAbove = DotProduct(n, *above) - d;
        if (dBelow < 0.0f && dAbove > 0.0f) {
            lo = below;
            hi = above;
            dlo = dBelow;
            dhi = dAbove;
        }
    }
    const float k = dlo / (dhi - dlo);
    return *lo - (*hi - *lo) * k;
}

// The crossing of an edge whose ends PlaneOffset puts on opposite sides, r and s at own
// offsets dr and ds: from the face's own corners when those lie on opposite sides too
// (nearly always), else from the solid's listed corners, which decided the sides.
Vector_3D EdgeCrossing(const CPlaneArea& g, const Vector_3D& n, float d, const Vector_3D* r,
                       const Vector_3D* s, float dr, float ds, const FaceIndex* corners) {
    if ((dr > 0.0f && ds < 0.0f) || (dr < 0.0f && ds > 0.0f)) {
        return CrossingPoint(g, n, d, r, s, dr, ds, corners);
    }
    const Vector_3D* lr = SolidCorner(g, r, corners);
    const Vector_3D* ls = SolidCorner(g, s, corners);
    return CrossingPoint(g, n, d, lr, ls, DotProduct(n, *lr) - d, DotProduct(n, *ls) - d, corners);
}

// How far from a crossing a corner of the cut plane's face may lie and still be where the
// edge meets that face: an edge that passes a corner within the tolerance meets the
// corner's planes at a grazing angle, and its crossing with each of them lands up to a
// few times the tolerance from the corner, on either side of it.
constexpr float kCornerReach = 10.0f * VEC_EPSILON;

// The crossing at of the edge r->s with the plane of f, or the corner of f's ring that the
// edge passes within the tolerance of, when at lies within kCornerReach of it (the
// nearest such). The faces along the edge take that corner as in their planes (its
// offset from each is at most its distance from the edge), so their chords run through
// it; f's own section then has the edge meet f there too, and both sides of the seam end
// at the one corner.
Vector_3D AtCornerOf(const CPlaneArea* f, const Vector_3D& r, const Vector_3D& s,
                     const Vector_3D& at) {
    if (f == nullptr) {
        return at;
    }
    const Vector_3D* best = nullptr;
    float bestApart = kCornerReach;
    for (const Vector_3D* v : f->m_Vertices) {
        if (std::fabs(v->x - at.x) >= kCornerReach || std::fabs(v->y - at.y) >= kCornerReach ||
            std::fabs(v->z - at.z) >= kCornerReach) {
            continue;
        }
        const float apart = Distance(*v, at);
        if (!(apart < bestApart)) {
            continue;
        }
        const Vector_3D rs = s - r;
        const float length2 = DotProduct(rs, rs);
        if (!(length2 > 0.0f)) {
            continue;
        }
        const float t = std::clamp(DotProduct(*v - r, rs) / length2, 0.0f, 1.0f);
        if (Distance(*v, r + rs * t) < VEC_EPSILON) {
            best = v;
            bestApart = apart;
        }
    }
    return best != nullptr ? *best : at;
}

// Parallel planes meet only when they are one plane.
bool PlanesApart(const CPlaneArea& g, const Vector_3D& n, float d) {
    return Length(CrossProduct(g.m_Normal, n)) < VEC_EPSILON &&
           Distance(g.m_Normal * g.m_D, n * d) >= VEC_EPSILON;
}

} // namespace

bool EdgeCrossesPlane(const CPlaneArea& g, const Vector_3D* r, const Vector_3D* s,
                      const Vector_3D& n, float d, const FaceIndex* corners, Vector_3D& at,
                      const CPlaneArea* planeFace) {
    if (PlanesApart(g, n, d)) {
        return false;
    }
    const float ownR = DotProduct(n, *r) - d;
    const float ownS = DotProduct(n, *s) - d;
    const float dr = DecidingOffset(g, r, ownR, n, d, corners);
    const float ds = DecidingOffset(g, s, ownS, n, d, corners);
    if (std::fabs(dr) < VEC_EPSILON || std::fabs(ds) < VEC_EPSILON) {
        return false;
    }
    if (!((dr > 0.0f && ds < 0.0f) || (dr < 0.0f && ds > 0.0f))) {
        return false;
    }
    at = AtCornerOf(planeFace, *r, *s, EdgeCrossing(g, n, d, r, s, ownR, ownS, corners));
    return true;
}

void AddPlaneChords(const CPlaneArea& g, const CPlaneArea& f, CPlaneArea& section,
                    const FaceIndex* corners) {
    const Vector_3D& n = f.m_Normal;
    const float d = f.m_D;
    if (PlanesApart(g, n, d)) {
        return;
    }
    CPlaneArea* current = &section;
    for (Vector_3D* r : g.m_Vertices) {
        const float ownR = DotProduct(n, *r) - d;
        const float dr = DecidingOffset(g, r, ownR, n, d, corners);
        if (std::fabs(dr) < VEC_EPSILON) {
            current = ChordForNextPoint(current, section);
            current->AddVertexAtTail(r);
            continue;
        }
        const Vector_3D* s = g.NextVertex(r);
        if (s == nullptr) {
            continue;
        }
        // An s within the tolerance of the plane lies in it: it enters the chord itself
        // when the walk reaches it, and its edge adds no crossing point of its own (along
        // a grazing edge that point would land well away from s and break the chain).
        const float ownS = DotProduct(n, *s) - d;
        const float ds = DecidingOffset(g, s, ownS, n, d, corners);
        if (std::fabs(ds) < VEC_EPSILON) {
            continue;
        }
        if ((dr > 0.0f && ds < 0.0f) || (dr < 0.0f && ds > 0.0f)) {
            current = ChordForNextPoint(current, section);
            current->AddNewVertexAtTail(std::make_unique<Vector_3D>(
                AtCornerOf(&f, *r, *s, EdgeCrossing(g, n, d, r, s, ownR, ownS, corners))));
        }
    }
}

void AppendPlaneChords(const CPlaneArea& g, const CPlaneArea& f, std::vector<LightChord>& out,
                       const FaceIndex* corners) {
    out.emplace_back();
    const Vector_3D& n = f.m_Normal;
    const float d = f.m_D;
    if (PlanesApart(g, n, d)) {
        return;
    }
    std::size_t current = out.size() - 1;
    // The chord that takes the next point, as ChordForNextPoint picks it; the point goes in
    // unless the chord already holds it or a point near it (AddVertexAtTail).
    const auto put = [&](const ChordPoint& p) {
        if (out[current].count >= 2) {
            out.emplace_back();
            current = out.size() - 1;
        }
        LightChord& chord = out[current];
        for (int i = 0; i < chord.count; ++i) {
            const ChordPoint& q = chord.points[i];
            if ((p.vertex != nullptr && q.vertex == p.vertex) || Near(&p.at, &q.at)) {
                return;
            }
        }
        chord.points[chord.count++] = p;
    };
    // The ring by position, each vertex's offset from the plane worked out once.
    thread_local std::vector<Vector_3D*> ring;
    thread_local std::vector<float> offsets;
    // The sides PlaneOffset decides: the offsets themselves unless a corner lies where
    // faces' copies could part.
    thread_local std::vector<float> decided;
    ring.assign(g.m_Vertices.begin(), g.m_Vertices.end());
    offsets.resize(ring.size());
    bool oneObject = true;
    bool nearTolerance = false;
    // Whether every corner lies clearly above the plane, or every one clearly below.
    bool above = true;
    bool below = true;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const float offset = DotProduct(n, *ring[i]) - d;
        offsets[i] = offset;
        nearTolerance |= NearTolerance(offset);
        above &= offset >= VEC_EPSILON;
        below &= offset <= -VEC_EPSILON;
        oneObject &= ring[i] == ring[0];
    }
    const float* sides = offsets.data();
    if (nearTolerance) {
        decided.resize(ring.size());
        above = true;
        below = true;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            decided[i] = DecidingOffset(g, ring[i], offsets[i], n, d, corners);
            above &= decided[i] >= VEC_EPSILON;
            below &= decided[i] <= -VEC_EPSILON;
        }
        sides = decided.data();
    }
    // A face with every corner clearly on one side of the plane gives no point: none lies
    // in it and no edge crosses it (most of the faces a plane's box search hands over).
    if (above || below) {
        return;
    }
    for (std::size_t i = 0; i < ring.size(); ++i) {
        Vector_3D* r = ring[i];
        const float dr = sides[i];
        if (std::fabs(dr) < VEC_EPSILON) {
            put({*r, r});
            continue;
        }
        // g.NextVertex(r): the vertex after the first one near r, which is r itself unless
        // an earlier one is; none when r is near no vertex (a point not finite is near
        // nothing, itself included) or the ring is that one object throughout.
        if (!IsFinite(*r) || oneObject) {
            continue;
        }
        std::size_t j = 0;
        while (j < i && !Near(r, ring[j])) {
            ++j;
        }
        const std::size_t next = j + 1 == ring.size() ? 0 : j + 1;
        const Vector_3D* s = ring[next];
        // As AddPlaneChords: an s in the plane makes no crossing point.
        const float ds = sides[next];
        if (std::fabs(ds) < VEC_EPSILON) {
            continue;
        }
        if ((dr > 0.0f && ds < 0.0f) || (dr < 0.0f && ds > 0.0f)) {
            put({AtCornerOf(&f, *r, *s,
                            nearTolerance
                                ? EdgeCrossing(g, n, d, r, s, offsets[i], offsets[next], corners)
                                : CrossingPoint(g, n, d, r, s, dr, ds, corners)),
                 nullptr});
        }
    }
}

void RemoveNearDuplicates(CPlaneArea& face) {
    for (CPlaneArea* child : face.m_Children) {
        RemoveNearDuplicates(*child);
    }
    std::list<Vector_3D*>& ring = face.m_Vertices;
    if (ring.empty()) {
        return;
    }
    auto it = ring.begin();
    const Vector_3D* lastKept = *it;
    ++it;
    while (it != ring.end()) {
        if (*it == lastKept || Near(*it, lastKept)) {
            it = ring.erase(it);
        } else {
            lastKept = *it;
            ++it;
        }
    }
}

void ChainChords(CPlaneArea& chain, SectionObserver* observer, ChordSearch search) {
    RemoveNearDuplicates(chain);
    ChordList& chords = chain.m_Children;
    if (chain.m_Vertices.empty() && !chords.empty()) {
        if (observer != nullptr) {
            observer->LoopBegun(*chords.front());
        }
        ChordCells front(chords, ChordSearch::InListOrder);
        StartChain(chain, front, chords);
    }
    if (chain.m_Vertices.empty()) {
        return;
    }
    ChordCells cells(chords, search);
    GrowChain(chain, cells, chords, false, observer);
}

int ChainFurtherLoops(CPlaneArea& chain, SectionObserver* observer, ChordSearch search) {
    ChordList chords;
    chords.swap(chain.m_Children);
    ChordCells cells(chords, search);
    int dropped = 0;
    while (!chords.empty()) {
        if (chords.front()->m_Vertices.empty()) {
            cells.TakeFront();
            continue;
        }
        auto loop = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
        if (observer != nullptr) {
            observer->LoopBegun(*chords.front());
        }
        StartChain(*loop, cells, chords);
        const bool closed = GrowChain(*loop, cells, chords, true, observer);
        if (closed && loop->m_Vertices.size() >= 3) {
            if (observer != nullptr) {
                observer->LoopKept(*loop);
            }
            chain.m_Children.push_back(loop.release());
        } else {
            if (observer != nullptr) {
                observer->LoopDropped(*loop);
            }
            ++dropped;
        }
    }
    return dropped;
}

namespace {

bool NearAt(const Vector_3D& a, const Vector_3D& b) {
    return Near(&a, &b);
}

// A chain of chord points with the ring rules of AddVertexAtTail and AddVertexAtHead:
// a point that is an object the chain holds, or near a point it holds, is not put in.
// The finite points are kept sorted by their coordinate along one axis: a point near p
// has that coordinate within 2 * VEC_EPSILON of p's (the float difference of the two, as
// Near's first test), and such points lie together in the sorted order, so only they are
// compared. A point that is not finite is near no point at all (Near's float arithmetic
// gives NaN or infinity), so it stays out only when the chain holds that very object.
class LightChain {
  public:
    void Reset(int lead) {
        m_Lead = lead;
        m_Head.clear();
        m_Tail.clear();
        m_Sorted.clear();
        m_NotFinite.clear();
    }
    bool Empty() const { return m_Head.empty() && m_Tail.empty(); }
    std::size_t Size() const { return m_Head.size() + m_Tail.size(); }
    const ChordPoint& Front() const { return m_Head.empty() ? m_Tail.front() : m_Head.back(); }
    const ChordPoint& Back() const { return m_Tail.empty() ? m_Head.front() : m_Tail.back(); }

    void AddAtTail(const ChordPoint& p) {
        if (Takes(p)) {
            m_Tail.push_back(p);
        }
    }
    void AddAtHead(const ChordPoint& p) {
        if (Takes(p)) {
            m_Head.push_back(p);
        }
    }
    // The chain's points from head to tail.
    void AppendTo(std::vector<ChordPoint>& out) const {
        out.insert(out.end(), m_Head.rbegin(), m_Head.rend());
        out.insert(out.end(), m_Tail.begin(), m_Tail.end());
    }

  private:
    struct Keyed {
        float key;
        Vector_3D at;
    };
    static constexpr float kFar = 2.0f * VEC_EPSILON;

    float KeyOf(const Vector_3D& p) const { return m_Lead == 0 ? p.x : m_Lead == 1 ? p.y : p.z; }

    // Whether the ring takes p, and if so p is remembered for the next tests.
    bool Takes(const ChordPoint& p) {
        if (!IsFinite(p.at)) {
            // A finite point that is the same object as a held one lies at distance 0 from
            // it, so only here does the object itself decide.
            if (p.vertex != nullptr) {
                if (std::find(m_NotFinite.begin(), m_NotFinite.end(), p.vertex) !=
                    m_NotFinite.end()) {
                    return false;
                }
                m_NotFinite.push_back(p.vertex);
            }
            return true;
        }
        const float key = KeyOf(p.at);
        auto it = std::lower_bound(m_Sorted.begin(), m_Sorted.end(), key,
                                   [](const Keyed& e, float k) { return e.key - k < -kFar; });
        for (auto e = it; e != m_Sorted.end() && e->key - key <= kFar; ++e) {
            if (NearAt(p.at, e->at)) {
                return false;
            }
        }
        m_Sorted.insert(std::upper_bound(it, m_Sorted.end(), key,
                                         [](float k, const Keyed& e) { return k < e.key; }),
                        Keyed{key, p.at});
        return true;
    }

    int m_Lead = 0;
    std::vector<ChordPoint> m_Head; // reversed: the ring's first point is the last here
    std::vector<ChordPoint> m_Tail;
    std::vector<Keyed> m_Sorted;
    std::vector<const Vector_3D*> m_NotFinite;
};

// JoinOf for a light chord.
int LightJoinOf(const LightChord& chord, const Vector_3D& head, const Vector_3D& tail) {
    if (chord.count == 0) {
        return 0;
    }
    const Vector_3D& c1 = chord.points[0].at;
    const Vector_3D& c2 = chord.points[chord.count - 1].at;
    if (NearAt(tail, c1)) {
        return 1;
    }
    if (NearAt(tail, c2)) {
        return 2;
    }
    if (NearAt(head, c1)) {
        return 3;
    }
    if (NearAt(head, c2)) {
        return 4;
    }
    return 0;
}

// The chords not yet joined, chords[1] on, in list order, with the searches of ChordCells:
// a walk in list order or cells of chord ends, the first chord in list order that joins
// winning either way. Taken chords leave the walk through links, so it never reads them.
class LightChords {
  public:
    // The chords to search: chords[1] on (chords[0] is the chain), none taken yet.
    void Reset(std::vector<LightChord>& chords) {
        m_Chords = &chords;
        const std::size_t n = chords.size();
        m_Next.resize(n);
        m_Prev.resize(n);
        // Position n stands for the end of the list.
        for (std::size_t i = 1; i < n; ++i) {
            m_Next[i] = i + 1;
            m_Prev[i] = i - 1;
        }
        m_First = n > 1 ? 1 : n;
        m_Size = n > 0 ? n - 1 : 0;
        m_Taken.assign(n, 0);
    }

    bool Empty() const { return m_Size == 0; }
    std::size_t Front() const { return m_First; }

    // A search of its own, as a new ChordCells over the chords left.
    void Begin(ChordSearch search) {
        m_Search = search;
        m_Cells.Off();
        m_Looked = 0;
        m_WalkBudget = search == ChordSearch::Fastest ? 8 * m_Size + 64 : 0;
        if (search == ChordSearch::Windowed) {
            Build();
        }
    }

    // The chord that joins and by which join (0, none, when no chord does).
    std::pair<std::size_t, int> Find(const Vector_3D& head, const Vector_3D& tail) {
        if (!m_Cells.On() && m_Search == ChordSearch::Fastest && m_Looked > m_WalkBudget) {
            m_Search = ChordSearch::Windowed;
            Build();
        }
        EndCells::Cell h{};
        EndCells::Cell t{};
        if (!m_Cells.On() || !EndCells::CellOf(head, h) || !EndCells::CellOf(tail, t)) {
            const std::size_t end = m_Chords->size();
            for (std::size_t i = m_First; i != end; i = m_Next[i]) {
                ++m_Looked;
                if (const int join = LightJoinOf((*m_Chords)[i], head, tail); join != 0) {
                    return {i, join};
                }
            }
            return {end, 0};
        }
        return m_Cells.Search(h, t, m_Chords->size(), [&](std::size_t ordinal) {
            return m_Taken[ordinal] != 0 ? 0 : LightJoinOf((*m_Chords)[ordinal], head, tail);
        });
    }

    void Take(std::size_t i) {
        m_Taken[i] = 1;
        const std::size_t end = m_Chords->size();
        const std::size_t next = m_Next[i];
        const std::size_t prev = m_Prev[i];
        if (i == m_First) {
            m_First = next;
        } else {
            m_Next[prev] = next;
        }
        if (next != end) {
            m_Prev[next] = prev;
        }
        --m_Size;
    }

  private:
    // As ChordCells::Build, over the chords left; they keep their places in chords.
    void Build() {
        m_Cells.Start();
        const std::size_t end = m_Chords->size();
        for (std::size_t i = m_First; m_Cells.On() && i != end; i = m_Next[i]) {
            const LightChord& chord = (*m_Chords)[i];
            if (chord.count == 0) {
                continue;
            }
            m_Cells.Add(chord.points[0].at, i);
            if (chord.count > 1) {
                m_Cells.Add(chord.points[chord.count - 1].at, i);
            }
        }
        m_Cells.Finish();
    }

    std::vector<LightChord>* m_Chords = nullptr;
    std::vector<std::size_t> m_Next;
    std::vector<std::size_t> m_Prev;
    std::vector<char> m_Taken;
    EndCells m_Cells;
    std::size_t m_First = 0;
    std::size_t m_Size = 0;
    ChordSearch m_Search = ChordSearch::InListOrder;
    std::size_t m_WalkBudget = 0;
    std::size_t m_Looked = 0;
};

// GrowChain for light chords.
bool GrowLightChain(LightChain& chain, LightChords& left, std::vector<LightChord>& chords,
                    bool stopWhenClosed) {
    for (;;) {
        const Vector_3D head = chain.Front().at;
        const Vector_3D tail = chain.Back().at;
        const auto [i, join] = left.Find(head, tail);
        if (join == 0) {
            return false;
        }
        const LightChord& chord = chords[i];
        const Vector_3D& farEnd =
            join == 1 || join == 3 ? chord.points[chord.count - 1].at : chord.points[0].at;
        const bool closes = stopWhenClosed && NearAt(farEnd, join <= 2 ? head : tail);
        // The point the join found near the chain's end stays out, as the ring rules would
        // keep it out: that end is still in the chain when the point comes to be offered.
        const int joined = join == 1 || join == 3 ? 0 : chord.count - 1;
        if (join == 1) {
            for (int k = 0; k < chord.count; ++k) {
                if (k != joined) {
                    chain.AddAtTail(chord.points[k]);
                }
            }
        } else {
            for (int k = chord.count - 1; k >= 0; --k) {
                if (k == joined) {
                    continue;
                }
                if (join == 2) {
                    chain.AddAtTail(chord.points[k]);
                } else {
                    chain.AddAtHead(chord.points[k]);
                }
            }
        }
        left.Take(i);
        if (closes) {
            return true;
        }
    }
}

// The chain starts with a chord's points (StartChain).
void StartLightChain(LightChain& chain, const LightChord& chord) {
    for (int k = 0; k < chord.count; ++k) {
        chain.AddAtTail(chord.points[k]);
    }
}

} // namespace

void ChainLightChords(std::vector<LightChord>& chords, const Vector_3D& normal, ChordSearch search,
                      ChainedRings& out) {
    out.points.clear();
    out.ends.clear();
    out.dropped = 0;
    if (chords.empty()) {
        return;
    }
    // RemoveNearDuplicates: a chord's second point goes when it is its first or near it.
    for (LightChord& c : chords) {
        if (c.count == 2) {
            const ChordPoint& a = c.points[0];
            const ChordPoint& b = c.points[1];
            if ((b.vertex != nullptr && a.vertex == b.vertex) || NearAt(b.at, a.at)) {
                c.count = 1;
            }
        }
    }
    // The chain's points are looked up along the axis the plane spreads most along.
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    const int lead = ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2;

    // Kept by the thread from chaining to chaining, so that they rarely allocate.
    thread_local LightChain chain;
    thread_local LightChords left;
    left.Reset(chords);

    // ChainChords.
    chain.Reset(lead);
    StartLightChain(chain, chords[0]);
    if (chain.Empty() && !left.Empty()) {
        const std::size_t front = left.Front();
        StartLightChain(chain, chords[front]);
        left.Take(front);
    }
    if (!chain.Empty()) {
        left.Begin(search);
        GrowLightChain(chain, left, chords, false);
    }
    chain.AppendTo(out.points);
    out.ends.push_back(out.points.size());

    // ChainFurtherLoops.
    left.Begin(search);
    while (!left.Empty()) {
        const std::size_t front = left.Front();
        if (chords[front].count == 0) {
            left.Take(front);
            continue;
        }
        chain.Reset(lead);
        StartLightChain(chain, chords[front]);
        left.Take(front);
        const bool closed = GrowLightChain(chain, left, chords, true);
        if (closed && chain.Size() >= 3) {
            chain.AppendTo(out.points);
            out.ends.push_back(out.points.size());
        } else {
            ++out.dropped;
        }
    }
}
