// Folding a regular polyhedron from one seed face.
//
// Across every edge of a face that no other face of the solid holds (matched by
// position within VEC_EPSILON, either direction), a copy of the polygon is laid at the
// dihedral angle and folded in turn, depth first, before the walk goes on. Of the two
// candidate centres only the one at the inradius from the origin is on the solid's side;
// the axes are chosen so that the new face shares the edge and its normal points out
// of the solid whichever way the seed faces.
//
// A closing fold of a regular polyhedron adds at most 19 faces. Inputs that do not
// describe one would fold forever (a flat dihedral tiles the plane), so the fold stops
// after kMaxFoldedFaces new faces and takes back everything it added.

#include <cmath>
#include <cstddef>

#include "builders.h"
#include "clip2d/polygon.h"
#include "face.h"
#include "solid.h"

namespace {

constexpr int kMaxFoldedFaces = 64;

struct FoldRun {
    const Polygon_2D* poly;
    float apothem;
    double inradius;
    float cosDihedral;
    float sinDihedral;
    int facesLeft;
};

bool EdgeHasNeighbour(const CPlaneArea& face, const Vector_3D* a, const Vector_3D* b) {
    for (const CPlaneArea* g : face.m_pOwner->m_Faces) {
        if (g != &face && g->HasEdge(a, b)) {
            return true;
        }
    }
    return false;
}

// Returns false when the face budget ran out; the walk is then abandoned.
bool FoldFrom(CPlaneArea& face, FoldRun& run) {
    const Vector_3D n = face.m_Normal;
    for (Vector_3D* a : face.m_Vertices) {
        Vector_3D* b = face.NextVertex(a);
        if (b == nullptr || EdgeHasNeighbour(face, a, b)) {
            continue;
        }
        if (run.facesLeft == 0) {
            return false;
        }
        --run.facesLeft;

        const Vector_3D u = Normalized(*b - *a);
        const Vector_3D f = CrossProduct(n, u); // in the face's plane, pointing into it
        const Vector_3D w = n * run.sinDihedral + f * run.cosDihedral;
        CPlaneArea* g = AppendNewFace(face.m_pOwner);
        const Vector_3D m = (*a + *b) * 0.5f;
        const Vector_3D c = m + w * run.apothem;
        if (std::fabs(static_cast<double>(Length(c)) - run.inradius) < VEC_EPSILON_D) {
            g->BuildFromPolygon(run.poly, c, u, w);
        } else {
            const Vector_3D w2 = n * run.sinDihedral - f * run.cosDihedral;
            const Vector_3D c2 = m - w2 * run.apothem;
            g->BuildFromPolygon(run.poly, c2, u * -1.0f, w2 * -1.0f);
        }
        if (!FoldFrom(*g, run)) {
            return false;
        }
    }
    return true;
}

} // namespace

void CPlaneArea::FoldPolyhedron(const Polygon_2D* poly, double apothem, double inradius,
                                double dihedral) {
    if (m_pOwner == nullptr || poly == nullptr) {
        return;
    }
    CPlaneObject& solid = *m_pOwner;
    const std::size_t facesBefore = solid.m_Faces.size();
    const std::size_t verticesBefore = solid.m_Vertices.size();

    FoldRun run{poly,
                static_cast<float>(apothem),
                inradius,
                static_cast<float>(std::cos(dihedral)),
                static_cast<float>(std::sin(dihedral)),
                kMaxFoldedFaces};
    if (FoldFrom(*this, run)) {
        return;
    }
    // Only the faces made here hold the vertices listed since, so both go together.
    while (solid.m_Faces.size() > facesBefore) {
        CPlaneArea* g = solid.m_Faces.back();
        solid.m_Faces.pop_back();
        delete g; // its destructor clears it
    }
    while (solid.m_Vertices.size() > verticesBefore) {
        delete solid.m_Vertices.back();
        solid.m_Vertices.pop_back();
    }
}
