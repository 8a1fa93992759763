/*
 * Makes an engine solid of a mesh, in hand or read from a file, and hands faults back as a status
 * with one line.
 */
#include "api/catalogue_solid.h"

#include <exception>

#include "api/frame.h"
#include "mesh/solid_of_mesh.h"
#include "model/solid.h"

namespace quilmora::detail {

CatalogueSolid MakeCatalogueSolid(const Mesh& mesh) {
    CatalogueSolid out;
    try {
        const Frame frame = CatalogueFrame(mesh);
        // Checked in the frame the solid is built in: a mesh 60 long is scaled by 0.05, so the
        // 1e-5 tolerance is 0.0002 of its units.
        const Validation check = ValidateIn(mesh, frame);
        if (check.status != Status::Ok) {
            out.status = check.status;
            out.error = check.message;
            return out;
        }
        out.solid = mesh::SolidOfMesh(InFrame(mesh, frame));
    } catch (const std::exception& e) {
        // A fault leaves the solid null.
        out.solid.reset();
        out.status = Status::RunFailed;
        out.error = std::string(Message(Status::RunFailed)) + ": " + e.what();
    }
    return out;
}

CatalogueSolid ReadCatalogueSolid(const std::string& path) {
    const MeshFile file = ReadMeshFile(path);
    if (file.status != Status::Ok) {
        CatalogueSolid out;
        out.status = file.status;
        out.error = file.message;
        return out;
    }
    return MakeCatalogueSolid(file.mesh);
}

} // namespace quilmora::detail
