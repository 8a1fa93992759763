#include "clip3d/chords.h"

#include <cmath>
#include <iterator>
#include <list>
#include <memory>

#include "model/face.h"

namespace {

// The chord that takes the next point: the current one until it holds two points, then
// a new child chord of the section.
CPlaneArea* ChordForNextPoint(CPlaneArea* current, CPlaneArea& section) {
    if (current->m_Vertices.size() >= 2) {
        auto* chord = new CPlaneArea;
        section.m_Children.push_back(chord);
        return chord;
    }
    return current;
}

bool Near(const Vector_3D* a, const Vector_3D* b) {
    return Distance(*a, *b) < VEC_EPSILON;
}

void ReleaseChord(CPlaneArea& chain, std::list<CPlaneArea*>::iterator it) {
    const std::unique_ptr<CPlaneArea> chord(*it);
    chain.m_Children.erase(it);
    chain.AdoptVerticesOf(*chord);
}

} // namespace

void AddPlaneChords(const CPlaneArea& g, const CPlaneArea& f, CPlaneArea& section) {
    const Vector_3D& n = f.m_Normal;
    const float d = f.m_D;
    if (Length(CrossProduct(g.m_Normal, n)) < VEC_EPSILON) {
        // Parallel planes meet only when they are one plane.
        if (Distance(g.m_Normal * g.m_D, n * d) >= VEC_EPSILON) {
            return;
        }
    }
    CPlaneArea* current = &section;
    for (Vector_3D* r : g.m_Vertices) {
        const float dr = DotProduct(n, *r) - d;
        if (std::fabs(dr) < VEC_EPSILON) {
            current = ChordForNextPoint(current, section);
            current->AddVertexAtTail(r);
            continue;
        }
        const Vector_3D* s = g.NextVertex(r);
        if (s == nullptr) {
            continue;
        }
        // An s within the tolerance of the plane lies in it: it enters the chord itself
        // when the walk reaches it, and its edge adds no crossing point of its own (along
        // a grazing edge that point would land well away from s and break the chain).
        const float ds = DotProduct(n, *s) - d;
        if (std::fabs(ds) < VEC_EPSILON) {
            continue;
        }
        if ((dr > 0.0f && ds < 0.0f) || (dr < 0.0f && ds > 0.0f)) {
            const float k = dr / (ds - dr);
            current = ChordForNextPoint(current, section);
            current->AddNewVertexAtTail(std::make_unique<Vector_3D>(*r - (*s - *r) * k));
        }
    }
}

void RemoveNearDuplicates(CPlaneArea& face) {
    for (CPlaneArea* child : face.m_Children) {
        RemoveNearDuplicates(*child);
    }
    std::list<Vector_3D*>& ring = face.m_Vertices;
    if (ring.empty()) {
        return;
    }
    auto it = ring.begin();
    const Vector_3D* lastKept = *it;
    ++it;
    while (it != ring.end()) {
        if (*it == lastKept || Near(*it, lastKept)) {
            it = ring.erase(it);
        } else {
            lastKept = *it;
            ++it;
        }
    }
}

void ChainChords(CPlaneArea& chain) {
    RemoveNearDuplicates(chain);
    if (chain.m_Vertices.empty() && !chain.m_Children.empty()) {
        CPlaneArea* first = chain.m_Children.front();
        for (Vector_3D* p : first->m_Vertices) {
            chain.AddVertexAtTail(p);
        }
        ReleaseChord(chain, chain.m_Children.begin());
    }
    if (chain.m_Vertices.empty()) {
        return;
    }
    for (;;) {
        const Vector_3D* head = chain.m_Vertices.front();
        const Vector_3D* tail = chain.m_Vertices.back();
        auto found = chain.m_Children.end();
        int join = 0;
        for (auto it = chain.m_Children.begin(); it != chain.m_Children.end(); ++it) {
            const CPlaneArea* chord = *it;
            if (chord->m_Vertices.empty()) {
                continue;
            }
            const Vector_3D* c1 = chord->m_Vertices.front();
            const Vector_3D* c2 = chord->m_Vertices.back();
            if (Near(tail, c1)) {
                join = 1;
            } else if (Near(tail, c2)) {
                join = 2;
            } else if (Near(head, c1)) {
                join = 3;
            } else if (Near(head, c2)) {
                join = 4;
            }
            if (join != 0) {
                found = it;
                break;
            }
        }
        if (found == chain.m_Children.end()) {
            return;
        }
        std::list<Vector_3D*>& points = (*found)->m_Vertices;
        while (!points.empty()) {
            if (join == 1) {
                Vector_3D* p = points.front();
                points.pop_front();
                chain.AddVertexAtTail(p);
            } else {
                Vector_3D* p = points.back();
                points.pop_back();
                if (join == 2) {
                    chain.AddVertexAtTail(p);
                } else {
                    chain.AddVertexAtHead(p);
                }
            }
        }
        ReleaseChord(chain, found);
    }
}
