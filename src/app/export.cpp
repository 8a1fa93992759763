/*
 * Takes the result units out of the scene and turns them into the content of a mesh file.
 * ResolveExportName settles path and format, TakeCommonPart builds and checks the mesh,
 * CommonPartText renders it in that format and WriteCommonPart puts it on disk. The two scene
 * tests at the top tie this together: TakeCommonPart gathers faces only where one of them holds,
 * so it returns a part just where CommonPartExportApplies is true. Nothing is cached between
 * calls, so the answer follows the scene's globals as they stand.
 */
#include "export.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>
#include <vector>

#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace {

// The size is tested first, so stepping two places into the list and calling back() cannot leave
// it. The checks of both solids are what lets TakeCommonPart follow m_pSolid without testing it
// again.
bool IsClipped() {
    return g_ObjectList.size() == 4 && g_pResultRed != nullptr && g_pResultBlue != nullptr &&
           *std::next(g_ObjectList.begin(), 2) == g_pResultRed &&
           g_ObjectList.back() == g_pResultBlue && g_pResultRed->m_pSolid != nullptr &&
           g_pResultBlue->m_pSolid != nullptr;
}

bool IsMerged() {
    return g_ObjectList.size() == 1 && g_ObjectList.front() == g_pResultRed &&
           g_pResultBlue == nullptr && g_pResultRed->m_pSolid != nullptr;
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes beyond ASCII.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

ExportName ResolveExportName(const std::string& chosen) {
    ExportName name;
    const std::size_t slash = chosen.find_last_of('/');
    const std::string file = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    if (file.empty() || file == "." || file == "..") {
        name.problem = "No file name was given.";
        return name;
    }
    // A leading dot starts a hidden name, not an extension.
    const std::size_t dot = file.find_last_of('.');
    // Without a dot, dot + 1 wraps to 0, which cannot equal the size of a non-empty name, so
    // "part" gets ".obj". "part." already has its dot and gets only "obj"; ".part" becomes
    // ".part.obj".
    if (dot == std::string::npos || dot == 0 || dot + 1 == file.size()) {
        name.path = chosen + (dot + 1 == file.size() && dot != 0 ? "obj" : ".obj");
        name.format = MeshFormat::Obj;
        return name;
    }
    const std::string extension = file.substr(dot + 1);
    static const std::pair<const char*, MeshFormat> kFormats[] = {
        {"obj", MeshFormat::Obj}, {"off", MeshFormat::Off}, {"stl", MeshFormat::Stl}};
    for (const auto& [known, format] : kFormats) {
        // Only the comparison is in lower case: "Part.STL" selects Stl and keeps its spelling in
        // the path.
        if (Lower(extension) == known) {
            name.path = chosen;
            name.format = format;
            return name;
        }
    }
    name.problem = "\"." + extension +
                   "\" is not a format the common part can be exported to: choose a name "
                   "ending in .obj, .off or .stl.";
    return name;
}

bool CommonPartExportApplies() {
    return IsClipped() || IsMerged();
}

// Intersection leaves the switch and shares the final return with a value outside the enumeration.
// Without a default label the compiler can warn when a new operation is not handled.
std::string ResultNoun(SolidOperation operation) {
    switch (operation) {
    case SolidOperation::Intersection:
        break;
    case SolidOperation::Union:
        return "union";
    case SolidOperation::RedMinusBlue:
        return "difference red minus blue";
    case SolidOperation::BlueMinusRed:
        return "difference blue minus red";
    }
    return "common part";
}

std::string ExportFileName(SolidOperation operation) {
    switch (operation) {
    case SolidOperation::Intersection:
        break;
    case SolidOperation::Union:
        return "union.obj";
    case SolidOperation::RedMinusBlue:
        return "red_minus_blue.obj";
    case SolidOperation::BlueMinusRed:
        return "blue_minus_red.obj";
    }
    return "common_part.obj";
}

std::optional<CommonPart> TakeCommonPart(SolidOperation operation) {
    std::vector<mesh::MeshGroup> groups;
    if (IsClipped()) {
        // The first result unit holds the blue pieces; the names are the clipping tool's.
        groups.push_back({"result_red", &g_pResultRed->m_pSolid->m_Faces});
        groups.push_back({"result_blue", &g_pResultBlue->m_pSolid->m_Faces});
    } else if (IsMerged()) {
        const std::string file = ExportFileName(operation);
        // Cuts the four characters of ".obj", so "union.obj" gives the group "union". Each name
        // ExportFileName returns must keep an extension of that length.
        groups.push_back({file.substr(0, file.size() - 4), &g_pResultRed->m_pSolid->m_Faces});
    } else {
        return std::nullopt;
    }
    CommonPart part;
    // The groups point at the units' own face lists, so the units must stay alive while the mesh
    // is built.
    part.mesh = mesh::BuildResultMesh(groups);
    part.check = mesh::CheckMesh(part.mesh);
    return part;
}

std::string CommonPartText(const CommonPart& part, MeshFormat format, SolidOperation operation) {
    const std::string about =
        "Quilmora " + ResultNoun(operation) + " in the clipping run's world coordinates";
    switch (format) {
    case MeshFormat::Obj:
        return mesh::ObjText(
            part.mesh,
            about + (part.mesh.groups.size() > 1 ? ", one group per result unit" : ", merged"));
    case MeshFormat::Off:
        return mesh::OffText(part.mesh);
    case MeshFormat::Stl:
        return mesh::StlText(part.mesh, about);
    }
    return std::string();
}

std::string WriteCommonPart(const std::string& path, const std::string& content) {
    return mesh::WriteFilesAtomically({{path, content}});
}
