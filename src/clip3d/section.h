#pragma once

// Sections of solids by face planes and face cutting.
//
// Frame of a face f with unit normal n and constant d: origin O = n * d,
// X = Normalized(b - a) for its first two ring vertices a, b, and Y = X x n. The frame is
// left-handed with respect to n; the planar clipper does not care.
//
// The section of a solid in f's plane is, when the solid has faces lying in that plane
// (IsSamePlane), the region they cover together: the one such face itself, or for several
// a new face whose rings bound their union (the faces of one solid do not overlap, so an
// edge that two of them share runs inside it; see SectionOfSolid). Otherwise it is a new
// face of the chords where the solid's faces meet the plane, chained into rings. A new section is a
// region: its own ring (the first chain, closed or not, in the direction its chaining gave) and the
// rings of its child faces (the further chains that closed, one child each, with f's plane and no
// children of their own), read together under the even-odd rule. Each child ring turns as the first
// ring does when both lie inside an even number of the other rings, or both inside an odd number,
// and the other way otherwise: a hole turns against its outer ring. Chains that did not close are
// dropped and counted. A new section refers to the solid's vertices that lie in the plane and owns
// the crossing points it made (each ring holds those of its own points); it has no owner and f's
// plane.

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
    explicit SolidSection(const CPlaneArea* solidFace) : m_Face(solidFace), m_Coplanar(solidFace) {}
    explicit SolidSection(std::unique_ptr<CPlaneArea> made, int droppedChains = 0)
        : m_Face(std::move(made)), m_DroppedChains(droppedChains) {}
    // The union of several faces of the solid in the plane, the first of them in face-list
    // order given.
    SolidSection(std::unique_ptr<CPlaneArea> made, const CPlaneArea* firstCoplanar)
        : m_Face(std::move(made)), m_Coplanar(firstCoplanar) {}

    // The section's outline, or null when there is none.
    const CPlaneArea* Face() const;
    bool IsSolidFace() const { return std::holds_alternative<const CPlaneArea*>(m_Face); }
    // The solid's face lying in the plane when the section is made of such faces (the
    // first of them in face-list order), else null. Its normal tells whether the solids
    // lie on the same side of the plane there.
    const CPlaneArea* CoplanarFace() const { return m_Coplanar; }
    // Chains beyond the first that did not close and were left out of a new section;
    // 0 for a face of the solid or no section.
    int DroppedChains() const { return m_DroppedChains; }

  private:
    std::variant<std::monostate, const CPlaneArea*, std::unique_ptr<CPlaneArea>> m_Face;
    const CPlaneArea* m_Coplanar = nullptr;
    int m_DroppedChains = 0;
};

// The section of solid in face's plane. An observer is told each step
// (section_observer.h); it changes nothing.
//
// Faces in the plane: the first face of the solid (in face-list order) that IsSamePlane
// finds, and every later one whose normal points the same way as that first one's (faces
// turned the other way there belong to another part of the solid and are left out). One
// such face is the section itself. The union of several is built from their rings, read
// in a frame of the plane (the outer ring counter-clockwise about face's normal, holes
// the other way): each corner stands for the first vertex the solid lists near it, an
// edge is split at the corners of the other rings that lie on it (within VEC_EPSILON,
// strictly inside), edges that two rings run the opposite ways cancel, and what remains
// is chained into loops, turning as far left as possible where a corner has more than
// one way on. No new point is made and nothing draws from rand(). When no loop remains
// (rings of no area), the first face is the section.
SolidSection SectionOfSolid(const CPlaneObject& solid, const CPlaneArea& face,
                            SectionObserver* observer = nullptr);
// The same, visiting only the faces the index gives for that plane; the draws of the faces
// it makes (15 each, as SectionOfSolid above makes them before it returns) are owed.
// search says how the chords are chained (chords.h): the same section either way.
SolidSection SectionOfSolid(const FaceIndex& solid, const CPlaneArea& face, OwedDraws& owed,
                            SectionObserver* observer = nullptr,
                            ChordSearch search = ChordSearch::Fastest);
// Where the solid has faces in face's plane and the plane passes through the solid
// elsewhere too (a solid that is not convex: a torus whose face lies in the plane of
// one of its cells), the section above is those faces alone, while the plane also cuts
// the solid's inside beside them. This is that other part: the rings of the chords of
// every face not in the plane, less the chords of faces that touch the plane along an
// edge of a face in it and turn to the solid's inside there (beyond such an edge the plane
// leaves the solid), folded as any touching chords (contacts.h). Nothing when the solid
// has no face in the plane, or the rest of its chords close no ring. It draws nothing
// and owes nothing: no chord face is made for it.
SolidSection InteriorSectionBeside(const FaceIndex& solid, const CPlaneArea& face);
// The same section made the long way, a face for every chord (chords.h), which an observer
// watches; SectionOfSolid above goes this way only for an observer, and makes its chords as
// values otherwise.
SolidSection SectionOfSolidByChordFaces(const FaceIndex& solid, const CPlaneArea& face,
                                        OwedDraws& owed, SectionObserver* observer = nullptr,
                                        ChordSearch search = ChordSearch::Fastest);
