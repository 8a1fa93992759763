// The result-mesh stage that closes the common part: seam copies paired by the planes
// they lie on, T-junctions split, tiny loops closed (see BuildResultMesh in the header).
// All of it works in double on the float points; nothing here draws from rand().

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <unordered_map>

#include "geometry/tolerance.h"
#include "geometry/vector3d.h"
#include "mesh/result_mesh.h"
#include "mesh/welding.h"
#include "model/face.h"

namespace mesh {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

Vector3d PointAt(const IndexedMesh& mesh, std::uint32_t index) {
    const auto& p = mesh.points[index];
    return {p[0], p[1], p[2]};
}

struct Plane {
    Vector3d normal; // unit length
    double d = 0.0;
    Vector3d low{1e300, 1e300, 1e300}; // the box of the corners of its faces
    Vector3d high{-1e300, -1e300, -1e300};

    double Offset(const Vector3d& p) const { return DotProduct(normal, p) - d; }
};

// The distinct source planes of the mesh's faces (equal when their float normal and
// constant are bit for bit equal: the pieces of one source face) and which one each face
// lies on; kNone for a face whose normal is zero.
struct Planes {
    std::vector<Plane> planes;
    std::vector<std::uint32_t> ofFace;
};

Planes CollectPlanes(const IndexedMesh& mesh, const std::vector<const CPlaneArea*>& sources) {
    Planes out;
    std::map<std::array<std::uint32_t, 4>, std::uint32_t> ids;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const CPlaneArea& source = *sources[f];
        const float values[4] = {source.m_Normal.x, source.m_Normal.y, source.m_Normal.z,
                                 source.m_D};
        std::array<std::uint32_t, 4> bits;
        std::memcpy(bits.data(), values, sizeof values);
        const Vector3d normal{values[0], values[1], values[2]};
        const double length = Length(normal);
        if (!(length > 0.5)) {
            out.ofFace.push_back(kNone);
            continue;
        }
        const auto [it, added] =
            ids.try_emplace(bits, static_cast<std::uint32_t>(out.planes.size()));
        if (added) {
            Plane plane;
            plane.normal = {normal.x / length, normal.y / length, normal.z / length};
            plane.d = values[3] / length;
            out.planes.push_back(plane);
        }
        Plane& plane = out.planes[it->second];
        for (std::uint32_t index : mesh.faces[f].ring) {
            const Vector3d p = PointAt(mesh, index);
            plane.low = {std::min(plane.low.x, p.x), std::min(plane.low.y, p.y),
                         std::min(plane.low.z, p.z)};
            plane.high = {std::max(plane.high.x, p.x), std::max(plane.high.y, p.y),
                          std::max(plane.high.z, p.z)};
        }
        out.ofFace.push_back(it->second);
    }
    return out;
}

// How far the copies of one seam point may lie apart before they are taken for two
// points, however grazing the angle between their planes: about a twentieth of the
// shortest edge of the catalogue's solids (0.037, near the sphere's poles).
constexpr double kMaxPairing = 2e-3;

