/*
 * Reads a mesh file and builds a solid from it at catalogue size, stopping at the first stage that
 * fails and passing on that stage's message.
 */
#include "open_solid.h"

#include "api/frame.h"
#include "mesh/solid_of_mesh.h"
#include "model/solid.h"
#include "quilmora/quilmora.h"

OpenedSolid ReadSolidFile(const std::string& path) {
    OpenedSolid opened;
    const quilmora::MeshFile file = quilmora::ReadMeshFile(path);
    if (file.status != quilmora::Status::Ok) {
        opened.problem = file.message;
        return opened;
    }
    // Checked at the size it will have in the scene, where the tolerance applies.
    const quilmora::detail::Frame frame = quilmora::detail::CatalogueFrame(file.mesh);
    const quilmora::Validation validation = quilmora::detail::ValidateIn(file.mesh, frame);
    if (validation.status != quilmora::Status::Ok) {
        opened.problem = validation.message;
        return opened;
    }
    // The conversion uses the same frame as the check, so the solid built has the size and
    // position that were validated.
    opened.solid = mesh::SolidOfMesh(quilmora::detail::InFrame(file.mesh, frame));
    return opened;
}
