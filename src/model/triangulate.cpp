#include "model/triangulate.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "geometry/tolerance.h"
#include "geometry/vector3d.h"
#include "model/face.h"

namespace {

// A corner of the boundary being clipped. Bridges repeat corners, so several nodes may
// stand for one input corner (the same index).
struct Node {
    std::size_t i;
    double x, y;
    Node* prev = nullptr;
    Node* next = nullptr;
};

bool Equals(const Node* a, const Node* b) {
    return a->x == b->x && a->y == b->y;
}

// Negative where p, q, r turn left (counter-clockwise).
double Area(const Node* p, const Node* q, const Node* r) {
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
}

int Sign(double v) {
    return (v > 0.0) - (v < 0.0);
}

// Inclusive of the edges.
bool PointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                     double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) &&
           (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

// q on segment p r, given that the three are collinear.
bool OnSegment(const Node* p, const Node* q, const Node* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) &&
           q->y <= std::max(p->y, r->y) && q->y >= std::min(p->y, r->y);
}

bool Intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2) {
    const int o1 = Sign(Area(p1, q1, p2));
    const int o2 = Sign(Area(p1, q1, q2));
    const int o3 = Sign(Area(p2, q2, p1));
    const int o4 = Sign(Area(p2, q2, q1));
    if (o1 != o2 && o3 != o4) {
        return true;
    }
    return (o1 == 0 && OnSegment(p1, p2, q1)) || (o2 == 0 && OnSegment(p1, q2, q1)) ||
           (o3 == 0 && OnSegment(p2, p1, q2)) || (o4 == 0 && OnSegment(p2, q1, q2));
}

// The diagonal a b crosses an edge of the boundary other than those at a or b.
bool IntersectsPolygon(const Node* a, const Node* b) {
    const Node* p = a;
    do {
        if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i &&
            Intersects(p, p->next, a, b)) {
            return true;
        }
        p = p->next;
    } while (p != a);
    return false;
}

// The diagonal a b starts into the inside at a.
bool LocallyInside(const Node* a, const Node* b) {
    return Area(a->prev, a, a->next) < 0.0
               ? Area(a, b, a->next) >= 0.0 && Area(a, a->prev, b) >= 0.0
               : Area(a, b, a->prev) < 0.0 || Area(a, a->next, b) < 0.0;
}

// The midpoint of a b is inside the boundary (even-odd).
bool MiddleInside(const Node* a, const Node* b) {
    const Node* p = a;
    bool inside = false;
    const double px = (a->x + b->x) / 2.0;
    const double py = (a->y + b->y) / 2.0;
    do {
        if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
            (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x)) {
            inside = !inside;
        }
        p = p->next;
    } while (p != a);
    return inside;
}

// At a point where the boundary touches itself: m's sector holds p's.
bool SectorContainsSector(const Node* m, const Node* p) {
    return Area(m->prev, m, p->prev) < 0.0 && Area(p->next, m, m->next) < 0.0;
}

class EarClipper {
  public:
    explicit EarClipper(std::size_t corners) : m_SplitsLeft(corners + 8) {}

    // The corners as a loop, counter-clockwise when ccw, else clockwise.
    Node* Loop(const std::vector<double>& xs, const std::vector<double>& ys,
               const std::vector<std::size_t>& ring, bool ccw) {
        double twice = 0.0;
        for (std::size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
            twice += xs[ring[j]] * ys[ring[k]] - xs[ring[k]] * ys[ring[j]];
        }
        Node* last = nullptr;
        if (ccw == (twice > 0.0)) {
            for (std::size_t i : ring) {
                last = Insert(i, xs[i], ys[i], last);
            }
        } else {
            for (auto it = ring.rbegin(); it != ring.rend(); ++it) {
                last = Insert(*it, xs[*it], ys[*it], last);
            }
        }
        if (last != nullptr && Equals(last, last->next)) {
            Node* next = last->next;
            Remove(last);
            last = next;
        }
        return last;
    }

    // Joins each hole loop to the outer loop, leftmost holes first.
    Node* EliminateHoles(std::vector<Node*> holes, Node* outer) {
        for (Node*& hole : holes) {
            hole = Leftmost(hole);
        }
        std::stable_sort(holes.begin(), holes.end(), [](const Node* a, const Node* b) {
            return a->x < b->x || (a->x == b->x && a->y < b->y);
        });
        for (Node* hole : holes) {
            outer = EliminateHole(hole, outer);
        }
        return outer;
    }

