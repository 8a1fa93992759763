#include "clip3d/convexity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/face.h"
#include "model/solid.h"

namespace {

// A map from 64-bit keys to non-negative ints, open addressing in two flat arrays (no
// node per entry), doubled when half full.
class FlatMap {
  public:
    explicit FlatMap(std::size_t expected) { Resize(RoundUp(2 * expected)); }

    // The value stored for key, or -1.
    int Find(std::uint64_t key) const {
        for (std::size_t i = Start(key);; i = (i + 1) & Mask()) {
            if (m_Values[i] < 0 || m_Keys[i] == key) {
                return m_Values[i];
            }
        }
    }
    // Stores value for key, replacing what was there.
    void Set(std::uint64_t key, int value) {
        if (2 * (m_Count + 1) > m_Keys.size()) {
            Grow();
        }
        std::size_t i = Start(key);
        while (m_Values[i] >= 0 && m_Keys[i] != key) {
            i = (i + 1) & Mask();
        }
        m_Count += m_Values[i] < 0 ? 1 : 0;
        m_Keys[i] = key;
        m_Values[i] = value;
    }

  private:
    static std::size_t RoundUp(std::size_t n) {
        std::size_t size = 16;
        while (size < n) {
            size *= 2;
        }
        return size;
    }
    std::size_t Mask() const { return m_Keys.size() - 1; }
    std::size_t Start(std::uint64_t key) const {
        key ^= key >> 33;
        key *= 0xFF51AFD7ED558CCDull;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & Mask();
    }
    void Resize(std::size_t size) {
        m_Keys.assign(size, 0);
        m_Values.assign(size, -1);
        m_Count = 0;
    }
    void Grow() {
        std::vector<std::uint64_t> keys;
        std::vector<int> values;
        keys.swap(m_Keys);
        values.swap(m_Values);
        Resize(2 * keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (values[i] >= 0) {
                Set(keys[i], values[i]);
            }
        }
    }

    std::vector<std::uint64_t> m_Keys;
    std::vector<int> m_Values;
    std::size_t m_Count = 0;
};

// Numbers each distinct corner position once. The corners of one position in different
// faces are mostly equal to the bit; the rest are found by binning points in cubes of an
// edge well above the tolerance and looking into a neighbouring cube only along an axis
// where the point lies within twice the tolerance of the cube's side.
class CornerNumbers {
  public:
    explicit CornerNumbers(std::size_t expected) : m_ByBits(expected), m_Bins(expected) {}

    int NumberOf(const Vector_3D& p) {
        const std::uint64_t bits = BitsKey(p);
        // Equal bits give equal keys; a key may also stand for other bits (the mix
        // collides), so the point decides.
        const int same = m_ByBits.Find(bits);
        if (same >= 0 && SameBits(m_Points[same], p)) {
            return same;
        }
        int number = FindNear(p);
        if (number < 0) {
            number = static_cast<int>(m_Points.size());
            m_Points.push_back(p);
            const std::uint64_t cell = CellKey(Cell(p.x), Cell(p.y), Cell(p.z));
            m_Next.push_back(m_Bins.Find(cell));
            m_Bins.Set(cell, number);
        }
        if (same < 0) {
            m_ByBits.Set(bits, number);
        }
        return number;
    }
    int Count() const { return static_cast<int>(m_Points.size()); }

  private:
    static std::uint64_t BitsKey(const Vector_3D& p) {
        std::uint32_t x = 0, y = 0, z = 0;
        std::memcpy(&x, &p.x, 4);
        std::memcpy(&y, &p.y, 4);
        std::memcpy(&z, &p.z, 4);
        return (static_cast<std::uint64_t>(x) << 32 | y) ^
               (static_cast<std::uint64_t>(z) * 0x9E3779B97F4A7C15ull);
    }
    static bool SameBits(const Vector_3D& a, const Vector_3D& b) {
        return std::memcmp(&a.x, &b.x, 4) == 0 && std::memcmp(&a.y, &b.y, 4) == 0 &&
               std::memcmp(&a.z, &b.z, 4) == 0;
    }

    static constexpr double kCell = 1e-3;
    // Far-off and non-finite coordinates all fall into bin 0 (a NaN point is near nothing).
    static long long Cell(double c) {
        const double cell = std::floor(c / kCell);
        return cell > -1e15 && cell < 1e15 ? static_cast<long long>(cell) : 0;
    }
    static std::uint64_t CellKey(long long x, long long y, long long z) {
        const auto part = [](long long v) { return static_cast<std::uint64_t>(v) & 0x1FFFFFu; };
        return part(x) << 42 | part(y) << 21 | part(z);
    }
    static void Span(double c, long long& lo, long long& hi) {
        const long long own = Cell(c);
        lo = std::min(own, Cell(c - 2.0 * VEC_EPSILON));
        hi = std::max(own, Cell(c + 2.0 * VEC_EPSILON));
    }