// Planes by the cells of a grid their boxes (grown by kMaxPairing) overlap.
class PlaneGrid {
  public:
    explicit PlaneGrid(const std::vector<Plane>& planes) {
        Vector3d low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
        for (const Plane& p : planes) {
            if (!IsFinite(p.low) || !IsFinite(p.high)) {
                continue;
            }
            low = {std::min(low.x, p.low.x), std::min(low.y, p.low.y), std::min(low.z, p.low.z)};
            high = {std::max(high.x, p.high.x), std::max(high.y, p.high.y),
                    std::max(high.z, p.high.z)};
        }
        const double extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z, 1e-3});
        // About as many cells along the largest extent as the planes need to spread out.
        const double cells =
            std::clamp(std::cbrt(static_cast<double>(planes.size())) * 2.0, 1.0, 64.0);
        m_Cell = extent / cells;
        for (std::uint32_t id = 0; id < planes.size(); ++id) {
            const Plane& p = planes[id];
            // No corners, or corners that are not finite: nothing to find there.
            if (!(p.low.x <= p.high.x && p.low.y <= p.high.y && p.low.z <= p.high.z) ||
                !IsFinite(p.low) || !IsFinite(p.high)) {
                continue;
            }
            const Key from =
                KeyOf({p.low.x - kMaxPairing, p.low.y - kMaxPairing, p.low.z - kMaxPairing});
            const Key to =
                KeyOf({p.high.x + kMaxPairing, p.high.y + kMaxPairing, p.high.z + kMaxPairing});
            for (long long x = from[0]; x <= to[0]; ++x) {
                for (long long y = from[1]; y <= to[1]; ++y) {
                    for (long long z = from[2]; z <= to[2]; ++z) {
                        m_Cells[{x, y, z}].push_back(id);
                    }
                }
            }
        }
    }

    // Planes whose grown box may hold p, in plane order.
    const std::vector<std::uint32_t>& Near(const Vector3d& p) const {
        static const std::vector<std::uint32_t> none;
        if (!IsFinite(p)) {
            return none;
        }
        const auto found = m_Cells.find(KeyOf(p));
        return found == m_Cells.end() ? none : found->second;
    }

  private:
    using Key = std::array<long long, 3>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = static_cast<std::size_t>(k[0]) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::size_t>(k[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<std::size_t>(k[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return h;
        }
    };
    Key KeyOf(const Vector3d& p) const {
        return {detail::CellIndex(p.x, m_Cell), detail::CellIndex(p.y, m_Cell),
                detail::CellIndex(p.z, m_Cell)};
    }

    double m_Cell = 1.0;
    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> m_Cells;
};

bool InGrownBox(const Plane& plane, const Vector3d& p) {
    return p.x >= plane.low.x - kMaxPairing && p.x <= plane.high.x + kMaxPairing &&
           p.y >= plane.low.y - kMaxPairing && p.y <= plane.high.y + kMaxPairing &&
           p.z >= plane.low.z - kMaxPairing && p.z <= plane.high.z + kMaxPairing;
}

// Below this sine two planes are taken as one direction: their line is not determined.
constexpr double kMinSine = 1e-4;

// The plane, other than the face's own, that both ends of a ring edge lie on within
// VEC_EPSILON (the nearest, by the farther end), or kNone: the plane of the face on the
// other side of the edge, the other solid's for a seam, the same solid's for a stretch
// of a source edge.
std::uint32_t EdgePlane(const Planes& planes, const PlaneGrid& grid, std::uint32_t own,
                        const Vector3d& p, const Vector3d& q) {
    std::uint32_t best = kNone;
    double bestOffset = VEC_EPSILON_D;
    for (std::uint32_t id : grid.Near(p)) {
        if (id == own) {
            continue;
        }
        const Plane& plane = planes.planes[id];
        if (!InGrownBox(plane, p) || !InGrownBox(plane, q)) {
            continue;
        }
        const double offset = std::max(std::fabs(plane.Offset(p)), std::fabs(plane.Offset(q)));
        if (offset < bestOffset &&
            Length(CrossProduct(plane.normal, planes.planes[own].normal)) >= kMinSine) {
            best = id;
            bestOffset = offset;
        }
    }
    return best;
}

class UnionFind {
  public:
    explicit UnionFind(std::size_t n) : m_Parent(n) {
        std::iota(m_Parent.begin(), m_Parent.end(), 0u);
    }
    std::uint32_t Find(std::uint32_t a) {
        while (m_Parent[a] != a) {
            m_Parent[a] = m_Parent[m_Parent[a]];
            a = m_Parent[a];
        }
        return a;
    }
    // The lower index stays the root.
    void Join(std::uint32_t a, std::uint32_t b) {
        a = Find(a);
        b = Find(b);
        if (a != b) {
            m_Parent[std::max(a, b)] = std::min(a, b);
        }
    }

  private:
    std::vector<std::uint32_t> m_Parent;
};

// Gives every set of points one vertex: the root's slot (the set's lowest index, so the
// points keep their order) at the position of positionOf[root] where given. Rings are
// rewritten; repeats next to each other go, and faces left with fewer than three corners.
void MergeSets(IndexedMesh& mesh, std::vector<std::uint32_t>& facePlane, UnionFind& sets,
               const std::unordered_map<std::uint32_t, std::uint32_t>& positionOf) {
    std::vector<std::uint32_t> renumber(mesh.points.size(), kNone);
    std::vector<std::array<float, 3>> points;
    for (std::uint32_t i = 0; i < mesh.points.size(); ++i) {
        if (sets.Find(i) == i) {
            renumber[i] = static_cast<std::uint32_t>(points.size());
            const auto found = positionOf.find(i);
            points.push_back(found == positionOf.end() ? mesh.points[i]
                                                       : mesh.points[found->second]);
        }
    }
    for (std::uint32_t i = 0; i < mesh.points.size(); ++i) {
        renumber[i] = renumber[sets.Find(i)];
    }
    mesh.points = std::move(points);
    std::vector<IndexedMesh::Face> faces;
    std::vector<std::uint32_t> kept;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        std::vector<std::uint32_t> ring;
        for (std::uint32_t index : mesh.faces[f].ring) {
            const std::uint32_t now = renumber[index];
            if (ring.empty() || ring.back() != now) {
                ring.push_back(now);
            }
        }
        while (ring.size() > 1 && ring.back() == ring.front()) {
            ring.pop_back();
        }
        if (ring.size() < 3) {
            continue;
        }
        faces.push_back({mesh.faces[f].group, std::move(ring), mesh.faces[f].source});
        kept.push_back(facePlane[f]);
    }
    mesh.faces = std::move(faces);
    facePlane = std::move(kept);
}