    void Clip(Node* ear, int pass) {
        if (ear == nullptr) {
            return;
        }
        Node* stop = ear;
        while (ear->prev != ear->next) {
            Node* prev = ear->prev;
            Node* next = ear->next;
            if (IsEar(ear)) {
                Emit(prev, ear, next);
                Remove(ear);
                ear = next->next;
                stop = next->next;
                continue;
            }
            ear = next;
            if (ear == stop) {
                // No ear in a whole round: drop repeated points, then mend local
                // self-crossings, then split the boundary along a diagonal.
                if (pass == 0) {
                    Clip(Filter(ear, nullptr), 1);
                } else if (pass == 1) {
                    Clip(CureLocalIntersections(Filter(ear, nullptr)), 2);
                } else {
                    Split(ear);
                }
                break;
            }
        }
    }

    bool Failed() const { return m_Failed; }
    const std::vector<std::array<std::size_t, 3>>& Triangles() const { return m_Triangles; }

  private:
    Node* Insert(std::size_t i, double x, double y, Node* last) {
        m_Nodes.push_back(Node{i, x, y});
        Node* p = &m_Nodes.back();
        if (last == nullptr) {
            p->prev = p;
            p->next = p;
        } else {
            p->next = last->next;
            p->prev = last;
            last->next->prev = p;
            last->next = p;
        }
        return p;
    }

    static void Remove(Node* p) {
        p->next->prev = p->prev;
        p->prev->next = p->next;
    }

    void Emit(const Node* a, const Node* b, const Node* c) {
        m_Triangles.push_back({a->i, b->i, c->i});
    }

    static Node* Leftmost(Node* start) {
        Node* p = start;
        Node* leftmost = start;
        do {
            if (p->x < leftmost->x || (p->x == leftmost->x && p->y < leftmost->y)) {
                leftmost = p;
            }
            p = p->next;
        } while (p != start);
        return leftmost;
    }

    // Removes repeated points; a corner on a straight stretch is clipped as a triangle of
    // zero area rather than dropped, so that it remains a corner of the result.
    Node* Filter(Node* start, Node* end) {
        if (start == nullptr) {
            return start;
        }
        if (end == nullptr) {
            end = start;
        }
        Node* p = start;
        bool again = false;
        do {
            again = false;
            if (Equals(p, p->next) || Area(p->prev, p, p->next) == 0.0) {
                if (!Equals(p, p->next) && !Equals(p, p->prev) && p->prev != p->next) {
                    Emit(p->prev, p, p->next);
                }
                Remove(p);
                p = end = p->prev;
                if (p == p->next) {
                    break;
                }
                again = true;
            } else {
                p = p->next;
            }
        } while (again || p != end);
        return end;
    }

    bool IsEar(const Node* ear) const {
        const Node* a = ear->prev;
        const Node* b = ear;
        const Node* c = ear->next;
        if (Area(a, b, c) >= 0.0) {
            return false; // reflex or straight
        }
        for (const Node* p = c->next; p != a; p = p->next) {
            const bool atA = p->x == a->x && p->y == a->y;
            if (!atA && PointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
                Area(p->prev, p, p->next) >= 0.0) {
                return false;
            }
        }
        return true;
    }

    Node* CureLocalIntersections(Node* start) {
        if (start == nullptr) {
            return start;
        }
        Node* p = start;
        do {
            if (p->next == p->prev) {
                break; // two corners left
            }
            Node* a = p->prev;
            Node* b = p->next->next;
            if (!Equals(a, b) && Intersects(a, p, p->next, b) && LocallyInside(a, b) &&
                LocallyInside(b, a)) {
                Emit(a, p, b);
                Remove(p);
                Remove(p->next);
                p = start = b;
            }
            p = p->next;
        } while (p != start);
        return Filter(p, nullptr);
    }

    bool IsValidDiagonal(const Node* a, const Node* b) const {
        return a->next->i != b->i && a->prev->i != b->i && !IntersectsPolygon(a, b) &&
               ((LocallyInside(a, b) && LocallyInside(b, a) && MiddleInside(a, b) &&
                 (Area(a->prev, a, b->prev) != 0.0 || Area(a, b->prev, b) != 0.0)) ||
                (Equals(a, b) && Area(a->prev, a, a->next) > 0.0 &&
                 Area(b->prev, b, b->next) > 0.0));
    }

