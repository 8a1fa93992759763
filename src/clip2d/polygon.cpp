#include "clip2d/polygon.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

using Ring = std::list<Vector_2D*>;

// False only where Distance(a, b) < VEC_EPSILON_D is false: a coordinate difference of
// 2e-5 or more (or NaN) alone makes the distance at least that. Spares the root.
bool MayBeNear(const Vector_2D& a, const Vector_2D& b) {
    constexpr double kReach = 2e-5;
    return std::fabs(a.x - b.x) < kReach && std::fabs(a.y - b.y) < kReach;
}

double Cross(const Vector_2D& a, const Vector_2D& b) {
    return a.x * b.y - a.y * b.x;
}

// Unlinks the first list entry holding p.
void Unlink(Ring& ring, const Vector_2D* p) {
    auto it = std::find(ring.begin(), ring.end(), p);
    if (it != ring.end()) {
        ring.erase(it);
    }
}

// True when V, N1 and N2 are collinear, which includes a spike and N1 lying on V or on
// N2: a zero direction gives a zero cross product. The angle at V alone would pass a
// point that stands off the line V->N2 by more than the tolerance when V lies far from
// it (by up to the tolerance times the distance): a corner of a thin sliver seen from
// its far end, which a nearly coincident operand's edge meets there. Such a point stays.
bool Collinear(const Vector_2D& v, const Vector_2D& n1, const Vector_2D& n2) {
    const Vector_2D u1 = Normalized(n1 - v);
    const Vector_2D u2 = Normalized(n2 - v);
    if (!(std::fabs(Cross(u1, u2)) < VEC_EPSILON_D)) {
        return false;
    }
    // Within a unit of V the angle bounds the offset by the tolerance already.
    const Vector_2D side = n1 - v;
    return !(Length(side) > 1.0) || std::fabs(Cross(u2, side)) < VEC_EPSILON_D;
}

// Whether walking the ring by position visits what NextVertex gives: every point finite
// (so near itself) and no two entries near each other (so no object listed twice). Then
// the point NextVertex anchors at is the entry itself, and its successor the next entry.
// Rings grown by AddUniqueVertex qualify; rings assigned or edited directly need not.
bool EntriesApart(const Ring& ring) {
    for (const Vector_2D* p : ring) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) {
            return false;
        }
    }
    const auto near = [](const Vector_2D* a, const Vector_2D* b) {
        return MayBeNear(*a, *b) && Distance(*a, *b) < VEC_EPSILON_D;
    };
    if (ring.size() <= 16) {
        for (auto i = ring.begin(); i != ring.end(); ++i) {
            for (auto j = std::next(i); j != ring.end(); ++j) {
                if (near(*i, *j)) {
                    return false;
                }
            }
        }
        return true;
    }
    // By x: a pair further apart than MayBeNear's reach on x cannot be near.
    std::vector<const Vector_2D*> byX(ring.begin(), ring.end());
    std::sort(byX.begin(), byX.end(),
              [](const Vector_2D* a, const Vector_2D* b) { return a->x < b->x; });
    for (std::size_t i = 0; i < byX.size(); ++i) {
        for (std::size_t j = i + 1; j < byX.size() && byX[j]->x - byX[i]->x < 2e-5; ++j) {
            if (near(byX[i], byX[j])) {
                return false;
            }
        }
    }
    return true;
}

// While the ring has three or more points: scans it from the head for the first point V
// whose successor N1 is superfluous(V, N1, N2), N2 being N1's successor, unlinks that N1
// and scans again. A scan that unlinks nothing ends it.
// Returns true when it worked by position: the entries lie apart then, before and after.
// knownApart: the caller knows the entries lie apart (spares the check).
template <typename Superfluous>
bool UnlinkSuperfluous(Polygon_2D& polygon, Superfluous superfluous, bool knownApart = false) {
    Ring& ring = polygon.m_Vertices;
    if (ring.size() > 2 && (knownApart || EntriesApart(ring))) {
        // The same unlinks by position (unlinking keeps the entries apart). A new scan would
        // pass again over the points before V's predecessor, whose triples did not change
        // and were not superfluous, so the scan resumes at that predecessor.
        const auto after = [&ring](Ring::iterator it) {
            ++it;
            return it == ring.end() ? ring.begin() : it;
        };
        auto v = ring.begin();
        while (ring.size() > 2 && v != ring.end()) {
            const auto n1 = after(v);
            const auto n2 = after(n1);
            if (superfluous(**v, **n1, **n2)) {
                ring.erase(n1);
                if (v != ring.begin()) {
                    --v;
                }
            } else {
                ++v;
            }
        }
        return true;
    }
    bool changed = true;
    while (changed && polygon.m_Vertices.size() > 2) {
        changed = false;
        for (const Vector_2D* v : polygon.m_Vertices) {
            // A point that is not finite is found nowhere, so it has no neighbours.
            Vector_2D* n1 = polygon.NextVertex(v);
            const Vector_2D* n2 = n1 == nullptr ? nullptr : polygon.NextVertex(n1);
            if (n2 != nullptr && superfluous(*v, *n1, *n2)) {
                Unlink(polygon.m_Vertices, n1);
                changed = true;
                break;
            }
        }
    }
    return false;
}

} // namespace

