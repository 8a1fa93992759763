#include "clip3d/section.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "clip3d/chords.h"
#include "clip3d/contacts.h"
#include "clip3d/draws.h"
#include "clip3d/face_index.h"
#include "clip3d/section_observer.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

void GivePlane(CPlaneArea& target, const CPlaneArea& face) {
    target.m_Normal = face.m_Normal;
    target.m_D = face.m_D;
}

struct Flat {
    double x, y;
};

// A ring carried into a frame (u, v) of the plane, in double.
std::vector<Flat> Flatten(const CPlaneArea& ring, const Vector_3D& u, const Vector_3D& v) {
    std::vector<Flat> out;
    out.reserve(ring.m_Vertices.size());
    for (const Vector_3D* p : ring.m_Vertices) {
        const double x = static_cast<double>(p->x) * u.x + static_cast<double>(p->y) * u.y +
                         static_cast<double>(p->z) * u.z;
        const double y = static_cast<double>(p->x) * v.x + static_cast<double>(p->y) * v.y +
                         static_cast<double>(p->z) * v.z;
        out.push_back({x, y});
    }
    return out;
}

// Twice the signed area: positive when the ring turns counter-clockwise in (u, v).
double SignedArea(const std::vector<Flat>& ring) {
    double sum = 0.0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        sum += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    }
    return sum;
}

enum class Side { Outside, Inside, Boundary };

Side SideOf(const Flat& p, const std::vector<Flat>& ring) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Flat& a = ring[j];
        const Flat& b = ring[i];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        const double t =
            len2 > 0.0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(p.x - (a.x + ex * t), p.y - (a.y + ey * t)) < VEC_EPSILON) {
            return Side::Boundary;
        }
        if ((a.y > p.y) != (b.y > p.y) && a.x + ex * (p.y - a.y) / ey < p.x) {
            inside = !inside;
        }
    }
    return inside ? Side::Inside : Side::Outside;
}

// Inner lies inside outer, judged by its first point that is not on outer's boundary
// (a ring of fewer than three points encloses nothing).
bool Encloses(const std::vector<Flat>& outer, const std::vector<Flat>& inner) {
    if (outer.size() < 3) {
        return false;
    }
    for (const Flat& p : inner) {
        const Side side = SideOf(p, outer);
        if (side != Side::Boundary) {
            return side == Side::Inside;
        }
    }
    return false;
}

// Gives each further loop (the section's children) the first ring's winding when both
// lie at the same even-odd depth among all the section's rings, the other winding when
// not, so that the rings read as one region by their turning. The first ring keeps its
// direction.
void OrientLoops(CPlaneArea& section) {
    if (section.m_Children.empty()) {
        return;
    }
    const Vector_3D& n = section.m_Normal;
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const Vector_3D axis = ax <= ay && ax <= az ? Vector_3D(1.0f, 0.0f, 0.0f)
                           : ay <= az           ? Vector_3D(0.0f, 1.0f, 0.0f)
                                                : Vector_3D(0.0f, 0.0f, 1.0f);
    const Vector_3D u = Normalized(CrossProduct(n, axis));
    const Vector_3D v = CrossProduct(n, u);
    std::vector<CPlaneArea*> rings{&section};
    rings.insert(rings.end(), section.m_Children.begin(), section.m_Children.end());
    std::vector<std::vector<Flat>> flat;
    for (const CPlaneArea* r : rings) {
        flat.push_back(Flatten(*r, u, v));
    }
    std::vector<int> depth(rings.size(), 0);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        for (std::size_t j = 0; j < rings.size(); ++j) {
            if (i != j && Encloses(flat[j], flat[i])) {
                ++depth[i];
            }
        }
    }
    const double firstArea = SignedArea(flat[0]);
    if (firstArea == 0.0) {
        return;
    }
    for (std::size_t i = 1; i < rings.size(); ++i) {
        const bool sameTurn = (depth[i] % 2) == (depth[0] % 2);
        const bool turnsAsFirst = (SignedArea(flat[i]) > 0.0) == (firstArea > 0.0);
        if (sameTurn != turnsAsFirst) {
            rings[i]->m_Vertices.reverse();
        }
    }
}

