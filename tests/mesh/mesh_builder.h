#pragma once

// Indexed meshes written by hand for the mesh tests: points are taken by exact position
// (one index per position), rings by their corners' positions.

#include <array>
#include <initializer_list>
#include <map>

#include "mesh/result_mesh.h"

namespace meshtest {

using Point = std::array<float, 3>;

class MeshBuilder {
  public:
    MeshBuilder() { m_Mesh.groups.push_back("g"); }

    std::uint32_t Index(const Point& p) {
        const auto [it, added] =
            m_Indices.try_emplace(p, static_cast<std::uint32_t>(m_Mesh.points.size()));
        if (added) {
            m_Mesh.points.push_back(p);
        }
        return it->second;
    }

    MeshBuilder& Ring(std::initializer_list<Point> corners) {
        mesh::IndexedMesh::Face face{0, {}};
        for (const Point& p : corners) {
            face.ring.push_back(Index(p));
        }
        m_Mesh.faces.push_back(face);
        return *this;
    }

    // The unit cube at (x, y, z), rings counter-clockwise seen from outside; `skip` leaves
    // out one face (0 to 5: -z, +z, -y, +y, -x, +x), `flip` reverses one, `top` replaces
    // the +z face's ring.
    MeshBuilder& Cube(float x, float y, float z, int skip = -1, int flip = -1) {
        const auto p = [&](int i) {
            return Point{x + static_cast<float>(i & 1), y + static_cast<float>((i >> 1) & 1),
                         z + static_cast<float>((i >> 2) & 1)};
        };
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f) {
            if (f == skip) {
                continue;
            }
            if (f == flip) {
                Ring({p(faces[f][3]), p(faces[f][2]), p(faces[f][1]), p(faces[f][0])});
            } else {
                Ring({p(faces[f][0]), p(faces[f][1]), p(faces[f][2]), p(faces[f][3])});
            }
        }
        return *this;
    }

    const mesh::IndexedMesh& Mesh() const { return m_Mesh; }

  private:
    mesh::IndexedMesh m_Mesh;
    std::map<Point, std::uint32_t> m_Indices;
};

} // namespace meshtest