Vector_2D* PointStore::Make(double x, double y) {
    if (m_BlockUsed == m_BlockSize) {
        m_BlockSize = m_BlockSize == 0 ? 8 : std::min<std::size_t>(m_BlockSize * 2, 256);
        m_Blocks.push_back(std::make_unique<Vector_2D[]>(m_BlockSize));
        m_BlockUsed = 0;
    }
    Vector_2D* p = &m_Blocks.back()[m_BlockUsed++];
    p->x = x;
    p->y = y;
    ++m_Size;
    return p;
}

void PointStore::Keep(std::shared_ptr<PointStore> other) {
    // Keeping oneself would be a reference cycle; keeping twice is pointless.
    if (!other || other.get() == this ||
        std::find(m_Kept.begin(), m_Kept.end(), other) != m_Kept.end()) {
        return;
    }
    m_Kept.push_back(std::move(other));
}

Polygon_2D::Polygon_2D() = default;

Polygon_2D::Polygon_2D(std::shared_ptr<PointStore> store) : m_pStore(std::move(store)) {}

Polygon_2D::~Polygon_2D() {
    Clear();
}

std::shared_ptr<PointStore> Polygon_2D::Store() const {
    if (!m_pStore) {
        m_pStore = std::make_shared<PointStore>();
    }
    return m_pStore;
}

Vector_2D* Polygon_2D::NewPoint(double x, double y) {
    return Store()->Make(x, y);
}

void Polygon_2D::KeepPointsOf(const Polygon_2D& other) {
    Store()->Keep(other.Store());
}

Polygon_2D* Polygon_2D::NewChild() {
    auto* child = new Polygon_2D(Store());
    m_Children.push_back(child);
    return child;
}

void Polygon_2D::AddUniqueVertex(Vector_2D* v) {
    if (std::find(m_Vertices.begin(), m_Vertices.end(), v) != m_Vertices.end()) {
        return;
    }
    if (FindVertexAt(*v) != nullptr) {
        return;
    }
    m_Vertices.push_back(v);
}

Vector_2D* Polygon_2D::FindVertexAt(Vector_2D point) const {
    for (Vector_2D* p : m_Vertices) {
        if (MayBeNear(*p, point) && Distance(*p, point) < VEC_EPSILON_D) {
            return p;
        }
    }
    return nullptr;
}

Vector_2D* Polygon_2D::NextVertex(const Vector_2D* v) const {
    Vector_2D* anchor = FindVertexAt(*v);
    if (anchor == nullptr) {
        return nullptr;
    }
    auto it = std::find(m_Vertices.begin(), m_Vertices.end(), anchor);
    // Stepping on past entries that are the anchor itself; a ring with nothing else in it
    // has no successor.
    for (std::size_t steps = 0; steps < m_Vertices.size(); ++steps) {
        ++it;
        if (it == m_Vertices.end()) {
            it = m_Vertices.begin();
        }
        if (*it != anchor) {
            return *it;
        }
    }
    throw std::invalid_argument("NextVertex: the ring has no point besides the anchor");
}

Vector_2D* Polygon_2D::PrevVertex(const Vector_2D* v) const {
    auto it = std::find(m_Vertices.begin(), m_Vertices.end(), v);
    if (it == m_Vertices.end()) {
        Vector_2D* found = FindVertexAt(*v);
        if (found == nullptr) {
            return nullptr;
        }
        it = std::find(m_Vertices.begin(), m_Vertices.end(), found);
    }
    const Vector_2D* anchor = *it;
    for (std::size_t steps = 0; steps < m_Vertices.size(); ++steps) {
        if (it == m_Vertices.begin()) {
            it = m_Vertices.end();
        }
        --it;
        if (*it != anchor) {
            return *it;
        }
    }
    throw std::invalid_argument("PrevVertex: the ring has no point besides the anchor");
}