    int FindNear(const Vector_3D& p) const {
        long long x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
        Span(p.x, x0, x1);
        Span(p.y, y0, y1);
        Span(p.z, z0, z1);
        for (long long x = x0; x <= x1; ++x) {
            for (long long y = y0; y <= y1; ++y) {
                for (long long z = z0; z <= z1; ++z) {
                    for (int n = m_Bins.Find(CellKey(x, y, z)); n >= 0; n = m_Next[n]) {
                        if (Distance(p, m_Points[n]) < VEC_EPSILON) {
                            return n;
                        }
                    }
                }
            }
        }
        return -1;
    }

    FlatMap m_ByBits;        // bit key -> the number first given for it
    FlatMap m_Bins;          // cell -> the last point binned there
    std::vector<int> m_Next; // per point, the point binned before it in its cell
    std::vector<Vector_3D> m_Points;
};

} // namespace

bool IsConvexSolid(const CPlaneObject& solid) {
    std::size_t total = 0;
    for (const CPlaneArea* f : solid.m_Faces) {
        total += f->m_Vertices.size();
    }
    // Proper faces by number; face k's corners are corners[first[k] .. first[k + 1]).
    std::vector<const CPlaneArea*> faces;
    std::vector<int> first{0};
    std::vector<int> corners;
    corners.reserve(total);
    CornerNumbers numbers(solid.m_Vertices.size());
    for (const CPlaneArea* f : solid.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        if (HasHoles(*f)) {
            return false;
        }
        for (const Vector_3D* v : f->m_Vertices) {
            corners.push_back(numbers.NumberOf(*v));
        }
        faces.push_back(f);
        first.push_back(static_cast<int>(corners.size()));
    }
    const auto next = [&](int k, int i) { return i + 1 < first[k + 1] ? i + 1 : first[k]; };
    // Directed edges grouped by their start corner (a counting sort): the edge a -> b of
    // face k is the entry to[e] == b, face[e] == k for some e in out[a] .. out[a + 1].
    const int cornerCount = numbers.Count();
    std::vector<int> out(cornerCount + 1, 0);
    for (const int a : corners) {
        ++out[a + 1];
    }
    for (int a = 0; a < cornerCount; ++a) {
        out[a + 1] += out[a];
    }
    std::vector<int> fill(out.begin(), out.end() - 1);
    std::vector<int> to(corners.size()), face(corners.size());
    const auto findEdge = [&](int a, int b) {
        for (int e = out[a]; e < fill[a]; ++e) {
            if (to[e] == b) {
                return face[e];
            }
        }
        return -1;
    };
    for (int k = 0; k < static_cast<int>(faces.size()); ++k) {
        for (int i = first[k]; i < first[k + 1]; ++i) {
            const int a = corners[i], b = corners[next(k, i)];
            if (a == b || findEdge(a, b) >= 0) {
                return false;
            }
            to[fill[a]] = b;
            face[fill[a]++] = k;
        }
    }
    // across[i]: the face on the other side of the edge from corner i to the next.
    std::vector<int> across(corners.size(), -1);
    for (int k = 0; k < static_cast<int>(faces.size()); ++k) {
        const Vector_3D& normal = faces[k]->m_Normal;
        const float d = faces[k]->m_D;
        for (int i = first[k]; i < first[k + 1]; ++i) {
            const int g = findEdge(corners[next(k, i)], corners[i]);
            if (g < 0 || g == k) {
                return false;
            }
            across[i] = g;
            for (const Vector_3D* v : faces[g]->m_Vertices) {
                if (DotProduct(normal, *v) - d > VEC_EPSILON) {
                    return false;
                }
            }
        }
    }
    // Bending inward across every edge makes each connected piece of the surface convex;
    // two pieces side by side are not one convex solid, so the faces must hang together.
    std::vector<char> reached(faces.size(), 0);
    std::vector<int> pending;
    if (!faces.empty()) {
        reached[0] = 1;
        pending.push_back(0);
    }
    std::size_t reachedCount = pending.size();
    while (!pending.empty()) {
        const int k = pending.back();
        pending.pop_back();
        for (int i = first[k]; i < first[k + 1]; ++i) {
            if (reached[across[i]] == 0) {
                reached[across[i]] = 1;
                ++reachedCount;
                pending.push_back(across[i]);
            }
        }
    }
    return reachedCount == faces.size();
}
