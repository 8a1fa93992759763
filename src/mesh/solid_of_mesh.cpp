/*
 * Turns an indexed mesh into a solid whose faces share vertex objects. The first pass fills a
 * table from point index to vertex, reusing a vertex that already lies near. The second builds
 * each face's ring through that table, then derives its normal and plane offset from the ring.
 */
#include "mesh/solid_of_mesh.h"

#include <iterator>
#include <list>

#include "geometry/vector3d.h"
#include "model/solid.h"

namespace mesh {

std::unique_ptr<CPlaneObject> SolidOfMesh(const IndexedMesh& mesh) {
    auto solid = std::make_unique<CPlaneObject>();
    std::vector<Vector_3D*> vertexOf(mesh.points.size(), nullptr);
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        const auto& p = mesh.points[i];
        auto fresh = std::make_unique<Vector_3D>(p[0], p[1], p[2]);
        // The first point of a near group wins; a later one maps to its vertex and its own fresh
        // object is freed.
        const int near = solid->m_Vertices.FindFirstNear(*fresh);
        if (near >= 0) {
            vertexOf[i] = solid->m_Vertices[static_cast<std::size_t>(near)];
        } else {
            vertexOf[i] = fresh.release();
            solid->m_Vertices.push_back(vertexOf[i]);
        }
    }
    for (const IndexedMesh::Face& face : mesh.faces) {
        auto* area = new CPlaneArea(CPlaneArea::Scratch{});
        area->m_pOwner = solid.get();
        area->m_Material = solid->m_Material;
        solid->m_Faces.push_back(area);
        for (std::uint32_t index : face.ring) {
            // An out-of-range index is skipped, so the ring closes over the gap.
            if (index < vertexOf.size()) {
                area->AddRingVertexAtTail(vertexOf[index]);
            }
        }
        // Newell's normal: the ring's area vector, whatever its first corners do.
        Vector3d normal;
        Vector3d sum;
        const std::list<Vector_3D*>& ring = area->m_Vertices;
        for (auto it = ring.begin(); it != ring.end(); ++it) {
            const auto next = std::next(it) == ring.end() ? ring.begin() : std::next(it);
            const Vector3d a = ToDouble(**it);
            const Vector3d b = ToDouble(**next);
            // For the square (0,0), (1,0), (1,1), (0,1) at z = 3, normal.z gains only (1 - 0) * (1
            // + 1) = 2, twice the area.
            normal.x += (a.y - b.y) * (a.z + b.z);
            normal.y += (a.z - b.z) * (a.x + b.x);
            normal.z += (a.x - b.x) * (a.y + b.y);
            sum = {sum.x + a.x, sum.y + a.y, sum.z + a.z};
        }
        const Vector3d unit = UnitOrZero(normal);
        area->m_Normal = Vector_3D(static_cast<float>(unit.x), static_cast<float>(unit.y),
                                   static_cast<float>(unit.z));
        // An empty ring has no mean. The square's is (0.5, 0.5, 3), giving offset 3.
        if (!ring.empty()) {
            const double count = static_cast<double>(ring.size());
            const Vector3d mean{sum.x / count, sum.y / count, sum.z / count};
            area->m_D = static_cast<float>(DotProduct(ToDouble(area->m_Normal), mean));
        }
    }
    return solid;
}

} // namespace mesh
