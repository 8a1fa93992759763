/*
 * Judges closedness by counting, over the triangulated mesh, how often each undirected edge is run
 * in either direction. The two counts alone sort an edge into boundary, misoriented or
 * nonmanifold.
 */
#include <unordered_map>
#include <utility>

#include "mesh/result_mesh.h"

namespace mesh {

MeshCheck CheckMesh(const IndexedMesh& mesh) {
    const IndexedMesh triangles = Triangulated(mesh);
    // Per edge, keyed by its lower index then its higher: the uses from lower to higher
    // and those from higher to lower.
    std::unordered_map<std::uint64_t, std::pair<std::size_t, std::size_t>> uses;
    std::vector<bool> used(triangles.points.size(), false);
    for (const IndexedMesh::Face& face : triangles.faces) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t from = face.ring[k];
            const std::uint32_t to = face.ring[(k + 1) % 3];
            used[from] = true;
            // Both directions share one key: 7 to 3 and 3 to 7 give (3 << 32) | 7, the first
            // counted in down, the second in up.
            const std::uint64_t key =
                from < to ? (std::uint64_t{from} << 32) | to : (std::uint64_t{to} << 32) | from;
            auto& [up, down] = uses[key];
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
        // Counts 1 and 1 match no branch; 2 and 1 are misoriented, 2 and 2 nonmanifold.
        if (up + down == 1) {
            ++check.boundaryEdges;
        } else if (up != down) {
            ++check.misorientedEdges;
        } else if (up >= 2) {
            ++check.nonmanifoldEdges;
        }
    }
    // Nonmanifold edges do not prevent closedness, since their uses still pair up.
    check.closed = check.triangles > 0 && check.boundaryEdges == 0 && check.misorientedEdges == 0;
    check.euler = static_cast<long long>(check.vertices) - static_cast<long long>(check.edges) +
                  static_cast<long long>(check.triangles);
    return check;
}

} // namespace mesh
