#pragma once

// The polyhedral solid: a vertex set and a list of planar faces with one material.
//
// Ownership: the solid owns the vertex objects of m_Vertices and the faces of m_Faces
// (each face also owns its pool of unlisted vertices, see face.h). m_Vertices never holds
// the same object twice nor two points nearer than VEC_EPSILON, except after a merge of
// two results, which appends one solid's vertices to another's as they are. The vertex
// set is indexed (vertex_set.h): its searches give the first listed match, as a walk
// from the head would.

#include <list>
#include <memory>

#include "face.h"
#include "geometry/vector.h"
#include "material.h"
#include "vertex_set.h"

class CGLObject;

class CPlaneObject {
  public:
    CPlaneObject();
    // The box of sizes sx, sy, sz centred on the origin: 8 vertices, 6 faces (builders).
    CPlaneObject(float sx, float sy, float sz);
    CPlaneObject(const CPlaneObject&) = delete;
    CPlaneObject& operator=(const CPlaneObject&) = delete;
    virtual ~CPlaneObject(); // releases whatever Clear would

    void Clear();
    int FindVertexIndex(const Vector_3D* p) const;
    int AddVertex(Vector_3D* v); // 1: appended and now owned; 0: refused, caller keeps it
    // AddVertex for a vertex just made, which no list can hold yet: the search for v
    // itself is left out, the search for a near position is not.
    int AddFreshVertex(Vector_3D* v);
    bool ListsVertex(const Vector_3D* v) const; // v itself is in m_Vertices
    // Copies of src's faces with their holes (CopyFrom, then CopyHoles): the vertex set
    // grows by each face's ring, then its holes, then the next face.
    void AppendFaces(const CPlaneObject& src);
    // Moves other's faces (with their holes) and vertices to the end of this solid's lists
    // as they are (no merging of near points); other is left empty.
    void TakeOver(CPlaneObject& other);
    void SetColor(unsigned long code);

    CVertexSet m_Vertices;          // owned
    std::list<CPlaneArea*> m_Faces; // owned
    CMaterial m_Material;
    CGLObject* m_pUnit = nullptr; // non-owning back-link
};

// A new face (15 rand() draws) with the solid's material, owned by the solid and
// appended to its face list.
CPlaneArea* AppendNewFace(CPlaneObject* solid);