    // Splits the boundary along a diagonal and clips both parts; each part has fewer
    // corners than the whole, so this ends.
    void Split(Node* start) {
        if (m_SplitsLeft == 0) {
            m_Failed = true;
            return;
        }
        --m_SplitsLeft;
        Node* a = start;
        do {
            for (Node* b = a->next->next; b != a->prev; b = b->next) {
                if (a->i != b->i && IsValidDiagonal(a, b)) {
                    Node* c = SplitLoop(a, b);
                    a = Filter(a, a->next);
                    c = Filter(c, c->next);
                    Clip(a, 0);
                    Clip(c, 0);
                    return;
                }
            }
            a = a->next;
        } while (a != start);
        m_Failed = true;
    }

    // Links a to b by two one-way edges: a -> b closes one loop, the copies b' -> a' the
    // other. Returns b'.
    Node* SplitLoop(Node* a, Node* b) {
        m_Nodes.push_back(Node{a->i, a->x, a->y});
        Node* a2 = &m_Nodes.back();
        m_Nodes.push_back(Node{b->i, b->x, b->y});
        Node* b2 = &m_Nodes.back();
        Node* an = a->next;
        Node* bp = b->prev;
        a->next = b;
        b->prev = a;
        a2->next = an;
        an->prev = a2;
        b2->next = a2;
        a2->prev = b2;
        bp->next = b2;
        b2->prev = bp;
        return b2;
    }

    Node* EliminateHole(Node* hole, Node* outer) {
        // A hole that touches the boundary is joined where it touches: a bridge cast from
        // elsewhere would pass through that point.
        Node* touching = nullptr;
        Node* bridge = TouchingCorner(hole, outer, touching);
        if (bridge != nullptr) {
            hole = touching;
        } else {
            bridge = FindHoleBridge(hole, outer);
        }
        if (bridge == nullptr) {
            m_Failed = true; // the hole is not inside the face
            return outer;
        }
        Node* reverse = SplitLoop(bridge, hole);
        Filter(reverse, reverse->next);
        return Filter(bridge, bridge->next);
    }

    // A corner of the outer loop at the position of a corner of the hole (set in touching).
    static Node* TouchingCorner(Node* hole, Node* outer, Node*& touching) {
        Node* h = hole;
        do {
            Node* p = outer;
            do {
                if (Equals(p, h)) {
                    touching = h;
                    return p;
                }
                p = p->next;
            } while (p != outer);
            h = h->next;
        } while (h != hole);
        return nullptr;
    }

    // A corner of the outer loop that the hole's leftmost corner sees: the nearest
    // crossing of the leftward ray, then the corner of that edge or a corner inside the
    // triangle so formed, at the smallest angle to the ray.
    static Node* FindHoleBridge(const Node* hole, Node* outer) {
        Node* p = outer;
        const double hx = hole->x;
        const double hy = hole->y;
        double qx = -std::numeric_limits<double>::infinity();
        Node* m = nullptr;
        do {
            if (hy <= p->y && hy >= p->next->y && p->next->y != p->y) {
                const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
                if (x <= hx && x > qx) {
                    qx = x;
                    m = p->x < p->next->x ? p : p->next;
                    if (x == hx) {
                        return m; // the hole touches the edge
                    }
                }
            }
            p = p->next;
        } while (p != outer);
        if (m == nullptr) {
            return nullptr;
        }
        const Node* stop = m;
        const double mx = m->x;
        const double my = m->y;
        double tanMin = std::numeric_limits<double>::infinity();
        p = m;
        do {
            if (hx >= p->x && p->x >= mx && hx != p->x &&
                PointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y)) {
                const double tan = std::fabs(hy - p->y) / (hx - p->x);
                if (LocallyInside(p, hole) &&
                    (tan < tanMin ||
                     (tan == tanMin &&
                      (p->x > m->x || (p->x == m->x && SectorContainsSector(m, p)))))) {
                    m = p;
                    tanMin = tan;
                }
            }
            p = p->next;
        } while (p != stop);
        return m;
    }

    std::deque<Node> m_Nodes; // stable addresses
    std::vector<std::array<std::size_t, 3>> m_Triangles;
    std::size_t m_SplitsLeft;
    bool m_Failed = false;
};