void Polygon_2D::GetBounds(Vector_2D& min, Vector_2D& max, Vector_2D shift) const {
    for (const Vector_2D* p : m_Vertices) {
        const Vector_2D q = *p + shift;
        if (q.x < min.x) {
            min.x = q.x;
        }
        if (q.y < min.y) {
            min.y = q.y;
        }
        if (q.x > max.x) {
            max.x = q.x;
        }
        if (q.y > max.y) {
            max.y = q.y;
        }
    }
    for (const Polygon_2D* child : m_Children) {
        child->GetBounds(min, max, shift);
    }
}

namespace {

bool Doubled(const Vector_2D& v, const Vector_2D& n1, const Vector_2D& n2) {
    return Distance(v, n1) < VEC_EPSILON_D || Distance(n1, n2) < VEC_EPSILON_D ||
           Collinear(v, n1, n2);
}

} // namespace

bool CleanUpRing(Polygon_2D& ring) {
    const bool apart = UnlinkSuperfluous(ring, Collinear);
    return UnlinkSuperfluous(ring, Doubled, apart) || apart;
}

void Polygon_2D::Simplify() {
    UnlinkSuperfluous(*this, Doubled);
    for (Polygon_2D* child : m_Children) {
        child->Simplify();
    }
}

void Polygon_2D::Clear() {
    while (!m_Children.empty()) {
        Polygon_2D* child = m_Children.front();
        m_Children.pop_front();
        child->Clear();
        delete child;
    }
    m_Vertices.clear();
}

