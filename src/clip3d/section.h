#pragma once

// Sections of solids by face planes and face cutting.
//
// Frame of a face f with unit normal n and constant d: origin O = n * d,
// X = Normalized(b - a) for its first two ring vertices a, b, and Y = X x n. The frame is
// left-handed with respect to n; the planar clipper does not care.
//
// The section of a solid in f's plane is either a face of the solid lying in that plane
// (the first in face-list order) or a new face: the chords where the solid's faces meet
// the plane, chained into rings. A new section is a region: its own ring (the first
// chain, closed or not, in the direction its chaining gave) and the rings of its child
// faces (the further chains that closed, one child each, with f's plane and no children
// of their own), read together under the even-odd rule. Each child ring turns as the
// first ring does when both lie inside an even number of the other rings, or both inside
// an odd number, and the other way otherwise: a hole turns against its outer ring. Chains
// that did not close are dropped and counted. A new section refers to the solid's
// vertices that lie in the plane and owns the crossing points it made (each ring holds
// those of its own points); it has no owner and f's plane.

#include <memory>
#include <variant>

#include "clip3d/chords.h"

class CPlaneArea;
class CPlaneObject;
class FaceIndex;
class OwedDraws;
class SectionObserver;

// What SectionOfSolid found: nothing, one of the solid's own faces (borrowed, still the
// solid's) or a new face that this section owns.
class SolidSection {
  public:
    SolidSection() = default;
    explicit SolidSection(const CPlaneArea* solidFace) : m_Face(solidFace) {}
    explicit SolidSection(std::unique_ptr<CPlaneArea> made, int droppedChains = 0)
        : m_Face(std::move(made)), m_DroppedChains(droppedChains) {}

    // The section's outline, or null when there is none.
    const CPlaneArea* Face() const;
    bool IsSolidFace() const { return std::holds_alternative<const CPlaneArea*>(m_Face); }
    // Chains beyond the first that did not close and were left out of a new section;
    // 0 for a face of the solid or no section.
    int DroppedChains() const { return m_DroppedChains; }

  private:
    std::variant<std::monostate, const CPlaneArea*, std::unique_ptr<CPlaneArea>> m_Face;
    int m_DroppedChains = 0;
};

// The section of solid in face's plane. An observer is told each step
// (section_observer.h); it changes nothing.
SolidSection SectionOfSolid(const CPlaneObject& solid, const CPlaneArea& face,
                            SectionObserver* observer = nullptr);
// The same, visiting only the faces the index gives for that plane; the draws of the faces
// it makes (15 each, as SectionOfSolid above makes them before it returns) are owed.
// search says how the chords are chained (chords.h): the same section either way.
SolidSection SectionOfSolid(const FaceIndex& solid, const CPlaneArea& face, OwedDraws& owed,
                            SectionObserver* observer = nullptr,
                            ChordSearch search = ChordSearch::Fastest);
// The same section made the long way, a face for every chord (chords.h), which an observer
// watches; SectionOfSolid above goes this way only for an observer, and makes its chords as
// values otherwise.
SolidSection SectionOfSolidByChordFaces(const FaceIndex& solid, const CPlaneArea& face,
                                        OwedDraws& owed, SectionObserver* observer = nullptr,
                                        ChordSearch search = ChordSearch::Fastest);
