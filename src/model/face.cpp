#include "face.h"

#include <algorithm>
#include <cmath>

#include "clip2d/polygon.h"
#include "solid.h"

namespace {

bool IsNear(const Vector_3D& a, const Vector_3D& b) {
    return Distance(a, b) < VEC_EPSILON;
}

bool Holds(const std::list<Vector_3D*>& ring, const Vector_3D* v) {
    return std::find(ring.begin(), ring.end(), v) != ring.end();
}

bool HoldsOnly(const std::list<Vector_3D*>& ring, const Vector_3D* a) {
    return std::all_of(ring.begin(), ring.end(), [a](const Vector_3D* v) { return v == a; });
}

std::list<Vector_3D*>::const_iterator FindNearPosition(const std::list<Vector_3D*>& ring,
                                                       const Vector_3D* p) {
    return std::find_if(ring.begin(), ring.end(),
                        [p](const Vector_3D* v) { return IsNear(*p, *v); });
}

} // namespace

int CPlane::IsSamePlane(const CPlane& other) const {
    const CPlane& a = *this;
    const CPlane& b = other;
    if (!(Length(CrossProduct(b.m_Normal, a.m_Normal)) < VEC_EPSILON)) {
        return 0;
    }
    const float dot = DotProduct(b.m_Normal, a.m_Normal);
    // A plane and its reverse (normal and constant negated) are the same plane.
    const float e = dot > 0.0f ? std::fabs(b.m_D - a.m_D) : std::fabs(a.m_D + b.m_D);
    return e < VEC_EPSILON ? 1 : 0;
}

CPlaneArea::CPlaneArea() {
    m_Material.Randomize();
}

// The chord collector of one section is local to it, so sections never share state and
// may be built one inside another.
CPlaneArea::CPlaneArea(Scratch) {}

CPlaneArea::~CPlaneArea() {
    Clear();
}

Vector_3D* CPlaneArea::FindNearVertex(const Vector_3D* p) const {
    const auto it = FindNearPosition(m_Vertices, p);
    return it == m_Vertices.end() ? nullptr : *it;
}

bool CPlaneArea::AddVertexAtTail(Vector_3D* v) {
    ForgetDrawing();
    if (Holds(m_Vertices, v)) {
        return false;
    }
    const bool put = FindNearVertex(v) == nullptr;
    if (put) {
        m_Vertices.push_back(v);
    }
    // Offered even when the ring left it out: the solid may still lack that position.
    if (m_pOwner != nullptr) {
        m_pOwner->AddVertex(v);
    }
    return put;
}

bool CPlaneArea::AddVertexAtHead(Vector_3D* v) {
    ForgetDrawing();
    if (Holds(m_Vertices, v)) {
        return false;
    }
    const bool put = FindNearVertex(v) == nullptr;
    if (put) {
        m_Vertices.push_front(v);
    }
    if (m_pOwner != nullptr) {
        m_pOwner->AddVertex(v);
    }
    return put;
}

bool CPlaneArea::AddRingVertexAtTail(Vector_3D* v) {
    ForgetDrawing();
    if (Holds(m_Vertices, v)) {
        return false;
    }
    const bool put = FindNearVertex(v) == nullptr;
    if (put) {
        m_Vertices.push_back(v);
    }
    return put;
}

bool CPlaneArea::AddNewVertexAtTail(std::unique_ptr<Vector_3D> fresh) {
    // AddVertexAtTail and SettleNewVertex(v, {this}) without their searches for v itself:
    // no list holds a vertex just made, so the ring took it exactly when no near vertex
    // was found, and the owner lists it exactly when AddFreshVertex appended it. Baking
    // walks the solid's vertex list once per vertex instead of three times.
    ForgetDrawing();
    Vector_3D* v = fresh.release();
    const bool put = FindNearVertex(v) == nullptr;
    if (put) {
        m_Vertices.push_back(v);
    }
    if (m_pOwner != nullptr && m_pOwner->AddFreshVertex(v) != 0) {
        return put;
    }
    if (put) {
        AdoptVertex(v);
    } else {
        delete v;
    }
    return put;
}

namespace {
template <typename Faces> void Settle(Vector_3D* fresh, const Faces& faces) {
    // Normally all faces share one owner; asking each keeps a mixed list from owning twice
    // (an owner just asked is not asked again).
    const CPlaneObject* asked = nullptr;
    for (const CPlaneArea* face : faces) {
        if (face->m_pOwner != nullptr && face->m_pOwner != asked &&
            face->m_pOwner->ListsVertex(fresh)) {
            return;
        }
        asked = face->m_pOwner;
    }
    for (CPlaneArea* face : faces) {
        if (Holds(face->m_Vertices, fresh)) {
            face->AdoptVertex(fresh);
            return;
        }
    }
    delete fresh;
}
} // namespace

void CPlaneArea::SettleNewVertex(Vector_3D* fresh, std::initializer_list<CPlaneArea*> faces) {
    Settle(fresh, faces);
}

void CPlaneArea::SettleNewVertex(Vector_3D* fresh, const std::list<CPlaneArea*>& faces) {
    Settle(fresh, faces);
}

void CPlaneArea::AdoptVertex(Vector_3D* v) {
    const bool owned =
        std::any_of(m_OwnedVertices.begin(), m_OwnedVertices.end(),
                    [v](const std::unique_ptr<Vector_3D>& o) { return o.get() == v; });
    if (!owned) {
        m_OwnedVertices.emplace_back(v);
    }
}

void CPlaneArea::AdoptVerticesOf(CPlaneArea& other) {
    if (&other == this) {
        return;
    }
    for (auto& v : other.m_OwnedVertices) {
        m_OwnedVertices.push_back(std::move(v));
    }
    other.m_OwnedVertices.clear();
}