namespace {

bool Finite(const Vector_2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

void RingSuccessors(const Polygon_2D& ring, std::vector<Vector_2D*>& next, bool knownApart) {
    next.clear();
    const Ring& points = ring.m_Vertices;
    if (points.size() > 1 && (knownApart || EntriesApart(points))) {
        for (auto it = std::next(points.begin()); it != points.end(); ++it) {
            next.push_back(*it);
        }
        next.push_back(points.front());
        return;
    }
    for (const Vector_2D* p : points) {
        next.push_back(ring.NextVertex(p));
    }
}

void UniqueAppender::Reset(Polygon_2D& ring) {
    m_pRing = &ring;
    m_ByX.clear();
    m_NotFinite.clear();
    for (const Vector_2D* p : ring.m_Vertices) {
        (Finite(*p) ? m_ByX : m_NotFinite).push_back(p);
    }
    std::sort(m_ByX.begin(), m_ByX.end(),
              [](const Vector_2D* a, const Vector_2D* b) { return a->x < b->x; });
}

bool UniqueAppender::HasNear(const Vector_2D& point) const {
    if (!Finite(point)) {
        return false;
    }
    // The rounded |x - p.x| grows with the distance of p.x from x on either side, so the
    // points MayBeNear can pass on x form one run of the x order: from the first point
    // not too far below x up to the first one too far above.
    const double x = point.x;
    auto it = std::partition_point(m_ByX.begin(), m_ByX.end(), [x](const Vector_2D* p) {
        return p->x < x && !(std::fabs(p->x - x) < 2e-5);
    });
    for (; it != m_ByX.end(); ++it) {
        const Vector_2D* p = *it;
        if (p->x >= x && !(std::fabs(p->x - x) < 2e-5)) {
            break;
        }
        if (MayBeNear(*p, point) && Distance(*p, point) < VEC_EPSILON_D) {
            return true;
        }
    }
    return false;
}

void UniqueAppender::Add(Vector_2D* v) {
    // A finite point listed already is near itself.
    if (Finite(*v) ? HasNear(*v)
                   : std::find(m_NotFinite.begin(), m_NotFinite.end(), v) != m_NotFinite.end()) {
        return;
    }
    AddNew(v);
}

void UniqueAppender::AddNew(Vector_2D* v) {
    if (Finite(*v)) {
        m_ByX.insert(
            std::upper_bound(m_ByX.begin(), m_ByX.end(), v,
                             [](const Vector_2D* a, const Vector_2D* b) { return a->x < b->x; }),
            v);
    } else {
        m_NotFinite.push_back(v);
    }
    m_pRing->m_Vertices.push_back(v);
}

int InPolygon(const Vector_2D& p, const Polygon_2D* polygon) {
    return ClassifyPointInPolygon(p, polygon) == PolygonSide::Outside ? 0 : 1;
}

namespace {

// The ray cast of ClassifyPointInPolygon against one ring, without the box test.
PolygonSide CastAgainstRing(const Vector_2D& p, const Polygon_2D* polygon) {
    // Boundary points (within epsilon of a corner, of a level edge or, along the ray, of
    // any other edge) are told apart first. Otherwise the parity of the edges crossing the
    // ray to the left of the point decides, each edge taken half-open (an end exactly
    // level with the point counts as below it): a corner on the ray then counts once where
    // the boundary passes through it and zero or two times where it only touches the ray,
    // wherever the corner stands in the ring.
    const Ring& ring = polygon->m_Vertices;
    const bool byPosition = ring.size() > 2 && EntriesApart(ring);
    int count = 0;
    for (auto it = ring.begin(); it != ring.end(); ++it) {
        const Vector_2D* v = *it;
        if (MayBeNear(*v, p) && Distance(*v, p) < VEC_EPSILON_D) {
            return PolygonSide::Boundary;
        }
        const Vector_2D* n = !byPosition                   ? polygon->NextVertex(v)
                             : std::next(it) == ring.end() ? ring.front()
                                                           : *std::next(it);
        if (MayBeNear(*n, p) && Distance(*n, p) < VEC_EPSILON_D) {
            return PolygonSide::Boundary;
        }
        if (OnEdgeOrCount(p, *v, *n, count)) {
            return PolygonSide::Boundary;
        }
    }
    return count % 2 == 1 ? PolygonSide::Inside : PolygonSide::Outside;
}

bool OutsideBounds(const Vector_2D& p, const Polygon_2D* polygon) {
    Vector_2D min(1e11, 1e11);
    Vector_2D max(-1e11, -1e11);
    polygon->GetBounds(min, max, Vector_2D(0.0, 0.0));
    return max.x < p.x || min.x > p.x || max.y < p.y || min.y > p.y;
}

// Casts against every ring of the region; false as soon as one ring has p on its
// boundary (side is then Boundary).
bool CastAgainstRegion(const Vector_2D& p, const Polygon_2D* region, bool& inside,
                       PolygonSide& side) {
    if (IsAreaRing(*region)) {
        const PolygonSide ringSide = CastAgainstRing(p, region);
        if (ringSide == PolygonSide::Boundary) {
            side = ringSide;
            return false;
        }
        if (ringSide == PolygonSide::Inside) {
            inside = !inside;
        }
    }
    for (const Polygon_2D* child : region->m_Children) {
        if (!CastAgainstRegion(p, child, inside, side)) {
            return false;
        }
    }
    return true;
}

} // namespace

PolygonSide ClassifyPointInPolygon(const Vector_2D& p, const Polygon_2D* polygon) {
    if (OutsideBounds(p, polygon)) {
        return PolygonSide::Outside;
    }
    return CastAgainstRing(p, polygon);
}

bool IsAreaRing(const Polygon_2D& ring) {
    return ring.m_Vertices.size() >= 3 && HasTwoPoints(ring);
}

bool HasTwoPoints(const Polygon_2D& ring) {
    for (const Vector_2D* p : ring.m_Vertices) {
        if (p != ring.m_Vertices.front()) {
            return true;
        }
    }
    return false;
}

void ForEachRing(Polygon_2D* region, const std::function<void(Polygon_2D&)>& visit) {
    visit(*region);
    for (Polygon_2D* child : region->m_Children) {
        ForEachRing(child, visit);
    }
}

PolygonSide ClassifyPointInRegion(const Vector_2D& p, const Polygon_2D* region) {
    if (OutsideBounds(p, region)) {
        return PolygonSide::Outside;
    }
    if (region->m_Children.empty() && IsAreaRing(*region)) {
        return CastAgainstRing(p, region);
    }
    bool inside = false;
    PolygonSide side = PolygonSide::Outside;
    if (!CastAgainstRegion(p, region, inside, side)) {
        return side;
    }
    return inside ? PolygonSide::Inside : PolygonSide::Outside;
}

double BuildRegularPolygon(Polygon_2D* polygon, int n, double side) {
    const double apothem = (side * 0.5) / std::tan(3.1415926 / n);
    const double step = 6.2831852 / n;
    Vector_2D previous(-side * 0.5, -apothem);
    polygon->AddUniqueVertex(polygon->NewPoint(previous.x, previous.y));
    double angle = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vector_2D next = previous + Vector_2D(std::cos(angle), std::sin(angle)) * side;
        // Only a point the ring will accept is made; the last step lands on the first.
        if (polygon->FindVertexAt(next) == nullptr) {
            polygon->AddUniqueVertex(polygon->NewPoint(next.x, next.y));
        }
        previous = next;
        angle = angle + step;
    }
    return apothem;
}

void RotatePolygon(Polygon_2D* polygon, Vector_2D centre, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (Vector_2D* p : polygon->m_Vertices) {
        const double dx = p->x - centre.x;
        const double dy = p->y - centre.y;
        p->x = centre.x + c * dx + s * dy;
        p->y = centre.y - s * dx + c * dy;
    }
}

void RemoveCollinearVertices(Polygon_2D* polygon) {
    UnlinkSuperfluous(*polygon, Collinear);
}
