#include "clip3d/section.h"

#include "clip3d/chords.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

void GivePlane(CPlaneArea& target, const CPlaneArea& face) {
    target.m_Normal = face.m_Normal;
    target.m_D = face.m_D;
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

SolidSection SectionOfSolid(const CPlaneObject& solid, const CPlaneArea& face) {
    std::unique_ptr<CPlaneArea> section;
    CPlaneArea collector{CPlaneArea::Scratch{}};
    for (const CPlaneArea* g : solid.m_Faces) {
        if (g->m_Vertices.size() < 3) {
            continue;
        }
        if (face.IsSamePlane(*g)) {
            return SolidSection(g);
        }
        collector.Clear();
        collector.m_OwnedVertices.clear();
        AddPlaneChords(*g, face, collector);
        if (collector.m_Vertices.size() < 2) {
            continue;
        }
        RemoveNearDuplicates(collector);
        CPlaneArea* target = nullptr;
        if (section == nullptr) {
            section = std::make_unique<CPlaneArea>();
            target = section.get();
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
        return SolidSection();
    }
    ChainChords(*section);
    GivePlane(*section, face);
    while (!section->m_Children.empty()) {
        const std::unique_ptr<CPlaneArea> chord(section->m_Children.front());
        section->m_Children.pop_front();
    }
    return SolidSection(std::move(section));
}