double TwiceArea(const std::vector<double>& xs, const std::vector<double>& ys, std::size_t begin,
                 std::size_t end) {
    double twice = 0.0;
    for (std::size_t k = begin, j = end - 1; k < end; j = k++) {
        twice += xs[j] * ys[k] - xs[k] * ys[j];
    }
    return twice;
}

std::vector<FaceTriangle> Fan(const CPlaneArea& face) {
    std::vector<FaceTriangle> fan;
    auto it = face.m_Vertices.begin();
    Vector_3D* first = *it++;
    Vector_3D* prev = *it++;
    for (; it != face.m_Vertices.end(); ++it) {
        fan.push_back({first, prev, *it});
        prev = *it;
    }
    return fan;
}

// The face's normal, or the own ring's (Newell) normal when the face has none.
Vector3d FrameNormal(const CPlaneArea& face) {
    Vector3d n = UnitOrZero(ToDouble(face.m_Normal));
    if (DotProduct(n, n) > 0.0) {
        return n;
    }
    Vector3d sum;
    const auto& ring = face.m_Vertices;
    for (auto it = ring.begin(); it != ring.end(); ++it) {
        const auto next = std::next(it) == ring.end() ? ring.begin() : std::next(it);
        const Vector3d a = ToDouble(**it);
        const Vector3d b = ToDouble(**next);
        sum.x += (a.y - b.y) * (a.z + b.z);
        sum.y += (a.z - b.z) * (a.x + b.x);
        sum.z += (a.x - b.x) * (a.y + b.y);
    }
    return UnitOrZero(sum);
}

} // namespace

