#pragma once

// Exporting the common part of the latest clipping run to a mesh file: which scenes hold
// one, the name rules, the mesh and its file text. No windows here: the view asks for the
// name, asks before an open mesh is written and shows what went wrong.
//
// The result units' solids hold the run's world coordinates; the units' placement only
// moves them on screen (the drift and spin after a run), so the solids' own points are
// written and a file does not depend on when it was exported. Before the merge the two
// result units are two groups of one indexed mesh (their seam points share indices);
// after it the one merged unit is one group.

#include <cstddef>
#include <optional>
#include <string>

#include "mesh/result_mesh.h"

enum class MeshFormat { Obj, Off, Stl };

// The name chosen in the file dialog, made into the file to write. The format comes from
// the extension (case-insensitive); a name without one gets ".obj".
struct ExportName {
    std::string path;
    std::optional<MeshFormat> format; // none when the name is refused
    std::string problem;              // why, in one line, when it is refused
};
ExportName ResolveExportName(const std::string& chosen);

// The scene holds a common part to export: the clipped state (the frozen pair and two
// result units) or the merged one (the merged unit alone).
bool CommonPartExportApplies();

struct CommonPart {
    mesh::IndexedMesh mesh;
    mesh::MeshCheck check;
};

// The common part of the scene as it is now; none where CommonPartExportApplies is false.
std::optional<CommonPart> TakeCommonPart();

// The whole file, text or (STL) binary.
std::string CommonPartText(const CommonPart& part, MeshFormat format);

// Writes the file under a temporary name beside it and renames it into place; on failure
// nothing is left behind and the reason comes back in one line. Empty on success.
std::string WriteCommonPart(const std::string& path, const std::string& content);
