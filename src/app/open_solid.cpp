#include "open_solid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/random.h"
#include "mesh/result_mesh.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

using Point = std::array<double, 3>;

Point Sub(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point Cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A face's normal comes from its first three corners (the turn at the second one), so the
// ring starts where that turn agrees best with the face's own (Newell) normal: a face that
// is not convex, or has corners in line, would otherwise point the wrong way or nowhere.
std::size_t BestStart(const std::vector<Point>& ring) {
    const std::size_t n = ring.size();
    Point newell{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = ring[i];
        const Point& b = ring[(i + 1) % n];
        newell[0] += (a[1] - b[1]) * (a[2] + b[2]);
        newell[1] += (a[2] - b[2]) * (a[0] + b[0]);
        newell[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    std::size_t best = 0;
    double bestScore = -2.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point turn =
            Cross(Sub(ring[(i + 1) % n], ring[i]), Sub(ring[(i + 2) % n], ring[(i + 1) % n]));
        const double length = std::sqrt(Dot(turn, turn));
        const double score = length > 0.0 ? Dot(turn, newell) / length : -2.0;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

} // namespace

std::unique_ptr<CPlaneObject> SolidFromMesh(const quilmora::Mesh& mesh, std::string& problem) {
    Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Point high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Point& p : mesh.points) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    const double longest = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    if (mesh.points.empty() || !(longest > 0.0)) {
        problem = "the mesh has no extent";
        return nullptr;
    }
    const double scale = kOpenedSolidSize / longest;
    const Point centre{(low[0] + high[0]) / 2.0, (low[1] + high[1]) / 2.0,
                       (low[2] + high[2]) / 2.0};

    // Faces draw their random colours when they are made; the pair's colour covers them,
    // and reading a file must not move the program's sequence.
    const RandomState before = SaveRandom();
    auto solid = std::make_unique<CPlaneObject>();
    std::vector<Point> ring;
    for (std::size_t f = 0; f < mesh.faces.size() && problem.empty(); ++f) {
        ring.clear();
        for (const std::uint32_t index : mesh.faces[f]) {
            const Point& p = mesh.points[index];
            ring.push_back({(p[0] - centre[0]) * scale, (p[1] - centre[1]) * scale,
                            (p[2] - centre[2]) * scale});
        }
        CPlaneArea* face = AppendNewFace(solid.get());
        const std::size_t start = BestStart(ring);
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Point& p = ring[(start + k) % ring.size()];
            face->AddNewVertexAtTail(std::make_unique<Vector_3D>(
                static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
        }
        if (face->m_Vertices.size() < 3) {
            problem = "face " + std::to_string(f + 1) +
                      " is too small to keep three corners apart at the program's scale";
        } else {
            face->CalcPlane();
        }
    }
    RestoreRandom(before);
    if (!problem.empty()) {
        return nullptr;
    }
    // Valid as read, but the float points at this size, welded within the tolerance, must
    // still close up: details finer than that merge and may leave an edge alone.
    const mesh::MeshCheck check = mesh::CheckMesh(mesh::BuildIndexedMesh({{"", &solid->m_Faces}}));
    if (!check.closed) {
        problem = "at the program's scale the mesh is not closed (" +
                  std::to_string(check.boundaryEdges + check.misorientedEdges +
                                 check.nonmanifoldEdges) +
                  " edges do not meet two faces, one each way): it has details finer than " +
                  "the tolerance";
        return nullptr;
    }
    return solid;
}

OpenedSolid ReadSolidFile(const std::string& path) {
    OpenedSolid opened;
    const quilmora::MeshFile file = quilmora::ReadMeshFile(path);
    if (file.status != quilmora::Status::Ok) {
        opened.problem = file.message;
        return opened;
    }
    const quilmora::Validation validation = quilmora::Validate(file.mesh);
    if (validation.status != quilmora::Status::Ok) {
        opened.problem = validation.message;
        return opened;
    }
    opened.solid = SolidFromMesh(file.mesh, opened.problem);
    return opened;
}
