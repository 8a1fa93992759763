#pragma once

// Quilmora's public interface: the common part of two closed polyhedral solids, by the
// engine that cuts every face of each solid against the other (the other solid's section
// in the face's plane, a planar boundary-tracing intersection, the outline lifted back).
// Value types in and out; nothing of the engine shows here.
//
//     quilmora::MeshFile a = quilmora::ReadMeshFile("part.obj");
//     quilmora::MeshFile b = quilmora::ReadMeshFile("tool.stl");
//     if (a.status != quilmora::Status::Ok) { std::puts(a.message.c_str()); return 2; }
//     ...
//     quilmora::Intersection cut = quilmora::Intersect(a.mesh, b.mesh, {});
//     if (cut.status == quilmora::Status::Ok && cut.outcome != quilmora::Outcome::Apart) {
//         use(cut.common);             // points and faces of the common part
//         cut.sources[f].input;        // 0: face f came from a face of a, 1: of b
//         cut.sources[f].face;         // ... and from that input's face number
//     }
//
// Meshes. Points are x, y, z in any one unit; each face is a list of indices into the
// points, counter-clockwise seen from outside the solid (so the right-hand normal points
// out), of three corners or more, all in one plane. A solid is closed and consistently
// oriented: every edge (a pair of points that follow each other in a face) is used by
// exactly two faces, once each way.
//
// Tolerance. The engine measures in one absolute tolerance, 1e-5, made for solids of
// a few units across. Intersect therefore scales and moves both meshes together before the
// run and back after: the box around both is centred on the origin and scaled by a power of
// two s (exact both ways) that brings its longest side L into [2, 4). Every comparison of
// the run is thus made within 1e-5 / s of the input's units, between 2.5e-6 L and 5e-6 L:
// for a pair 100 mm across, about 0.0005 mm. The same holds for Validate, with the box of
// the one mesh: a face is planar when every corner lies within that distance of the
// face's plane. Meshes drawn in millimetres or in kilometres give the same common part, up
// to the unit.
//
// Failures. Every fault of the input is a Status with a message, never an exception, a
// crash or an abort; Intersect catches whatever the run throws (memory) and says so.
// The calls keep no state between them and leave the program's random sequence where it
// was; Intersect may be called from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quilmora {

struct Mesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<std::uint32_t>> faces; // indices into points
};

enum class Status {
    Ok,
    Empty,                   // no points or no faces
    BadCoordinates,          // a coordinate that is not finite, or 1e15 or more in size
    BadFace,                 // fewer than three corners, a point that does not exist, a
                             // corner twice, or no area
    TooFewFaces,             // fewer than four faces bound no volume
    NotClosed,               // an edge used by one face only
    NonManifoldEdge,         // an edge used by more than two faces
    InconsistentOrientation, // an edge used twice the same way: neighbours wind apart
    InsideOut,               // closed and consistent, but the faces wind clockwise seen
                             // from outside (the volume is negative)
    NotPlanar,               // a face whose corners do not lie in one plane within the
                             // tolerance
    CannotRead,              // the file cannot be opened or read
    NotAMesh,                // the file is no mesh of a known format
    RunFailed,               // the run itself failed (out of memory)
};

// One line without a newline, e.g. "an edge is used by one face only: the mesh is not
// closed".
const char* Message(Status status);

// The fault of one mesh, with the element it was found at.
struct Validation {
    Status status = Status::Ok;
    // Message(status) and where: "face 12", "edge 3-7", "point 5"; empty when Ok.
    std::string message;
};

Validation Validate(const Mesh& mesh);

// OBJ, OFF, STL (ASCII or binary) and PLY, by content (the name's extension is a hint).
// Points with the same coordinates are made one, so that faces share them by index. The
// mesh is read, not validated: pass it to Validate or Intersect. Needs the reader library,
// which is part of Quilmora::quilmora (not of builds without Assimp, such as WebAssembly).
struct MeshFile {
    Status status = Status::Ok; // Ok, Empty, CannotRead or NotAMesh
    std::string message;        // one line; empty when Ok
    Mesh mesh;
};

MeshFile ReadMeshFile(const std::string& path);

// The set operation of a run: the common part, the union, or the first solid less the
// second (swap the meshes for the other difference). All three trace the same boundaries:
// the pieces of each face inside the other solid or outside it.
enum class Operation { Intersection, Union, Difference };

struct Options {
    // Threads for the faces of the run; 0: every core the machine has. The result is the
    // same for any count.
    int threads = 0;
    Operation operation = Operation::Intersection;
};

// How the run went; named for the intersection. With another operation the containments
// name the placement (the union is then the outer solid, the difference empty or the outer
// solid less the inner one), Cut a result made of pieces, and Apart an empty result.
enum class Outcome {
    Apart,             // nothing in common (also after a status other than Ok)
    FirstInsideSecond, // the common part is the first solid
    SecondInsideFirst, // the common part is the second solid
    Cut,               // the common part is made of pieces of both surfaces
};

// Where a face of the common part came from.
struct FaceSource {
    int input = 0;          // 0: the first mesh, 1: the second
    std::uint32_t face = 0; // that mesh's face number
};

struct Intersection {
    Status status = Status::Ok;
    // Empty when Ok; else the fault, with the input it was found in first ("first mesh:
    // ...", "second mesh: ...").
    std::string message;
    int faultyInput = -1; // 0 or 1 with a fault of that input; -1 otherwise
    Outcome outcome = Outcome::Apart;

    // The common part (the result of the operation asked for) as one mesh, in the
    // input's units; its faces' seams share points by index. A face with holes comes as
    // its triangles. Faces of the second solid inside the first bound a difference turned
    // inward, wound counter-clockwise seen from outside the result like every other face.
    Mesh common;
    std::vector<FaceSource> sources; // one per face of common

    // Closedness of common by index, counted on its triangles; closed is false for an
    // empty common part.
    bool closed = false;
    std::size_t boundaryEdges = 0;    // used once
    std::size_t misorientedEdges = 0; // used more than once, not in opposite-way pairs
    std::size_t nonmanifoldEdges = 0; // used by four triangles or more
    std::size_t vertices = 0;
    std::size_t edges = 0;
    std::size_t triangles = 0;
    long long euler = 0; // vertices - edges + triangles
    // Chains of the run's sections that did not close and were left out.
    int droppedChains = 0;
};

// The common part of two closed solids: validated (each by Validate, with the scale of
// the pair), then the engine's run on the pair scaled and moved together (see above).
// Two triangles that make one convex quad in one plane (within the tolerance) are given
// to the engine as that quad, with the same common part: meshes of triangles made from
// quads take 20 to 60 % less time so (a box saved as STL, a sphere or torus of quads cut in
// two); a piece of such a quad names as its source the triangle that holds its centroid.
// Nothing else is joined.
// options.operation asks for the union or the difference instead, by the same run.
Intersection Intersect(const Mesh& first, const Mesh& second, const Options& options);

} // namespace quilmora
