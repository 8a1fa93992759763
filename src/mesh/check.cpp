#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "mesh/result_mesh.h"

namespace mesh {

namespace {

std::uint64_t UndirectedKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

// Edges that one ring runs more than once: a ring doubling back on itself (a spike),
// whose two uses pair up with each other and say nothing of the faces beside it.
std::unordered_set<std::uint64_t> EdgesRunTwiceByOneRing(const IndexedMesh& mesh) {
    std::unordered_set<std::uint64_t> twice;
    std::unordered_set<std::uint64_t> seen;
    for (const IndexedMesh::Face& face : mesh.faces) {
        seen.clear();
        const std::size_t n = face.ring.size();
        for (std::size_t k = 0; k < n && n >= 3; ++k) {
            const std::uint32_t a = face.ring[k];
            const std::uint32_t b = face.ring[(k + 1) % n];
            if (a != b && !seen.insert(UndirectedKey(a, b)).second) {
                twice.insert(UndirectedKey(a, b));
            }
        }
    }
    return twice;
}

} // namespace

MeshCheck CheckMesh(const IndexedMesh& mesh) {
    const IndexedMesh triangles = Triangulated(mesh);
    std::unordered_set<std::uint64_t> twice = EdgesRunTwiceByOneRing(mesh);
    // Per edge, keyed by its lower index then its higher: the uses from lower to higher
    // and those from higher to lower.
    std::unordered_map<std::uint64_t, std::pair<std::size_t, std::size_t>> uses;
    std::vector<bool> used(triangles.points.size(), false);
    for (const IndexedMesh::Face& face : triangles.faces) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t from = face.ring[k];
            const std::uint32_t to = face.ring[(k + 1) % 3];
            used[from] = true;
            auto& [up, down] = uses[UndirectedKey(from, to)];
            ++(from < to ? up : down);
        }
    }
    MeshCheck check;
    check.triangles = triangles.faces.size();
    check.edges = uses.size();
    for (bool u : used) {
        check.vertices += u ? 1 : 0;
    }
    for (const auto& [key, count] : uses) {
        const auto [up, down] = count;
        const bool doubledBack = twice.erase(key) > 0;
        if (up + down == 1) {
            ++check.boundaryEdges;
        } else if (up != down || doubledBack) {
            ++check.misorientedEdges;
        } else if (up >= 2) {
            ++check.nonmanifoldEdges;
        }
    }
    // A spike that the triangles left out altogether still is a fault of its ring.
    check.misorientedEdges += twice.size();
    check.closed = check.triangles > 0 && check.boundaryEdges == 0 && check.misorientedEdges == 0;
    check.euler = static_cast<long long>(check.vertices) - static_cast<long long>(check.edges) +
                  static_cast<long long>(check.triangles);
    return check;
}

} // namespace mesh