// What a thread reuses from section to section, so that counting chords allocates nothing
// once the vectors have grown.
struct LightScratch {
    std::vector<int> candidates;
    std::vector<LightChord> chords;
    std::vector<TouchingChord> touches;
    std::vector<char> folded;
    ChainedRings rings;
    bool busy = false;
};

// A section that exists but encloses nothing: every chord it had folded (contacts.h).
SolidSection RinglessSection(const CPlaneArea& face) {
    auto section = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
    GivePlane(*section, face);
    return SolidSection(std::move(section));
}

// A ring of the light chaining as the face ring it stands for: the cut faces' own vertices
// referred to, the new points made and owned by the face, in ring order.
void PutRing(CPlaneArea& target, const ChordPoint* begin, const ChordPoint* end) {
    target.m_OwnedVertices.reserve(static_cast<std::size_t>(
        std::count_if(begin, end, [](const ChordPoint& p) { return p.vertex == nullptr; })));
    for (const ChordPoint* p = begin; p != end; ++p) {
        if (p->vertex != nullptr) {
            target.m_Vertices.push_back(p->vertex);
        } else {
            auto made = std::make_unique<Vector_3D>(p->at);
            target.m_Vertices.push_back(made.get());
            target.m_OwnedVertices.push_back(std::move(made));
        }
    }
}

SolidSection LightSection(const FaceIndex& solid, const CPlaneArea& face, OwedDraws& owed,
                          ChordSearch search, LightScratch& scratch) {
    std::vector<int>& candidates = scratch.candidates;
    std::vector<LightChord>& chords = scratch.chords;
    std::vector<TouchingChord>& touches = scratch.touches;
    chords.clear();
    touches.clear();
    solid.FacesPlaneMayCut(face, candidates);
    for (const int position : candidates) {
        const CPlaneArea* g = &solid.Face(position);
        if (g->m_Vertices.size() < 3) {
            continue;
        }
        if (face.IsSamePlane(*g)) {
            return SolidSection(g);
        }
        const std::size_t start = chords.size();
        AppendPlaneChords(*g, face, chords, &solid);
        // A chord face for each chord beyond the collector's own, and one for that when
        // it is kept (SectionOfSolidByChordFaces).
        owed.AddFaces(chords.size() - start - 1);
        if (chords[start].count < 2) {
            chords.resize(start);
            continue;
        }
        owed.AddFaces(1);
        TouchingChord touch;
        if (TouchingChordOf(*g, face, &chords[start], chords.size() - start, start, &solid,
                            touch)) {
            touches.push_back(touch);
        }
    }
    if (chords.empty()) {
        return SolidSection();
    }
    if (touches.size() > 1) {
        std::vector<char>& folded = scratch.folded;
        FoldedTouches(touches, folded);
        // A touching face makes one chord: drop each folded one, keeping the others' order.
        std::size_t kept = 0;
        std::size_t next = 0;
        for (std::size_t i = 0; i < chords.size(); ++i) {
            if (next < touches.size() && touches[next].ordinal == i) {
                if (folded[next++] != 0) {
                    continue;
                }
            }
            chords[kept++] = chords[i];
        }
        chords.resize(kept);
        if (chords.empty()) {
            return RinglessSection(face);
        }
    }
    ChainedRings& rings = scratch.rings;
    ChainLightChords(chords, face.m_Normal, search, rings);
    auto section = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
    GivePlane(*section, face);
    const ChordPoint* points = rings.points.data();
    PutRing(*section, points, points + rings.ends[0]);
    for (std::size_t i = 1; i < rings.ends.size(); ++i) {
        auto* loop = new CPlaneArea(CPlaneArea::Scratch{});
        section->m_Children.push_back(loop);
        GivePlane(*loop, face);
        PutRing(*loop, points + rings.ends[i - 1], points + rings.ends[i]);
    }
    OrientLoops(*section);
    return SolidSection(std::move(section), rings.dropped);
}

} // namespace

const CPlaneArea* SolidSection::Face() const {
    if (const auto* borrowed = std::get_if<const CPlaneArea*>(&m_Face)) {
        return *borrowed;
    }
    if (const auto* made = std::get_if<std::unique_ptr<CPlaneArea>>(&m_Face)) {
        return made->get();
    }
    return nullptr;
}

