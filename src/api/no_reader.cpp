// ReadMeshFile where the build has no Assimp (the WebAssembly build, whose page reads mesh
// files with three.js and hands the engine meshes): no path can be read. Only the tool's
// and the window's unit library takes this; the package leaves ReadMeshFile out instead.

#include "quilmora/quilmora.h"

namespace quilmora {

MeshFile ReadMeshFile(const std::string& path) {
    MeshFile file;
    file.status = Status::CannotRead;
    file.message = std::string(Message(Status::CannotRead)) + ": " + path +
                   " (this build reads no mesh files)";
    return file;
}

} // namespace quilmora