struct Copy {
    std::uint32_t point;
    double residual; // the largest offset from the three planes
};

// Pairs the copies of each seam point by the three planes they lie on (step 1 of
// BuildResultMesh) and moves each pair's vertex to its best copy.
void PairSeamCopies(IndexedMesh& mesh, const Planes& planes,
                    std::vector<std::uint32_t>& facePlane) {
    const PlaneGrid grid(planes.planes);
    std::map<std::array<std::uint32_t, 3>, std::vector<Copy>> byKey;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const std::uint32_t own = facePlane[f];
        const std::vector<std::uint32_t>& ring = mesh.faces[f].ring;
        const std::size_t n = ring.size();
        if (own == kNone || n < 3) {
            continue;
        }
        std::vector<std::uint32_t> edgePlanes(n);
        for (std::size_t k = 0; k < n; ++k) {
            edgePlanes[k] = EdgePlane(planes, grid, own, PointAt(mesh, ring[k]),
                                      PointAt(mesh, ring[(k + 1) % n]));
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint32_t before = edgePlanes[(k + n - 1) % n];
            const std::uint32_t after = edgePlanes[k];
            if (before == kNone || after == kNone || before == after) {
                continue;
            }
            std::array<std::uint32_t, 3> key = {own, before, after};
            std::sort(key.begin(), key.end());
            const Vector3d p = PointAt(mesh, ring[k]);
            double residual = 0.0;
            for (std::uint32_t id : key) {
                residual = std::max(residual, std::fabs(planes.planes[id].Offset(p)));
            }
            byKey[key].push_back({ring[k], residual});
        }
    }

    UnionFind sets(mesh.points.size());
    // Per set root, the copy that lies best on its planes.
    std::unordered_map<std::uint32_t, Copy> best;
    for (const auto& [key, copies] : byKey) {
        const Vector3d& a = planes.planes[key[0]].normal;
        const Vector3d& b = planes.planes[key[1]].normal;
        const Vector3d& c = planes.planes[key[2]].normal;
        const double det = std::fabs(DotProduct(a, CrossProduct(b, c)));
        if (det < kMinSine) {
            continue;
        }
        // Two copies each within VEC_EPSILON of the three planes lie at most
        // |adj| * 2 * sqrt(3) * VEC_EPSILON / det apart, |adj| <= sqrt(3) for unit normals.
        const double bound = std::min(6.0 * VEC_EPSILON_D / det, kMaxPairing);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            for (std::size_t j = i + 1; j < copies.size(); ++j) {
                if (copies[i].point == copies[j].point) {
                    continue;
                }
                const double apart =
                    Length(PointAt(mesh, copies[i].point) - PointAt(mesh, copies[j].point));
                if (apart <= bound) {
                    sets.Join(copies[i].point, copies[j].point);
                }
            }
        }
    }
    std::vector<std::uint32_t> members(mesh.points.size(), 0);
    bool joined = false;
    for (std::uint32_t i = 0; i < mesh.points.size(); ++i) {
        ++members[sets.Find(i)];
        joined = joined || sets.Find(i) != i;
    }
    if (!joined) {
        return;
    }
    for (const auto& [key, copies] : byKey) {
        for (const Copy& copy : copies) {
            const std::uint32_t root = sets.Find(copy.point);
            if (members[root] < 2) {
                continue;
            }
            const auto [it, added] = best.try_emplace(root, copy);
            if (!added && copy.residual < it->second.residual) {
                it->second = copy;
            }
        }
    }
    std::unordered_map<std::uint32_t, std::uint32_t> kept;
    for (const auto& [root, copy] : best) {
        kept[root] = copy.point;
    }
    MergeSets(mesh, facePlane, sets, kept);
}