SolidSection SectionOfSolid(const CPlaneObject& solid, const CPlaneArea& face,
                            SectionObserver* observer) {
    OwedDraws owed;
    return SectionOfSolid(FaceIndex(solid, FaceCandidates::EveryFace), face, owed, observer);
}

SolidSection SectionOfSolidByChordFaces(const FaceIndex& solid, const CPlaneArea& face,
                                        OwedDraws& owed, SectionObserver* observer,
                                        ChordSearch search) {
    std::unique_ptr<CPlaneArea> section;
    CPlaneArea collector{CPlaneArea::Scratch{}};
    std::vector<int> candidates;
    solid.FacesPlaneMayCut(face, candidates);
    // The faces whose chords fold, decided before any chord is kept, as the light path
    // decides them after making its chords (contacts.h).
    std::vector<char> foldedFace(candidates.size(), 0);
    {
        std::vector<LightChord> chords;
        std::vector<TouchingChord> touches;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const CPlaneArea& g = solid.Face(candidates[i]);
            if (g.m_Vertices.size() < 3 || face.IsSamePlane(g)) {
                continue;
            }
            chords.clear();
            AppendPlaneChords(g, face, chords, &solid);
            TouchingChord touch;
            if (chords[0].count >= 2 &&
                TouchingChordOf(g, face, chords.data(), chords.size(), i, &solid, touch)) {
                touches.push_back(touch);
            }
        }
        std::vector<char> folded;
        FoldedTouches(touches, folded);
        for (std::size_t k = 0; k < touches.size(); ++k) {
            foldedFace[touches[k].ordinal] = folded[k];
        }
    }
    bool anyFolded = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int position = candidates[i];
        const CPlaneArea* g = &solid.Face(position);
        if (g->m_Vertices.size() < 3) {
            continue;
        }
        if (face.IsSamePlane(*g)) {
            if (observer != nullptr) {
                observer->SectionIsFace(*g);
            }
            return SolidSection(g);
        }
        collector.Clear();
        collector.m_OwnedVertices.clear();
        AddPlaneChords(*g, face, collector, &solid);
        owed.AddFaces(collector.m_Children.size());
        if (collector.m_Vertices.size() < 2) {
            continue;
        }
        owed.AddFaces(1);
        if (foldedFace[i] != 0) {
            anyFolded = true;
            continue;
        }
        RemoveNearDuplicates(collector);
        CPlaneArea* target = nullptr;
        if (section == nullptr) {
            section = std::make_unique<CPlaneArea>(CPlaneArea::Scratch{});
            target = section.get();
        } else {
            target = new CPlaneArea(CPlaneArea::Scratch{});
            GivePlane(*target, face);
            section->m_Children.push_back(target);
        }
        for (Vector_3D* p : collector.m_Vertices) {
            target->AddVertexAtTail(p);
        }
        collector.m_Vertices.clear();
        if (observer != nullptr) {
            observer->ChordMade(*g, *target);
            for (const CPlaneArea* chord : collector.m_Children) {
                observer->ChordMade(*g, *chord);
            }
        }
        target->AdoptVerticesOf(collector);
        // The further chords move with the points they own.
        section->m_Children.splice(section->m_Children.end(), collector.m_Children);
        GivePlane(*section, face);
    }
    if (section == nullptr) {
        return anyFolded ? RinglessSection(face) : SolidSection();
    }
    ChainChords(*section, observer, search);
    GivePlane(*section, face);
    const int dropped = ChainFurtherLoops(*section, observer, search);
    for (CPlaneArea* loop : section->m_Children) {
        GivePlane(*loop, face);
    }
    OrientLoops(*section);
    if (observer != nullptr) {
        observer->SectionDone(*section);
    }
    return SolidSection(std::move(section), dropped);
}

SolidSection SectionOfSolid(const FaceIndex& solid, const CPlaneArea& face, OwedDraws& owed,
                            SectionObserver* observer, ChordSearch search) {
    if (observer != nullptr) {
        return SectionOfSolidByChordFaces(solid, face, owed, observer, search);
    }
    thread_local LightScratch kept;
    if (kept.busy) {
        LightScratch own;
        return LightSection(solid, face, owed, search, own);
    }
    kept.busy = true;
    SolidSection section = LightSection(solid, face, owed, search, kept);
    kept.busy = false;
    return section;
}
