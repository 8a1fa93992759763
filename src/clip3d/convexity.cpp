#include "clip3d/convexity.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/face.h"
#include "model/solid.h"

namespace {

// Numbers each distinct corner position once. Points are binned in cubes of an edge well
// above the tolerance, so a near point lies in the same cube or in one of its neighbours.
class CornerNumbers {
  public:
    int NumberOf(const Vector_3D* p) {
        const auto known = m_ByObject.find(p);
        if (known != m_ByObject.end()) {
            return known->second;
        }
        const long long cx = Cell(p->x), cy = Cell(p->y), cz = Cell(p->z);
        int number = -1;
        for (long long dx = -1; dx <= 1 && number < 0; ++dx) {
            for (long long dy = -1; dy <= 1 && number < 0; ++dy) {
                for (long long dz = -1; dz <= 1 && number < 0; ++dz) {
                    const auto bin = m_Bins.find(Key(cx + dx, cy + dy, cz + dz));
                    if (bin == m_Bins.end()) {
                        continue;
                    }
                    for (const int n : bin->second) {
                        if (Distance(*p, m_Points[n]) < VEC_EPSILON) {
                            number = n;
                            break;
                        }
                    }
                }
            }
        }
        if (number < 0) {
            number = static_cast<int>(m_Points.size());
            m_Points.push_back(*p);
            m_Bins[Key(cx, cy, cz)].push_back(number);
        }
        m_ByObject.emplace(p, number);
        return number;
    }

  private:
    static constexpr double kCell = 1e-3;
    static long long Cell(float c) { return static_cast<long long>(std::floor(c / kCell)); }
    static std::uint64_t Key(long long x, long long y, long long z) {
        const auto part = [](long long v) { return static_cast<std::uint64_t>(v) & 0x1FFFFFu; };
        return part(x) << 42 | part(y) << 21 | part(z);
    }

    std::unordered_map<const Vector_3D*, int> m_ByObject;
    std::unordered_map<std::uint64_t, std::vector<int>> m_Bins;
    std::vector<Vector_3D> m_Points;
};

std::uint64_t EdgeKey(int from, int to) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32 |
           static_cast<std::uint32_t>(to);
}

struct FaceCorners {
    const CPlaneArea* face;
    std::vector<int> corners;
};

} // namespace

bool IsConvexSolid(const CPlaneObject& solid) {
    CornerNumbers numbers;
    std::vector<FaceCorners> faces;
    std::unordered_map<std::uint64_t, int> edgeFace; // directed edge -> index in faces
    for (const CPlaneArea* f : solid.m_Faces) {
        if (f->m_Vertices.size() < 3) {
            continue;
        }
        if (!f->m_Children.empty()) {
            return false;
        }
        FaceCorners entry{f, {}};
        for (const Vector_3D* v : f->m_Vertices) {
            entry.corners.push_back(numbers.NumberOf(v));
        }
        const int index = static_cast<int>(faces.size());
        const std::size_t n = entry.corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            const int a = entry.corners[i], b = entry.corners[(i + 1) % n];
            if (a == b || !edgeFace.emplace(EdgeKey(a, b), index).second) {
                return false;
            }
        }
        faces.push_back(std::move(entry));
    }
    std::vector<std::vector<int>> neighbours(faces.size());
    for (std::size_t index = 0; index < faces.size(); ++index) {
        const FaceCorners& entry = faces[index];
        const Vector_3D& normal = entry.face->m_Normal;
        const float d = entry.face->m_D;
        const std::size_t n = entry.corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto across = edgeFace.find(EdgeKey(entry.corners[(i + 1) % n], entry.corners[i]));
            if (across == edgeFace.end() || across->second == static_cast<int>(index)) {
                return false;
            }
            neighbours[index].push_back(across->second);
            for (const Vector_3D* v : faces[across->second].face->m_Vertices) {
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
        const int f = pending.back();
        pending.pop_back();
        for (const int g : neighbours[f]) {
            if (reached[g] == 0) {
                reached[g] = 1;
                ++reachedCount;
                pending.push_back(g);
            }
        }
    }
    return reachedCount == faces.size();
}
