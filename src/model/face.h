#pragma once

// Planes and planar faces.
//
// Orientation: a face's normal follows its ring by the right-hand rule, computed from
// the first three vertices only: Normalized((V1 - V0) x (V2 - V1)). Every builder makes
// rings that run counter-clockwise seen from outside, so normals point out of solids.
// Plane: the points p with DotProduct(m_Normal, p) == m_D.
//
// Near: Distance strictly below VEC_EPSILON. The ring rules never put the same object
// or a near point into a ring twice (CopyFrom alone copies a ring vertex for vertex).
//
// Vertex ownership. A ring refers to heap Vector_3D objects. Those listed in the owner
// solid's m_Vertices belong to the solid. Any other heap vertex that a ring holds and
// that somebody made for this face (a point the solid declined as near one it already
// lists, every new point of a face without owner) is adopted into the face's own pool
// m_OwnedVertices, released with the face. AddNewVertexAtTail settles this for a fresh
// vertex; builders that share one fresh vertex between several faces settle it with
// SettleNewVertex. Rings that refer to another solid's vertices (chords, sections,
// faces copied without owner) adopt nothing.
//
// Holes. A face's hole rings are its child faces (m_Children). A hole is a CPlaneArea made
// with the Scratch constructor (no rand() draws), with its parent's plane, its parent's
// owner as m_pOwner (so its ring vertices are listed in the solid's vertex set like the
// parent's) and its parent's material; it is not listed in the solid's m_Faces, and it is
// drawn with its parent. A hole ring may wind either way; measures, writers and drawing
// orient it by the parent's normal. CopyFrom copies the own ring only; CopyHoles copies
// the holes. Rings of fewer than three vertices bound nothing, as holes too. (The
// clipper's scratch sections, never part of a solid, keep chords, and then their further
// closed loops, as children instead.)

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "geometry/vector.h"
#include "material.h"

class CPlaneObject;
class Polygon_2D;

class CPlane {
  public:
    virtual ~CPlane() = default;
    // 1 when both planes are one (normals parallel within VEC_EPSILON, constants equal
    // within VEC_EPSILON; a plane and its reverse are the same plane), else 0.
    int IsSamePlane(const CPlane& other) const;

    Vector_3D m_Normal{0.0f, 0.0f, 0.0f};
    float m_D = 0.0f;
};

class CPlaneArea : public CPlane {
  public:
    // Draws 15 values from rand() for the random colours.
    CPlaneArea();
    // A face with the default material that draws nothing from rand(): the clipper's
    // scratch chord collector, which the random sequence must not notice.
    struct Scratch {};
    explicit CPlaneArea(Scratch);
    CPlaneArea(const CPlaneArea&) = delete;
    CPlaneArea& operator=(const CPlaneArea&) = delete;
    // Releases the children still held and the pool; never listed vertices.
    ~CPlaneArea() override;

    Vector_3D* FindNearVertex(const Vector_3D* p) const;
    bool AddVertexAtTail(Vector_3D* v);
    bool AddVertexAtHead(Vector_3D* v);
    // AddVertexAtTail without offering v to the owner: for a builder that offers its
    // fresh points itself, each once (a second offer of a point changes nothing).
    bool AddRingVertexAtTail(Vector_3D* v);
    // AddVertexAtTail for a fresh vertex handed over, then ownership settled: the owner
    // keeps it when it lists it, this face when the ring took it, otherwise it is deleted.
    bool AddNewVertexAtTail(std::unique_ptr<Vector_3D> fresh);
    // Settles a fresh vertex that several of the given faces may hold (see header comment).
    static void SettleNewVertex(Vector_3D* fresh, std::initializer_list<CPlaneArea*> faces);
    static void SettleNewVertex(Vector_3D* fresh, const std::list<CPlaneArea*>& faces);
    // Takes ownership of a heap vertex this face's ring holds.
    void AdoptVertex(Vector_3D* v);
    // Takes over the pool of another face (before that face is released).
    void AdoptVerticesOf(CPlaneArea& other);

    void CalcPlane();
    void Clear();
    void CopyFrom(const CPlaneArea& src);
    int FindVertexIndex(const Vector_3D* p) const;
    Vector_3D* NextVertex(const Vector_3D* p) const;
    Vector_3D* PrevVertex(const Vector_3D* p) const;
    int HasEdge(const Vector_3D* a, const Vector_3D* b) const;
    void SetTriangle(Vector_3D* p0, Vector_3D* p1, Vector_3D* p2);
    void BuildFromPolygon(const Polygon_2D* poly, Vector_3D origin, Vector_3D xAxis,
                          Vector_3D yAxis);
    // Folds copies of poly across every unshared edge (regular polyhedra). In fold.cpp.
    void FoldPolyhedron(const Polygon_2D* poly, double apothem, double inradius, double dihedral);

    // What the drawing code worked out for this face on its first draw (it lives in the
    // application; the model only keeps it). Kept with the face, so it goes with the face
    // and moves with it when a merge moves faces to another solid. The members here that
    // change the ring, the plane or the holes forget it; code that edits m_Vertices or a
    // hole directly after the face was drawn calls ForgetDrawing().
    struct Drawing {
        enum class Kind : std::uint8_t {
            Unexamined, // not drawn yet
            Polygon,    // convex without holes: drawn from the ring as one polygon
            Triangles,  // drawn as the triangles in corners
        };
        Kind kind = Kind::Unexamined;
        std::vector<float> corners; // x, y, z of each corner, three corners a triangle
    };
    void ForgetDrawing() const {
        if (m_Drawing.kind != Drawing::Kind::Unexamined) {
            m_Drawing = Drawing{};
        }
    }

    CPlaneObject* m_pOwner = nullptr;  // non-owning
    std::list<Vector_3D*> m_Vertices;  // the ring; see ownership above
    std::list<CPlaneArea*> m_Children; // owned; the hole rings (see above)
    CMaterial m_Material;
    std::vector<std::unique_ptr<Vector_3D>> m_OwnedVertices;
    mutable Drawing m_Drawing; // a cache for drawing, see Drawing
};

// A new empty hole of face, appended to its children: made without rand() draws, with
// face's plane, owner and material.
CPlaneArea* AddHole(CPlaneArea& face);
// For each hole of from, in order: AddHole(to), CopyFrom(hole), then to's plane. Into a
// face with an owner the rings are re-linked into the owner's vertex set as CopyFrom does.
void CopyHoles(CPlaneArea& to, const CPlaneArea& from);
// Whether the face has a hole that bounds something: a child of three vertices or more.
bool HasHoles(const CPlaneArea& face);
