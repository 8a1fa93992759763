#pragma once

// What the section builder reports to an observer while it works, for showing the method
// step by step. Calls come in the order the builder does the work; the faces passed live
// only until SectionOfSolid returns, so an observer copies what it keeps. Without an
// observer (a null pointer, the default everywhere) the builder does exactly what it does
// with one: the calls read its state and change nothing.

#include <vector>

class CPlaneArea;

class SectionObserver {
  public:
    virtual ~SectionObserver() = default;
    // The plane holds solidFace, a face of the solid: that face is the section.
    virtual void SectionIsFace(const CPlaneArea& /*solidFace*/) {}
    // The plane holds several faces of the solid (in face-list order): their union, the
    // rings of section (its ring, then its children), is the section.
    virtual void SectionIsFaces(const std::vector<const CPlaneArea*>& /*solidFaces*/,
                                const CPlaneArea& /*section*/) {}
    // A chord where the solid's face `from` meets the plane, its points in from's ring
    // order. The first chord of a section is the section face itself, whose ring then
    // holds only that chord's points and grows into the first loop.
    virtual void ChordMade(const CPlaneArea& /*from*/, const CPlaneArea& /*chord*/) {}
    // A loop begins with this chord (the first loop begins with the first chord unless
    // that chord was left empty).
    virtual void LoopBegun(const CPlaneArea& /*chord*/) {}
    // The chord joined the loop being grown, by join 1 to 4 in the order ChainChords
    // tries them; closes when its far end lies near the loop's other end.
    virtual void ChordJoined(const CPlaneArea& /*chord*/, int /*join*/, bool /*closes*/) {}
    // A further loop closed with three points or more and joins the section.
    virtual void LoopKept(const CPlaneArea& /*loop*/) {}
    // A further loop that did not close, or closed with fewer than three points.
    virtual void LoopDropped(const CPlaneArea& /*loop*/) {}
    // The section as it is returned: its ring, then its further loops as children.
    virtual void SectionDone(const CPlaneArea& /*section*/) {}
};