std::uint64_t EdgeKey(std::uint32_t from, std::uint32_t to) {
    return (std::uint64_t{from} << 32) | to;
}

// Splits every ring edge that no other ring uses the opposite way at the vertices of
// such edges that lie on it (within VEC_EPSILON, strictly between its ends); returns
// whether any was split.
bool SplitOpenEdges(IndexedMesh& mesh) {
    std::unordered_map<std::uint64_t, int> directed;
    for (const IndexedMesh::Face& face : mesh.faces) {
        for (std::size_t k = 0; k < face.ring.size(); ++k) {
            ++directed[EdgeKey(face.ring[k], face.ring[(k + 1) % face.ring.size()])];
        }
    }
    const auto isOpen = [&](std::uint32_t a, std::uint32_t b) {
        const auto back = directed.find(EdgeKey(b, a));
        return back == directed.end() || back->second != directed[EdgeKey(a, b)];
    };
    std::vector<std::uint32_t> ends;
    for (const IndexedMesh::Face& face : mesh.faces) {
        for (std::size_t k = 0; k < face.ring.size(); ++k) {
            const std::uint32_t a = face.ring[k];
            const std::uint32_t b = face.ring[(k + 1) % face.ring.size()];
            if (isOpen(a, b)) {
                ends.push_back(a);
                ends.push_back(b);
            }
        }
    }
    if (ends.empty()) {
        return false;
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::sort(ends.begin(), ends.end(), [&](std::uint32_t a, std::uint32_t b) {
        return mesh.points[a][0] < mesh.points[b][0] ||
               (mesh.points[a][0] == mesh.points[b][0] && a < b);
    });
    const double tolerance = VEC_EPSILON_D;
    bool split = false;
    for (IndexedMesh::Face& face : mesh.faces) {
        std::vector<std::uint32_t> ring;
        const std::size_t n = face.ring.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint32_t a = face.ring[k];
            const std::uint32_t b = face.ring[(k + 1) % n];
            ring.push_back(a);
            if (!isOpen(a, b)) {
                continue;
            }
            const Vector3d pa = PointAt(mesh, a);
            const Vector3d pb = PointAt(mesh, b);
            const Vector3d along = pb - pa;
            const double length2 = DotProduct(along, along);
            const double lowX = std::min(pa.x, pb.x) - tolerance;
            const double highX = std::max(pa.x, pb.x) + tolerance;
            auto it =
                std::lower_bound(ends.begin(), ends.end(), lowX,
                                 [&](std::uint32_t v, double x) { return mesh.points[v][0] < x; });
            std::vector<std::pair<double, std::uint32_t>> inner;
            for (; it != ends.end() && mesh.points[*it][0] <= highX; ++it) {
                const std::uint32_t v = *it;
                if (v == a || v == b ||
                    std::find(face.ring.begin(), face.ring.end(), v) != face.ring.end()) {
                    continue;
                }
                const Vector3d pv = PointAt(mesh, v);
                const double t = DotProduct(pv - pa, along) / length2;
                if (!(t > 0.0 && t < 1.0)) {
                    continue;
                }
                const Vector3d foot{pa.x + along.x * t, pa.y + along.y * t, pa.z + along.z * t};
                if (Length(pv - foot) < tolerance && Length(pv - pa) >= tolerance &&
                    Length(pv - pb) >= tolerance) {
                    inner.emplace_back(t, v);
                }
            }
            std::sort(inner.begin(), inner.end());
            for (const auto& [t, v] : inner) {
                ring.push_back(v);
                split = true;
            }
        }
        face.ring = std::move(ring);
    }
    return split;
}

