#include "clip3d/chords.h"

#include <cmath>
#include <iterator>
#include <list>
#include <memory>

#include "clip3d/face_index.h"
#include "clip3d/section_observer.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

// The chord that takes the next point: the current one until it holds two points, then
// a new child chord of the section.
CPlaneArea* ChordForNextPoint(CPlaneArea* current, CPlaneArea& section) {
    if (current->m_Vertices.size() >= 2) {
        auto* chord = new CPlaneArea(CPlaneArea::Scratch{});
        section.m_Children.push_back(chord);
        return chord;
    }
    return current;
}

bool Near(const Vector_3D* a, const Vector_3D* b) {
    return Distance(*a, *b) < VEC_EPSILON;
}

// The vertex of g's solid that stands for the corner v: the first listed that is v or
// near it (v itself when g has no solid or the solid lists none).
const Vector_3D* SolidCorner(const CPlaneArea& g, const Vector_3D* v, const FaceIndex* corners) {
    if (g.m_pOwner == nullptr) {
        return v;
    }
    if (corners != nullptr && &corners->Solid() == g.m_pOwner) {
        const Vector_3D* listed = corners->FirstListedAt(v);
        return listed != nullptr ? listed : v;
    }
    for (const Vector_3D* w : g.m_pOwner->m_Vertices) {
        if (w == v || Distance(*w, *v) < VEC_EPSILON) {
            return w;
        }
    }
    return v;
}

void ReleaseChord(CPlaneArea& chain, std::list<CPlaneArea*>& chords,
                  std::list<CPlaneArea*>::iterator it) {
    const std::unique_ptr<CPlaneArea> chord(*it);
    chords.erase(it);
    chain.AdoptVerticesOf(*chord);
}

// The first chord's points, in order, become the chain's ring (AddVertexAtTail rule).
void StartChain(CPlaneArea& chain, std::list<CPlaneArea*>& chords) {
    for (Vector_3D* p : chords.front()->m_Vertices) {
        chain.AddVertexAtTail(p);
    }
    ReleaseChord(chain, chords, chords.begin());
}

// Joins chords onto the chain's ends until none joins: the first chord in list order
// that passes a test, by the first test it passes (tail near its first point, tail near
// its last, head near its first, head near its last). With stopWhenClosed it stops at a
// join whose far chord end falls near the chain's other end, and answers whether it did.
bool GrowChain(CPlaneArea& chain, std::list<CPlaneArea*>& chords, bool stopWhenClosed,
               SectionObserver* observer) {
    for (;;) {
        const Vector_3D* head = chain.m_Vertices.front();
        const Vector_3D* tail = chain.m_Vertices.back();
        auto found = chords.end();
        int join = 0;
        for (auto it = chords.begin(); it != chords.end(); ++it) {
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
        if (found == chords.end()) {
            return false;
        }
        std::list<Vector_3D*>& points = (*found)->m_Vertices;
        const Vector_3D* farEnd = join == 1 || join == 3 ? points.back() : points.front();
        const bool closes = stopWhenClosed && Near(farEnd, join <= 2 ? head : tail);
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
        if (observer != nullptr) {
            observer->ChordJoined(**found, join, Near(farEnd, join <= 2 ? head : tail));
        }
        ReleaseChord(chain, chords, found);
        if (closes) {
            return true;
        }
    }
}

} // namespace

void AddPlaneChords(const CPlaneArea& g, const CPlaneArea& f, CPlaneArea& section,
                    const FaceIndex* corners) {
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
            // Both faces along the edge must make the same point. Each holds its own copy of
            // the two corners (copies differ by up to about 1e-6, which an edge at a small
            // angle to the plane magnifies past the tolerance, and the chords then do not
            // join), so on such an edge the point is made from the solid's listed corners,
            // from the end below the plane towards the one above. Elsewhere, and where the
            // listed corners do not lie on both sides, from the face's own corners as ever.
            const Vector_3D* lo = r;
            const Vector_3D* hi = s;
            float dlo = dr;
            float dhi = ds;
            if (std::fabs(ds - dr) < 0.2f * Distance(*r, *s)) {
                const Vector_3D* below = SolidCorner(g, dr < 0.0f ? r : s, corners);
                const Vector_3D* above = SolidCorner(g, dr < 0.0f ? s : r, corners);
                const float dBelow = DotProduct(n, *below) - d;
                const float dAbove = DotProduct(n, *above) - d;
                if (dBelow < 0.0f && dAbove > 0.0f) {
                    lo = below;
                    hi = above;
                    dlo = dBelow;
                    dhi = dAbove;
                }
            }
            const float k = dlo / (dhi - dlo);
            current = ChordForNextPoint(current, section);
            current->AddNewVertexAtTail(std::make_unique<Vector_3D>(*lo - (*hi - *lo) * k));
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

void ChainChords(CPlaneArea& chain, SectionObserver* observer) {
    RemoveNearDuplicates(chain);
    if (chain.m_Vertices.empty() && !chain.m_Children.empty()) {
        if (observer != nullptr) {
            observer->LoopBegun(*chain.m_Children.front());
        }
        StartChain(chain, chain.m_Children);
    }
    if (chain.m_Vertices.empty()) {
        return;
    }
    GrowChain(chain, chain.m_Children, false, observer);
}

int ChainFurtherLoops(CPlaneArea& chain, SectionObserver* observer) {
    std::list<CPlaneArea*> chords;
    chords.swap(chain.m_Children);
    int dropped = 0;
    while (!chords.empty()) {
        if (chords.front()->m_Vertices.empty()) {
            const std::unique_ptr<CPlaneArea> empty(chords.front());
            chords.pop_front();
            continue;
        }
        auto loop = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
        if (observer != nullptr) {
            observer->LoopBegun(*chords.front());
        }
        StartChain(*loop, chords);
        const bool closed = GrowChain(*loop, chords, true, observer);
        if (closed && loop->m_Vertices.size() >= 3) {
            if (observer != nullptr) {
                observer->LoopKept(*loop);
            }
            chain.m_Children.push_back(loop.release());
        } else {
            if (observer != nullptr) {
                observer->LoopDropped(*loop);
            }
            ++dropped;
        }
    }
    return dropped;
}
