#pragma once

// A solid whose faces carry holes, for tests of what honours holes: a square plate of side
// 2 and thickness 1 with a square hole of side 1 through it (volume 3, area 18). Its top
// and bottom faces are each one ring with one hole; its eight sides are plain quads, all
// rings counter-clockwise seen from outside. Ring vertices are the solid's own objects
// (one per position), as in a face copied into a solid.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/vector.h"
#include "model/face.h"
#include "model/solid.h"

namespace holed_solids {

struct Frame {
    // holeWindsWithFace: whether the holes' rings run the same way as their faces' rings.
    explicit Frame(bool holeWindsWithFace = false, Vector_3D offset = Vector_3D(0, 0, 0)) {
        const float o = 1.0f;
        const float i = 0.5f;
        const auto at = [&](float x, float y, float z) {
            return Vertex(Vector_3D(x, y, z) + offset);
        };
        // Counter-clockwise about +z.
        const std::vector<std::pair<float, float>> outer = {{-o, -o}, {o, -o}, {o, o}, {-o, o}};
        const std::vector<std::pair<float, float>> inner = {{-i, -i}, {i, -i}, {i, i}, {-i, i}};
        const auto ring = [&](const std::vector<std::pair<float, float>>& loop, float z,
                              bool reversed) {
            std::vector<Vector_3D*> r;
            for (const auto& [x, y] : loop) {
                r.push_back(at(x, y, z));
            }
            if (reversed) {
                std::reverse(r.begin(), r.end());
            }
            return r;
        };
        top = Face(ring(outer, 1.0f, false));
        Hole(*top, ring(inner, 1.0f, !holeWindsWithFace));
        bottom = Face(ring(outer, 0.0f, true));
        Hole(*bottom, ring(inner, 0.0f, holeWindsWithFace));
        // Sides: an edge a -> b of a loop counter-clockwise about +z faces right of it.
        const auto sides = [&](const std::vector<std::pair<float, float>>& loop) {
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const auto& [ax, ay] = loop[k];
                const auto& [bx, by] = loop[(k + 1) % loop.size()];
                Face({at(ax, ay, 0.0f), at(bx, by, 0.0f), at(bx, by, 1.0f), at(ax, ay, 1.0f)});
            }
        };
        sides(outer);
        std::vector<std::pair<float, float>> clockwise(inner.rbegin(), inner.rend());
        sides(clockwise);
    }

    CPlaneObject solid;
    CPlaneArea* top = nullptr;
    CPlaneArea* bottom = nullptr;

  private:
    Vector_3D* Vertex(Vector_3D p) {
        const int index = solid.FindVertexIndex(&p);
        if (index >= 0) {
            return *std::next(solid.m_Vertices.begin(), index);
        }
        solid.m_Vertices.push_back(new Vector_3D(p));
        return solid.m_Vertices.back();
    }

    CPlaneArea* Face(const std::vector<Vector_3D*>& ring) {
        CPlaneArea* face = AppendNewFace(&solid);
        face->m_Vertices.assign(ring.begin(), ring.end());
        face->CalcPlane();
        return face;
    }

    static void Hole(CPlaneArea& face, const std::vector<Vector_3D*>& ring) {
        CPlaneArea* hole = AddHole(face);
        hole->m_Vertices.assign(ring.begin(), ring.end());
    }
};

} // namespace holed_solids