std::vector<FaceTriangle> TriangulateFace(const CPlaneArea& face) {
    if (face.m_Vertices.size() < 3) {
        return {};
    }
    const Vector3d n = FrameNormal(face);
    if (DotProduct(n, n) == 0.0) {
        return {};
    }
    // In-plane axes u, v with u x v = n, from the coordinate axis least along n.
    const double ax = std::fabs(n.x);
    const double ay = std::fabs(n.y);
    const double az = std::fabs(n.z);
    const Vector3d axis = ax <= ay && ax <= az ? Vector3d{1, 0, 0}
                          : ay <= az           ? Vector3d{0, 1, 0}
                                               : Vector3d{0, 0, 1};
    const Vector3d u = UnitOrZero(CrossProduct(axis, n));
    const Vector3d v = CrossProduct(n, u);

    std::vector<Vector_3D*> corners;
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<std::size_t> starts; // ring k holds corners [starts[k], starts[k + 1])
    const Vector3d origin = ToDouble(*face.m_Vertices.front());
    const auto addRing = [&](const CPlaneArea& ring) {
        starts.push_back(corners.size());
        for (Vector_3D* p : ring.m_Vertices) {
            const Vector3d r = ToDouble(*p) - origin;
            corners.push_back(p);
            xs.push_back(DotProduct(r, u));
            ys.push_back(DotProduct(r, v));
        }
    };
    addRing(face);
    for (const CPlaneArea* hole : face.m_Children) {
        if (hole->m_Vertices.size() >= 3) {
            addRing(*hole);
        }
    }
    starts.push_back(corners.size());

    double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (std::size_t k = 0; k < starts[1]; ++k) {
        minX = std::min(minX, xs[k]);
        maxX = std::max(maxX, xs[k]);
        minY = std::min(minY, ys[k]);
        maxY = std::max(maxY, ys[k]);
    }
    const double extent = std::max(maxX - minX, maxY - minY);
    const double tolerance = 1e-9 * extent * extent;
    const double flat = VEC_EPSILON_D * extent; // thinner than VEC_EPSILON everywhere
    const double outer = TwiceArea(xs, ys, 0, starts[1]) / 2.0;
    if (!(std::fabs(outer) > flat)) {
        return {};
    }
    // Mirrored where the own ring runs clockwise, so that it runs counter-clockwise and
    // the counter-clockwise triangles wind like it.
    if (outer < 0.0) {
        for (double& y : ys) {
            y = -y;
        }
    }

    // Hole corners within VEC_EPSILON of the own ring touch it: moved onto its corner, or
    // made a corner of the edge they lie on, so that the two loops meet exactly there.
    const std::size_t outerCount = starts[1];
    std::vector<std::vector<std::pair<double, std::size_t>>> onEdge(outerCount);
    for (std::size_t h = outerCount; h < corners.size(); ++h) {
        bool snapped = false;
        for (std::size_t j = 0; j < outerCount && !snapped; ++j) {
            if (std::hypot(xs[h] - xs[j], ys[h] - ys[j]) < VEC_EPSILON_D) {
                xs[h] = xs[j];
                ys[h] = ys[j];
                snapped = true;
            }
        }
        for (std::size_t j = 0; j < outerCount && !snapped; ++j) {
            const std::size_t k = j + 1 == outerCount ? 0 : j + 1;
            const double ex = xs[k] - xs[j];
            const double ey = ys[k] - ys[j];
            const double length2 = ex * ex + ey * ey;
            if (length2 == 0.0) {
                continue;
            }
            const double t = ((xs[h] - xs[j]) * ex + (ys[h] - ys[j]) * ey) / length2;
            const double off = std::fabs((xs[h] - xs[j]) * ey - (ys[h] - ys[j]) * ex);
            if (t > 0.0 && t < 1.0 && off < VEC_EPSILON_D * std::sqrt(length2)) {
                onEdge[j].push_back({t, h});
                snapped = true;
            }
        }
    }
    std::vector<std::size_t> outerRing;
    for (std::size_t j = 0; j < outerCount; ++j) {
        outerRing.push_back(j);
        std::sort(onEdge[j].begin(), onEdge[j].end());
        for (const auto& [t, h] : onEdge[j]) {
            outerRing.push_back(h);
        }
    }

    EarClipper clipper(corners.size());
    Node* boundary = clipper.Loop(xs, ys, outerRing, true);
    double expected = 0.0; // the own ring with the corners put on its edges, less the holes
    for (std::size_t k = 0, j = outerRing.size() - 1; k < outerRing.size(); j = k++) {
        expected +=
            (xs[outerRing[j]] * ys[outerRing[k]] - xs[outerRing[k]] * ys[outerRing[j]]) / 2.0;
    }
    std::vector<Node*> holes;
    for (std::size_t k = 1; k + 1 < starts.size(); ++k) {
        // A hole thinner than VEC_EPSILON everywhere bounds nothing; measured by its own
        // extent, since a small hole of a large face is no sliver.
        double holeMinX = xs[starts[k]], holeMaxX = holeMinX;
        double holeMinY = ys[starts[k]], holeMaxY = holeMinY;
        for (std::size_t h = starts[k]; h < starts[k + 1]; ++h) {
            holeMinX = std::min(holeMinX, xs[h]);
            holeMaxX = std::max(holeMaxX, xs[h]);
            holeMinY = std::min(holeMinY, ys[h]);
            holeMaxY = std::max(holeMaxY, ys[h]);
        }
        const double holeFlat = VEC_EPSILON_D * std::max(holeMaxX - holeMinX, holeMaxY - holeMinY);
        const double area = std::fabs(TwiceArea(xs, ys, starts[k], starts[k + 1]) / 2.0);
        if (area > holeFlat) {
            expected -= area;
            std::vector<std::size_t> ring;
            for (std::size_t h = starts[k]; h < starts[k + 1]; ++h) {
                ring.push_back(h);
            }
            holes.push_back(clipper.Loop(xs, ys, ring, false));
        }
    }
    if (!holes.empty()) {
        boundary = clipper.EliminateHoles(holes, boundary);
    }
    clipper.Clip(boundary, 0);

    std::vector<FaceTriangle> triangles;
    double covered = 0.0;
    double absolute = 0.0;
    for (const auto& t : clipper.Triangles()) {
        const double twice = (xs[t[1]] - xs[t[0]]) * (ys[t[2]] - ys[t[0]]) -
                             (ys[t[1]] - ys[t[0]]) * (xs[t[2]] - xs[t[0]]);
        covered += twice / 2.0;
        absolute += std::fabs(twice) / 2.0;
        triangles.push_back({corners[t[0]], corners[t[1]], corners[t[2]]});
    }
    if (clipper.Failed() || std::fabs(covered - expected) > tolerance ||
        std::fabs(absolute - expected) > tolerance) {
        return Fan(face);
    }
    return triangles;
}
