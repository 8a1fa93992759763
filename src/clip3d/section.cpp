#include "clip3d/section.h"

#include "clip3d/chords.h"
#include "model/face.h"
#include "model/solid.h"

// The chord collector of one section is local to it, so sections never share state and
// may be built one inside another; it must not draw colours, which nobody sees.
CPlaneArea::CPlaneArea(Scratch) {}

namespace {

void GivePlane(CPlaneArea& target, const CPlaneArea& face) {
    target.m_Normal = face.m_Normal;
    target.m_D = face.m_D;
}

void Release(CPlaneArea* face) {
    face->Clear();
    delete face;
}

} // namespace

CPlaneArea* SectionOfSolid(CPlaneObject& solid, const CPlaneArea& face) {
    CPlaneArea* section = nullptr;
    CPlaneArea collector{CPlaneArea::Scratch{}};
    for (CPlaneArea* g : solid.m_Faces) {
        if (g->m_Vertices.size() < 3) {
            continue;
        }
        if (face.IsSamePlane(*g)) {
            if (section != nullptr) {
                Release(section);
            }
            return g;
        }
        collector.Clear();
        collector.m_OwnedVertices.clear();
        AddPlaneChords(*g, face, collector);
        if (collector.m_Vertices.size() < 2) {
            continue;
        }
        collector.RemoveNearDuplicates();
        CPlaneArea* target = nullptr;
        if (section == nullptr) {
            section = new CPlaneArea;
            target = section;
        } else {
            target = new CPlaneArea;
            GivePlane(*target, face);
            section->m_Children.push_back(target);
        }
        for (Vector_3D* p : collector.m_Vertices) {
            target->AddVertexAtTail(p);
        }
        collector.m_Vertices.clear();
        target->AdoptVerticesOf(collector);
        // The further chords move with the points they own.
        section->m_Children.splice(section->m_Children.end(), collector.m_Children);
        GivePlane(*section, face);
    }
    if (section == nullptr) {
        return nullptr;
    }
    ChainChords(*section);
    GivePlane(*section, face);
    while (!section->m_Children.empty()) {
        CPlaneArea* chord = section->m_Children.front();
        section->m_Children.pop_front();
        Release(chord);
    }
    return section;
}