// The largest open loop taken for one seam point: an edge-edge or vertex-face meeting
// within the tolerance gives loops of three or four corners.
constexpr std::size_t kMaxLoopCorners = 8;

// The corners of a loop of open edges in groups of nearby corners, each no wider than
// bound, between any two of which the loop's edges run as often one way as the other:
// with each group one vertex, the loop closes into edges used both ways. Seams whose two
// sides run along each other from shared points to two copies of a point (a vertex of one
// solid within the tolerance of the other's plane, seen at a grazing angle: one face ends
// its seam at the vertex, the face beside it where the seam crosses its edge a few 1e-5
// on). Empty when the corners do not fall so.
std::vector<std::vector<std::uint32_t>>
NearEnds(const IndexedMesh& mesh, const std::vector<std::uint32_t>& corners,
         const std::vector<std::pair<std::uint32_t, std::uint32_t>>& edges, double bound) {
    std::vector<int> group(corners.size(), -1);
    int groups = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (group[i] >= 0) {
            continue;
        }
        group[i] = groups;
        for (std::size_t j = i + 1; j < corners.size(); ++j) {
            if (group[j] < 0 &&
                Length(PointAt(mesh, corners[i]) - PointAt(mesh, corners[j])) <= bound) {
                group[j] = groups;
            }
        }
        ++groups;
    }
    if (groups < 2 || groups == static_cast<int>(corners.size())) {
        return {};
    }
    std::vector<std::vector<std::uint32_t>> ends(groups);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        ends[group[i]].push_back(corners[i]);
    }
    // Each group no wider than the bound (the first corner gathered only its own near ones).
    for (const std::vector<std::uint32_t>& end : ends) {
        for (std::size_t i = 0; i < end.size(); ++i) {
            for (std::size_t j = i + 1; j < end.size(); ++j) {
                if (Length(PointAt(mesh, end[i]) - PointAt(mesh, end[j])) > bound) {
                    return {};
                }
            }
        }
    }
    const auto groupOf = [&](std::uint32_t v) {
        return group[std::find(corners.begin(), corners.end(), v) - corners.begin()];
    };
    // Per pair of groups, the edges from the lower to the higher less those back.
    std::map<std::pair<int, int>, int> across;
    for (const auto& [a, b] : edges) {
        const int ga = groupOf(a);
        const int gb = groupOf(b);
        if (ga != gb) {
            across[{std::min(ga, gb), std::max(ga, gb)}] += ga < gb ? 1 : -1;
        }
    }
    for (const auto& [pair, net] : across) {
        if (net != 0) {
            return {};
        }
    }
    return ends;
}