void CPlaneArea::CalcPlane() {
    ForgetDrawing();
    if (m_Vertices.size() < 3) {
        return;
    }
    // Only the first three vertices count, whatever the rest of the ring does.
    auto it = m_Vertices.begin();
    const Vector_3D& v0 = **it++;
    const Vector_3D& v1 = **it++;
    const Vector_3D& v2 = **it;
    m_Normal = Normalized(CrossProduct(v1 - v0, v2 - v1));
    m_D = DotProduct(m_Normal, v0);
}

void CPlaneArea::Clear() {
    ForgetDrawing();
    m_Vertices.clear();
    while (!m_Children.empty()) {
        CPlaneArea* child = m_Children.front();
        m_Children.pop_front();
        delete child; // its destructor clears it
    }
}

void CPlaneArea::CopyFrom(const CPlaneArea& src) {
    ForgetDrawing();
    m_Vertices.clear();
    m_Normal = src.m_Normal;
    m_D = src.m_D;
    for (Vector_3D* v : src.m_Vertices) {
        if (m_pOwner == nullptr) {
            m_Vertices.push_back(v);
            continue;
        }
        const int i = m_pOwner->FindVertexIndex(v);
        if (i >= 0) {
            m_Vertices.push_back(*std::next(m_pOwner->m_Vertices.begin(), i));
        } else {
            Vector_3D* copy = new Vector_3D(*v);
            m_pOwner->m_Vertices.push_back(copy);
            m_Vertices.push_back(copy);
        }
    }
    m_Material = src.m_Material;
}

int CPlaneArea::FindVertexIndex(const Vector_3D* p) const {
    int i = 0;
    for (const Vector_3D* v : m_Vertices) {
        if (v == p || IsNear(*p, *v)) {
            return i;
        }
        ++i;
    }
    return -1;
}

Vector_3D* CPlaneArea::NextVertex(const Vector_3D* p) const {
    // By position even when p itself is in the ring: of two near vertices the first wins.
    auto it = FindNearPosition(m_Vertices, p);
    if (it == m_Vertices.end() || HoldsOnly(m_Vertices, *it)) {
        return nullptr;
    }
    ++it;
    return it == m_Vertices.end() ? m_Vertices.front() : *it;
}

Vector_3D* CPlaneArea::PrevVertex(const Vector_3D* p) const {
    auto it = std::find(m_Vertices.begin(), m_Vertices.end(), p);
    if (it == m_Vertices.end()) {
        it = FindNearPosition(m_Vertices, p);
    }
    if (it == m_Vertices.end() || HoldsOnly(m_Vertices, *it)) {
        return nullptr;
    }
    return it == m_Vertices.begin() ? m_Vertices.back() : *std::prev(it);
}

int CPlaneArea::HasEdge(const Vector_3D* a, const Vector_3D* b) const {
    const int i = FindVertexIndex(a);
    if (i < 0) {
        return 0;
    }
    const Vector_3D* va = *std::next(m_Vertices.begin(), i);
    const Vector_3D* after = NextVertex(va);
    if (after != nullptr && (after == b || IsNear(*b, *after))) {
        return 1;
    }
    const Vector_3D* before = PrevVertex(va);
    if (before != nullptr && (before == b || IsNear(*b, *before))) {
        return 1;
    }
    return 0;
}

void CPlaneArea::SetTriangle(Vector_3D* p0, Vector_3D* p1, Vector_3D* p2) {
    if (Length(*p2 - *p0) == 0.0f || Length(*p0 - *p1) == 0.0f) {
        return;
    }
    AddVertexAtTail(p0);
    AddVertexAtTail(p1);
    AddVertexAtTail(p2);
    CalcPlane();
}

void CPlaneArea::BuildFromPolygon(const Polygon_2D* poly, Vector_3D origin, Vector_3D xAxis,
                                  Vector_3D yAxis) {
    if (poly == nullptr) {
        return;
    }
    for (const Vector_2D* q : poly->m_Vertices) {
        const float x = static_cast<float>(q->x);
        const float y = static_cast<float>(q->y);
        AddNewVertexAtTail(std::make_unique<Vector_3D>(origin + xAxis * x + yAxis * y));
    }
    CalcPlane();
    if (m_pOwner == nullptr) {
        return;
    }
    // Child outlines become further faces of the solid, not children of this face.
    for (const Polygon_2D* c : poly->m_Children) {
        AppendNewFace(m_pOwner)->BuildFromPolygon(c, origin, xAxis, yAxis);
    }
}

CPlaneArea* AddHole(CPlaneArea& face) {
    face.ForgetDrawing();
    auto* hole = new CPlaneArea(CPlaneArea::Scratch{});
    hole->m_Normal = face.m_Normal;
    hole->m_D = face.m_D;
    hole->m_pOwner = face.m_pOwner;
    hole->m_Material = face.m_Material;
    face.m_Children.push_back(hole);
    return hole;
}

void CopyHoles(CPlaneArea& to, const CPlaneArea& from) {
    // Counted up front so that copying a face's holes onto itself copies each once.
    auto source = from.m_Children.begin();
    for (std::size_t n = from.m_Children.size(); n > 0; --n, ++source) {
        CPlaneArea* hole = AddHole(to);
        hole->CopyFrom(**source);
        hole->m_Normal = to.m_Normal;
        hole->m_D = to.m_D;
    }
}

bool HasHoles(const CPlaneArea& face) {
    return std::any_of(face.m_Children.begin(), face.m_Children.end(),
                       [](const CPlaneArea* hole) { return hole->m_Vertices.size() >= 3; });
}
