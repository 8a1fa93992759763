#include "clip3d/contacts.h"

#include <cmath>

#include "model/face.h"

namespace {

bool Near(const Vector_3D& a, const Vector_3D& b) {
    constexpr float far = 2.0f * VEC_EPSILON;
    if (std::fabs(a.x - b.x) > far || std::fabs(a.y - b.y) > far || std::fabs(a.z - b.z) > far) {
        return false;
    }
    return Distance(a, b) < VEC_EPSILON;
}

bool SamePoints(const TouchingChord& s, const TouchingChord& t) {
    return (Near(s.a, t.a) && Near(s.b, t.b)) || (Near(s.a, t.b) && Near(s.b, t.a));
}

} // namespace

namespace {

// A corner of a lies on b's plane by PlaneOffset (corners: the index of a's solid, or
// null).
bool CornerOnPlaneOf(const CPlaneArea& a, const CPlaneArea& b, const FaceIndex* corners) {
    for (const Vector_3D* v : a.m_Vertices) {
        if (std::fabs(PlaneOffset(a, v, b.m_Normal, b.m_D, corners)) < VEC_EPSILON) {
            return true;
        }
    }
    return false;
}

} // namespace

bool InFacePlane(const CPlaneArea& g, const CPlaneArea& f, const FaceIndex* corners) {
    // IsSamePlane's two tests, the normals' first.
    if (!(Length(CrossProduct(g.m_Normal, f.m_Normal)) < VEC_EPSILON)) {
        return false;
    }
    const float dot = DotProduct(g.m_Normal, f.m_Normal);
    const float e = dot > 0.0f ? std::fabs(g.m_D - f.m_D) : std::fabs(f.m_D + g.m_D);
    if (e < VEC_EPSILON) {
        return true;
    }
    return CornerOnPlaneOf(g, f, corners) || CornerOnPlaneOf(f, g, nullptr);
}

bool TouchingChordOf(const CPlaneArea& g, const CPlaneArea& f, const LightChord* chords,
                     std::size_t count, std::size_t ordinal, const FaceIndex* corners,
                     TouchingChord& out) {
    if (!OneChordOfVertices(chords, count)) {
        return false;
    }
    bool above = false;
    bool below = false;
    for (const Vector_3D* v : g.m_Vertices) {
        // The sides the chords were made by.
        const float offset = PlaneOffset(g, v, f.m_Normal, f.m_D, corners);
        if (std::fabs(offset) < VEC_EPSILON) {
            continue;
        }
        (offset > 0.0f ? above : below) = true;
    }
    if (above == below) {
        return false;
    }
    out.ordinal = ordinal;
    out.a = chords[0].points[0].at;
    out.b = chords[0].points[1].at;
    out.side = above ? 1 : -1;
    return true;
}

void FoldedTouches(const std::vector<TouchingChord>& touches, std::vector<char>& folded) {
    folded.assign(touches.size(), 0);
    for (std::size_t i = 0; i < touches.size(); ++i) {
        for (std::size_t j = i + 1; j < touches.size(); ++j) {
            if (!SamePoints(touches[i], touches[j])) {
                continue;
            }
            // Same side: a fold, neither bounds anything. Opposite sides: the edge bounds
            // the section once, by the chord met first.
            if (touches[i].side == touches[j].side) {
                folded[i] = 1;
            }
            folded[j] = 1;
        }
    }
}