// Where the engine judged a near meeting differently on different faces (a vertex or an
// edge of one solid within rounding of the other's plane, seen at a grazing angle), the
// copies of one seam point carry different provenance and leave a tiny hole: a few open
// edges joined in a loop. Each such group of open edges whose corners lie no farther
// apart than the bound of their faces' planes (as for pairing, from the smallest angle
// between two of them) becomes one vertex, at the corner that lies best on those planes.
// A loop whose corners fall into groups so, with its edges running between any two as
// often one way as the other (NearEnds), has each group made one vertex so. Returns
// whether any was closed.
bool CloseTinyLoops(IndexedMesh& mesh, const Planes& planes,
                    std::vector<std::uint32_t>& facePlane) {
    std::unordered_map<std::uint64_t, int> directed;
    for (const IndexedMesh::Face& face : mesh.faces) {
        for (std::size_t k = 0; k < face.ring.size(); ++k) {
            ++directed[EdgeKey(face.ring[k], face.ring[(k + 1) % face.ring.size()])];
        }
    }
    UnionFind loops(mesh.points.size());
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> planesAt;
    std::vector<std::uint32_t> ends;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> openEdges;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const std::vector<std::uint32_t>& ring = mesh.faces[f].ring;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const std::uint32_t a = ring[k];
            const std::uint32_t b = ring[(k + 1) % ring.size()];
            const auto back = directed.find(EdgeKey(b, a));
            if (back != directed.end() && back->second == directed[EdgeKey(a, b)]) {
                continue;
            }
            loops.Join(a, b);
            ends.push_back(a);
            ends.push_back(b);
            openEdges.emplace_back(a, b);
        }
    }
    if (ends.empty()) {
        return false;
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    // The planes of every face at a corner of an open edge.
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        for (std::uint32_t v : mesh.faces[f].ring) {
            if (facePlane[f] != kNone && std::binary_search(ends.begin(), ends.end(), v)) {
                planesAt[v].push_back(facePlane[f]);
            }
        }
    }
    std::map<std::uint32_t, std::vector<std::uint32_t>> groups;
    for (std::uint32_t v : ends) {
        groups[loops.Find(v)].push_back(v);
    }
    UnionFind sets(mesh.points.size());
    std::unordered_map<std::uint32_t, std::uint32_t> kept;
    for (const auto& [root, corners] : groups) {
        if (corners.size() < 2 || corners.size() > kMaxLoopCorners) {
            continue;
        }
        std::vector<std::uint32_t> ids;
        for (std::uint32_t v : corners) {
            const auto& at = planesAt[v];
            ids.insert(ids.end(), at.begin(), at.end());
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        // The most grazing meeting of a line of two of the planes with a third.
        double sine = 1.0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            for (std::size_t j = i + 1; j < ids.size(); ++j) {
                const Vector3d line =
                    CrossProduct(planes.planes[ids[i]].normal, planes.planes[ids[j]].normal);
                const double length = Length(line);
                if (length < kMinSine) {
                    continue;
                }
                for (std::size_t k = 0; k < ids.size(); ++k) {
                    const double s =
                        std::fabs(DotProduct(line, planes.planes[ids[k]].normal)) / length;
                    if (k != i && k != j && s >= kMinSine) {
                        sine = std::min(sine, s);
                    }
                }
            }
        }
        const double bound = std::min(6.0 * VEC_EPSILON_D / sine, kMaxPairing);
        double apart = 0.0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            for (std::size_t j = i + 1; j < corners.size(); ++j) {
                apart =
                    std::max(apart, Length(PointAt(mesh, corners[i]) - PointAt(mesh, corners[j])));
            }
        }
        std::vector<std::vector<std::uint32_t>> merged;
        if (apart <= bound) {
            merged.push_back(corners);
        } else {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
            for (const auto& edge : openEdges) {
                if (loops.Find(edge.first) == root) {
                    edges.push_back(edge);
                }
            }
            merged = NearEnds(mesh, corners, edges, bound);
        }
        for (const std::vector<std::uint32_t>& group : merged) {
            std::uint32_t best = group.front();
            double bestResidual = 1e300;
            for (std::uint32_t v : group) {
                double residual = 0.0;
                for (std::uint32_t id : ids) {
                    residual =
                        std::max(residual, std::fabs(planes.planes[id].Offset(PointAt(mesh, v))));
                }
                if (residual < bestResidual) {
                    best = v;
                    bestResidual = residual;
                }
                sets.Join(group.front(), v);
            }
            if (group.size() > 1) {
                kept[sets.Find(group.front())] = best;
            }
        }
    }
    if (kept.empty()) {
        return false;
    }
    MergeSets(mesh, facePlane, sets, kept);
    return true;
}

// A split can leave a vertex on a neighbouring edge that was open only because of the
// vertex split in; a few rounds settle every chain of T-junctions met so far.
void SplitOpenEdgesSettled(IndexedMesh& mesh) {
    for (int round = 0; round < 4 && SplitOpenEdges(mesh); ++round) {
    }
}

