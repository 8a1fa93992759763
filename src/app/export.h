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

#include "clip3d/intersect_solids.h" // SolidOperation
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

// What the texts call the result of a run of the operation: "common part", "union",
// "difference red minus blue", "difference blue minus red".
std::string ResultNoun(SolidOperation operation);
// The name the export dialog offers: "common_part.obj", "union.obj", "red_minus_blue.obj",
// "blue_minus_red.obj"; the merged unit's group in an OBJ file is that name without the
// extension.
std::string ExportFileName(SolidOperation operation);

// The result of the scene as it is now, the run's of the operation: the common part, or
// the union or difference the run made (its two halves before the merge); none where
// CommonPartExportApplies is false.
std::optional<CommonPart> TakeCommonPart(SolidOperation operation = SolidOperation::Intersection);

// The whole file, text or (STL) binary.
std::string CommonPartText(const CommonPart& part, MeshFormat format,
                           SolidOperation operation = SolidOperation::Intersection);

// Writes the file under a temporary name beside it and renames it into place; on failure
// nothing is left behind and the reason comes back in one line. Empty on success.
std::string WriteCommonPart(const std::string& path, const std::string& content);
