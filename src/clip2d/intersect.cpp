#include "clip2d/intersect.h"

#include "clip2d/crossings.h"
#include "clip2d/polygon.h"

namespace {

// Unlinks G's points, removes G from owner's children and deletes it.
void DiscardChild(Polygon_2D* owner, Polygon_2D* child) {
    owner->m_Children.remove(child);
    child->Clear();
    delete child;
}

// True when the ring lists at least two distinct point objects, so that every point of
// it has a neighbour.
bool HasTwoPoints(const Polygon_2D* polygon) {
    const auto& ring = polygon->m_Vertices;
    for (const Vector_2D* p : ring) {
        if (p != ring.front()) {
            return true;
        }
    }
    return false;
}

// The clean-up of an operand: its ring's collinear points first, then the doubled and
// collinear points of its ring and of its children's rings.
void CleanUp(Polygon_2D* operand) {
    RemoveCollinearVertices(operand);
    operand->Simplify();
}

} // namespace

Polygon_2D* IntersectPolygons(Polygon_2D* section, Polygon_2D* face) {
    auto* result = new Polygon_2D();
    if (section == nullptr || face == nullptr) {
        return result;
    }
    // Each clean-up touches only its own operand's rings, so cleaning one operand fully
    // before the other gives what the passes interleaved would.
    CleanUp(face);
    CleanUp(section);

    // Without two points an operand has a point without neighbours and bounds nothing.
    if (!HasTwoPoints(section) || !HasTwoPoints(face)) {
        return result;
    }

    // The result's ring and its fragments link the operands' own points.
    result->KeepPointsOf(*section);
    result->KeepPointsOf(*face);
    CollectInsideFragments(face, section, result);
    CollectInsideFragments(section, face, result);
    JoinFragments(result);

    if (result->m_Vertices.empty() && !result->m_Children.empty()) {
        Polygon_2D* first = result->m_Children.front();
        for (Vector_2D* p : first->m_Vertices) {
            result->AddUniqueVertex(p);
        }
        DiscardChild(result, first);
    }
    return result;
}

void CollectInsideFragments(Polygon_2D* subject, Polygon_2D* clip, Polygon_2D* result) {
    if (clip == nullptr || subject->m_Vertices.empty()) {
        return;
    }
    Polygon_2D* cur = nullptr;
    bool open = false;
    const auto begin = [&]() {
        cur = result->NewChild();
        open = true;
    };

    int edge = -1;
    for (Vector_2D* v : subject->m_Vertices) {
        ++edge;
        Vector_2D* n = subject->NextVertex(v);
        if (Distance(*v, *n) < VEC_EPSILON_D) {
            continue;
        }
        // Crossing points are made in the result's store: fragments keep them.
        Polygon_2D crossings(result->Store());
        CollectCrossings(clip, v, n, edge, &crossings);

        if (InPolygon(*v, clip)) {
            // An inside corner whose edge leaves clip at once, without a crossing, begins
            // nothing: it is a stretch of no length.
            const bool leftOut = !open && crossings.m_Vertices.empty() && !InPolygon(*n, clip);
            if (!open && !leftOut) {
                begin();
            }
            if (!leftOut) {
                cur->AddUniqueVertex(v);
            }
        } else {
            open = false;
        }

        for (Vector_2D* x : crossings.m_Vertices) {
            if (Distance(*x, *v) < VEC_EPSILON_D) {
                continue;
            }
            if (open) {
                // Staying in the fragment only if the stretch from its last point to x
                // lies inside clip.
                const Vector_2D mid = (*cur->m_Vertices.back() + *x) * 0.5;
                open = InPolygon(mid, clip) != 0;
            }
            if (!open) {
                begin();
            }
            cur->AddUniqueVertex(x);
        }

        if (InPolygon(*n, clip)) {
            if (!open) {
                begin();
            }
            cur->AddUniqueVertex(n);
        } else {
            open = false;
        }
    }
}

int AppendMatchingFragment(Polygon_2D* fragment, Polygon_2D* owner) {
    if (fragment->m_Vertices.empty()) {
        return 0;
    }
    const Vector_2D* first = fragment->m_Vertices.front();
    const Vector_2D* last = fragment->m_Vertices.back();
    if (Distance(*first, *last) < VEC_EPSILON_D) {
        return 0;
    }
    for (Polygon_2D* other : owner->m_Children) {
        if (other == fragment || other->m_Vertices.empty()) {
            continue;
        }
        if (Distance(*last, *other->m_Vertices.front()) < VEC_EPSILON_D) {
            for (Vector_2D* p : other->m_Vertices) {
                fragment->AddUniqueVertex(p);
            }
            DiscardChild(owner, other);
            return 1;
        }
        if (Distance(*last, *other->m_Vertices.back()) < VEC_EPSILON_D) {
            for (auto it = other->m_Vertices.rbegin(); it != other->m_Vertices.rend(); ++it) {
                fragment->AddUniqueVertex(*it);
            }
            DiscardChild(owner, other);
            return 1;
        }
    }
    return 0;
}

void JoinFragments(Polygon_2D* result) {
    constexpr int kPassLimit = 1000;
    std::size_t before = result->m_Children.size();
    if (before == 0) {
        return;
    }
    for (int passes = 1;; ++passes) {
        for (Polygon_2D* fragment : result->m_Children) {
            if (AppendMatchingFragment(fragment, result) == 1) {
                AppendMatchingFragment(fragment, result);
                break;
            }
        }
        const std::size_t after = result->m_Children.size();
        if (after == before || passes >= kPassLimit) {
            return;
        }
        before = after;
    }
}