// A ring that runs out along an edge and straight back (..., a, b, a, ...: b a copy of a
// seam point that lay apart from the rest, left on its own by the pairing) bounds nothing
// there, yet its two uses of the edge pair up with each other and would hide it from the
// edge counts. Each such spike is taken out, the ring closing over it (a longer spike,
// ..., a, b, c, b, a, ..., goes step by step), also where it wraps round the ring's end;
// a ring left with fewer than three corners is dropped with its face. Returns whether any
// ring changed.
bool RemoveSpikes(IndexedMesh& mesh, std::vector<std::uint32_t>& facePlane) {
    bool changed = false;
    std::vector<IndexedMesh::Face> faces;
    std::vector<std::uint32_t> kept;
    std::vector<std::uint32_t> ring;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        ring.clear();
        for (const std::uint32_t v : mesh.faces[f].ring) {
            if (!ring.empty() && ring.back() == v) {
                continue;
            }
            if (ring.size() >= 2 && ring[ring.size() - 2] == v) {
                ring.pop_back(); // the tip; v is the corner already there
                continue;
            }
            ring.push_back(v);
        }
        // Across the ring's end: its last corner equal to the first, a tip on either side.
        while (ring.size() >= 3) {
            const std::size_t n = ring.size();
            if (ring[n - 1] == ring[0]) {
                ring.pop_back();
            } else if (ring[n - 2] == ring[0]) {
                ring.resize(n - 2);
            } else if (ring[n - 1] == ring[1]) {
                ring.erase(ring.begin());
                ring.pop_back();
            } else {
                break;
            }
        }
        if (ring.size() > 1 && ring.back() == ring.front()) {
            ring.pop_back();
        }
        if (ring != mesh.faces[f].ring) {
            changed = true;
        }
        if (ring.size() < 3) {
            continue;
        }
        faces.push_back({mesh.faces[f].group, ring, mesh.faces[f].source});
        kept.push_back(facePlane[f]);
    }
    if (changed) {
        mesh.faces = std::move(faces);
        facePlane = std::move(kept);
    }
    return changed;
}

// The direction in which points spread least about their centre: the eigenvector of the
// smallest eigenvalue of their scatter matrix, by Jacobi rotations. Zero for fewer than
// three points or points that are not finite.
Vector3d LeastSpreadDirection(const IndexedMesh& mesh, const std::vector<std::uint32_t>& corners) {
    if (corners.size() < 3) {
        return {};
    }
    Vector3d centre{0.0, 0.0, 0.0};
    for (std::uint32_t v : corners) {
        const Vector3d p = PointAt(mesh, v);
        centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
    }
    const double n = static_cast<double>(corners.size());
    centre = {centre.x / n, centre.y / n, centre.z / n};
    double a[3][3] = {};
    for (std::uint32_t v : corners) {
        const Vector3d d = PointAt(mesh, v) - centre;
        const double c[3] = {d.x, d.y, d.z};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                a[i][j] += c[i] * c[j];
            }
        }
    }
    double e[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // columns: the eigenvectors
    for (int sweep = 0; sweep < 32; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (!(off > 0.0)) {
            break;
        }
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) {
                    continue;
                }
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double sn = t * c;
                for (int k = 0; k < 3; ++k) { // a = a J
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - sn * akq;
                    a[k][q] = sn * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) { // a = J^T a
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - sn * aqk;
                    a[q][k] = sn * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double ekp = e[k][p];
                    const double ekq = e[k][q];
                    e[k][p] = c * ekp - sn * ekq;
                    e[k][q] = sn * ekp + c * ekq;
                }
            }
        }
    }
    int least = 0;
    for (int i = 1; i < 3; ++i) {
        if (a[i][i] < a[least][least]) {
            least = i;
        }
    }
    const Vector3d direction = UnitOrZero({e[0][least], e[1][least], e[2][least]});
    return IsFinite(direction) ? direction : Vector3d{};
}

