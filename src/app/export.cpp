#include "export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace {

// Binary STL and the closedness check, as the mesh library is to provide them.
void AppendBytes(std::string& out, const void* data, std::size_t size) {
    out.append(static_cast<const char*>(data), size);
}

std::string StlText(const mesh::IndexedMesh& m, const std::string& header) {
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (const mesh::IndexedMesh::Face& face : m.faces) {
        for (std::size_t i = 1; i + 1 < face.ring.size(); ++i) {
            triangles.push_back({face.ring[0], face.ring[i], face.ring[i + 1]});
        }
    }
    std::string out(80, '\0');
    std::copy_n(header.begin(), std::min<std::size_t>(header.size(), 80), out.begin());
    const auto count = static_cast<std::uint32_t>(triangles.size());
    AppendBytes(out, &count, 4);
    for (const auto& t : triangles) {
        const auto& a = m.points[t[0]];
        const auto& b = m.points[t[1]];
        const auto& c = m.points[t[2]];
        float n[3] = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                      (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                      (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& x : n) {
            x = length > 0.0f ? x / length : 0.0f;
        }
        AppendBytes(out, n, 12);
        for (const auto* p : {&a, &b, &c}) {
            AppendBytes(out, p->data(), 12);
        }
        const std::uint16_t attributes = 0;
        AppendBytes(out, &attributes, 2);
    }
    return out;
}

MeshCheck CheckMesh(const mesh::IndexedMesh& m) {
    // Per undirected edge: uses each way.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<int, int>> edges;
    long long faces = 0;
    for (const mesh::IndexedMesh::Face& face : m.faces) {
        faces += static_cast<long long>(face.ring.size()) - 2;
        for (std::size_t i = 0; i < face.ring.size(); ++i) {
            const std::uint32_t a = face.ring[i];
            const std::uint32_t b = face.ring[(i + 1) % face.ring.size()];
            auto& uses = edges[{std::min(a, b), std::max(a, b)}];
            (a < b ? uses.first : uses.second) += 1;
        }
    }
    MeshCheck check;
    for (const auto& [edge, uses] : edges) {
        if (uses.first + uses.second == 1) {
            ++check.boundaryEdges;
        } else if (uses.first != uses.second) {
            ++check.nonmanifoldEdges;
        }
    }
    long long diagonals = 0;
    for (const mesh::IndexedMesh::Face& face : m.faces) {
        diagonals += static_cast<long long>(face.ring.size()) - 3;
    }
    check.closed = check.boundaryEdges == 0 && check.nonmanifoldEdges == 0 && !m.faces.empty();
    check.euler = static_cast<long long>(m.points.size()) -
                  (static_cast<long long>(edges.size()) + diagonals) + faces;
    return check;
}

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
    if (dot == std::string::npos || dot == 0 || dot + 1 == file.size()) {
        name.path = chosen + (dot + 1 == file.size() && dot != 0 ? "obj" : ".obj");
        name.format = MeshFormat::Obj;
        return name;
    }
    const std::string extension = file.substr(dot + 1);
    static const std::pair<const char*, MeshFormat> kFormats[] = {
        {"obj", MeshFormat::Obj}, {"off", MeshFormat::Off}, {"stl", MeshFormat::Stl}};
    for (const auto& [known, format] : kFormats) {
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

std::optional<CommonPart> TakeCommonPart() {
    std::vector<mesh::MeshGroup> groups;
    if (IsClipped()) {
        // The first result unit holds the blue pieces; the names are the clipping tool's.
        groups.push_back({"result_red", &g_pResultRed->m_pSolid->m_Faces});
        groups.push_back({"result_blue", &g_pResultBlue->m_pSolid->m_Faces});
    } else if (IsMerged()) {
        groups.push_back({"common_part", &g_pResultRed->m_pSolid->m_Faces});
    } else {
        return std::nullopt;
    }
    CommonPart part;
    part.mesh = mesh::BuildIndexedMesh(groups);
    part.check = CheckMesh(part.mesh);
    return part;
}

std::string CommonPartText(const CommonPart& part, MeshFormat format) {
    const std::string about = "Quilmora common part in the clipping run's world coordinates";
    switch (format) {
    case MeshFormat::Obj:
        return mesh::ObjText(
            part.mesh,
            about + (part.mesh.groups.size() > 1 ? ", one group per result unit" : ", merged"));
    case MeshFormat::Off:
        return mesh::OffText(part.mesh);
    case MeshFormat::Stl:
        return StlText(part.mesh, about);
    }
    return std::string();
}

std::string WriteCommonPart(const std::string& path, const std::string& content) {
    return mesh::WriteFilesAtomically({{path, content}});
}
