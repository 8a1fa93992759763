/*
 * Keeps a solid's faces and vertices, which it owns through raw pointers. New faces enter through
 * AppendNewFace, which sets their owner and material before AppendFaces fills them by copying.
 * TakeOver instead relinks another solid's objects without copying, and Clear, also run by the
 * destructor, deletes whatever the lists still hold.
 */
#include "solid.h"

CPlaneObject::CPlaneObject() = default;

CPlaneObject::~CPlaneObject() {
    Clear();
}

void CPlaneObject::Clear() {
    // Faces go before the vertices their rings point to; each is unlinked before its delete, so
    // the list never holds a dangling pointer.
    while (!m_Faces.empty()) {
        CPlaneArea* f = m_Faces.front();
        m_Faces.pop_front();
        delete f; // its destructor clears it
    }
    for (Vector_3D* v : m_Vertices) {
        delete v;
    }
    m_Vertices.clear();
}

int CPlaneObject::FindVertexIndex(const Vector_3D* p) const {
    return p == nullptr ? -1 : m_Vertices.FindFirst(*p, p);
}

int CPlaneObject::AddVertex(Vector_3D* v) {
    if (v == nullptr || ListsVertex(v)) {
        return 0;
    }
    return AddFreshVertex(v);
}

int CPlaneObject::AddFreshVertex(Vector_3D* v) {
    // A result of 0 leaves v unlisted, so Clear will not delete it.
    if (v == nullptr || m_Vertices.FindFirstNear(*v) >= 0) {
        return 0;
    }
    m_Vertices.push_back(v);
    return 1;
}

bool CPlaneObject::ListsVertex(const Vector_3D* v) const {
    return m_Vertices.Holds(v);
}

void CPlaneObject::AppendFaces(const CPlaneObject& src) {
    // Counted up front so that appending a solid to itself copies each face once. Each
    // face's holes follow its ring into the vertex set.
    auto s = src.m_Faces.begin();
    for (std::size_t n = src.m_Faces.size(); n > 0; --n, ++s) {
        CPlaneArea* face = AppendNewFace(this);
        face->CopyFrom(**s);
        CopyHoles(*face, **s);
    }
}

void CPlaneObject::TakeOver(CPlaneObject& other) {
    if (&other == this) {
        return;
    }
    // Owners are reset before the splice, which empties the list this loop walks.
    for (CPlaneArea* f : other.m_Faces) {
        f->m_pOwner = this;
        for (CPlaneArea* hole : f->m_Children) {
            hole->m_pOwner = this;
        }
    }
    m_Faces.splice(m_Faces.end(), other.m_Faces);
    m_Vertices.splice(m_Vertices.end(), other.m_Vertices);
}

void CPlaneObject::SetColor(unsigned long code) {
    m_Material = g_DefaultMaterial;
    // Red is the low byte: 0x0080FF gives 1.0, about 0.502, and 0.0.
    m_Material.m_Diffuse[0] = static_cast<float>((code & 0xFF) / 255.0);
    m_Material.m_Diffuse[1] = static_cast<float>(((code >> 8) & 0xFF) / 255.0);
    m_Material.m_Diffuse[2] = static_cast<float>(((code >> 16) & 0xFF) / 255.0);
    // Top-level faces only; child faces keep their colours.
    for (CPlaneArea* f : m_Faces) {
        f->m_Material = m_Material;
    }
}

CPlaneArea* AppendNewFace(CPlaneObject* solid) {
    auto* face = new CPlaneArea;
    face->m_Material = solid->m_Material;
    face->m_pOwner = solid;
    solid->m_Faces.push_back(face);
    return face;
}