// A part of the common part flatter than the tolerance is a contact, not a solid. Where
// the solids overlap by about VEC_EPSILON (a vertex or a vertex ring of one a tolerance
// inside a face of the other) the engine's tests of whether a point lies on a plane work
// at the scale of the part itself, and its faces decide them differently: a face of one
// solid finds the other's vertex ring on its plane and keeps nothing, while the faces
// along the ring keep slivers; and the pairing above, whose bounds grow to kMaxPairing at
// the grazing angles such a part has, folds what is left into sheets. Each connected part
// (faces joined by shared vertices) whose vertices all lie strictly within VEC_EPSILON of
// one plane, as the engine takes a point on a plane, so that along its normal they span
// less than twice VEC_EPSILON, is dropped with its faces, whatever the operation made it:
// it bounds less than that span times the area it covers, no more than the tolerance times
// the area of the solids it lies in. The planes tried are those of its faces and the one
// across which its vertices spread least.
void DropFlatParts(IndexedMesh& mesh, const Planes& planes, std::vector<std::uint32_t>& facePlane) {
    UnionFind parts(mesh.points.size());
    for (const IndexedMesh::Face& face : mesh.faces) {
        for (std::uint32_t v : face.ring) {
            parts.Join(face.ring.front(), v);
        }
    }
    std::map<std::uint32_t, std::vector<std::size_t>> facesOf;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        facesOf[parts.Find(mesh.faces[f].ring.front())].push_back(f);
    }
    std::vector<bool> drop(mesh.faces.size(), false);
    bool any = false;
    for (const auto& [root, faces] : facesOf) {
        std::vector<std::uint32_t> corners;
        std::vector<std::uint32_t> ids;
        for (std::size_t f : faces) {
            corners.insert(corners.end(), mesh.faces[f].ring.begin(), mesh.faces[f].ring.end());
            if (facePlane[f] != kNone) {
                ids.push_back(facePlane[f]);
            }
        }
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::vector<Vector3d> normals;
        for (std::uint32_t id : ids) {
            normals.push_back(planes.planes[id].normal);
        }
        // A part whose faces all lean against its plane (a contact where the other solid's
        // face kept no piece) has no face along it.
        normals.push_back(LeastSpreadDirection(mesh, corners));
        const bool flat = std::any_of(normals.begin(), normals.end(), [&](const Vector3d& normal) {
            if (!(Length(normal) > 0.5)) {
                return false;
            }
            double low = 1e300;
            double high = -1e300;
            for (std::uint32_t v : corners) {
                const double along = DotProduct(normal, PointAt(mesh, v));
                low = std::min(low, along);
                high = std::max(high, along);
                if (!(high - low < 2.0 * VEC_EPSILON_D)) {
                    return false;
                }
            }
            return true;
        });
        if (flat) {
            for (std::size_t f : faces) {
                drop[f] = true;
            }
            any = true;
        }
    }
    if (!any) {
        return;
    }
    std::vector<IndexedMesh::Face> kept;
    std::vector<std::uint32_t> keptPlanes;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        if (!drop[f]) {
            kept.push_back(std::move(mesh.faces[f]));
            keptPlanes.push_back(facePlane[f]);
        }
    }
    mesh.faces = std::move(kept);
    facePlane = std::move(keptPlanes);
    // The points only the dropped parts used go with them; the rest keep their order.
    std::vector<std::uint32_t> renumber(mesh.points.size(), kNone);
    for (const IndexedMesh::Face& face : mesh.faces) {
        for (std::uint32_t v : face.ring) {
            renumber[v] = 0;
        }
    }
    std::vector<std::array<float, 3>> points;
    for (std::uint32_t i = 0; i < mesh.points.size(); ++i) {
        if (renumber[i] != kNone) {
            renumber[i] = static_cast<std::uint32_t>(points.size());
            points.push_back(mesh.points[i]);
        }
    }
    for (IndexedMesh::Face& face : mesh.faces) {
        for (std::uint32_t& v : face.ring) {
            v = renumber[v];
        }
    }
    mesh.points = std::move(points);
}

} // namespace

IndexedMesh BuildResultMesh(const std::vector<MeshGroup>& groups) {
    std::vector<const CPlaneArea*> sources;
    IndexedMesh mesh = detail::BuildWelded(groups, &sources);
    Planes planes = CollectPlanes(mesh, sources);
    PairSeamCopies(mesh, planes, planes.ofFace);
    RemoveSpikes(mesh, planes.ofFace);
    SplitOpenEdgesSettled(mesh);
    if (CloseTinyLoops(mesh, planes, planes.ofFace)) {
        RemoveSpikes(mesh, planes.ofFace);
        SplitOpenEdgesSettled(mesh);
    }
    // A corner that lies on both edges beside a tip a few 1e-5 long is split into both
    // (the ring goes out past it and back): a spike, taken out now.
    if (RemoveSpikes(mesh, planes.ofFace)) {
        SplitOpenEdgesSettled(mesh);
        RemoveSpikes(mesh, planes.ofFace);
    }
    DropFlatParts(mesh, planes, planes.ofFace);
    return mesh;
}

} // namespace mesh
