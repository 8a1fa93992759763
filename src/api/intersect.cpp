// Intersect: both meshes checked, carried into one frame, their quads of two triangles
// joined (join.h), made solids of the engine, intersected, and the common part carried
// back with the sources of its faces.

#include <exception>
#include <mutex>
#include <new>

#include "api/frame.h"
#include "api/join.h"
#include "clip3d/clip_faces.h"
#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "mesh/solid_of_mesh.h"
#include "model/solid.h"

namespace quilmora {
namespace {

// The engine's thread setting is one for the process: runs that set their own take turns.
std::mutex& RunMutex() {
    static std::mutex mutex;
    return mutex;
}

// Puts the thread's random sequence and the engine's thread setting back however the run
// ends.
class RunGuard {
  public:
    explicit RunGuard(int threads)
        : m_Lock(RunMutex()), m_Random(SaveRandom()), m_Threads(GetFaceThreads()) {
        SetFaceThreads({threads > 0 ? threads : 0, m_Threads.minFaces});
    }
    ~RunGuard() {
        SetFaceThreads(m_Threads);
        RestoreRandom(m_Random);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    std::lock_guard<std::mutex> m_Lock;
    RandomState m_Random;
    FaceThreads m_Threads;
};

bool Failed(Intersection& out, const Validation& check, int input) {
    if (check.status == Status::Ok) {
        return false;
    }
    out.status = check.status;
    out.faultyInput = input;
    out.message = (input == 0 ? "first mesh: " : "second mesh: ") + check.message;
    return true;
}

void Run(const Mesh& first, const Mesh& second, const Options& options, Intersection& out) {
    if (Failed(out, detail::CheckStructure(first), 0) ||
        Failed(out, detail::CheckStructure(second), 1)) {
        return;
    }
    const detail::Frame frame = detail::PairFrame(first, &second);
    if (Failed(out, detail::CheckGeometry(first, frame), 0) ||
        Failed(out, detail::CheckGeometry(second, frame), 1)) {
        return;
    }
    // The first mesh is the engine's red solid, the second its blue one.
    detail::Joined joined[2] = {detail::JoinQuads(first, frame), detail::JoinQuads(second, frame)};
    const Mesh* inputs[2] = {&first, &second};
    // The joined meshes' faces are not read again (the sources use the inputs').
    const std::unique_ptr<CPlaneObject> red =
        mesh::SolidOfMesh(detail::InFrame(std::move(joined[0].mesh), frame));
    const std::unique_ptr<CPlaneObject> blue =
        mesh::SolidOfMesh(detail::InFrame(std::move(joined[1].mesh), frame));
    SolidsIntersection run;
    {
        const RunGuard guard(options.threads);
        // The first mesh is red: the difference is red minus blue.
        const SolidOperation operation =
            options.operation == Operation::Union        ? SolidOperation::Union
            : options.operation == Operation::Difference ? SolidOperation::RedMinusBlue
                                                         : SolidOperation::Intersection;
        run = CombineSolids(*blue, *red, operation);
    }
    out.droppedChains = run.droppedChains;

    // Groups of the common part, each with the input its faces came from and their places.
    struct Source {
        int input;
        const std::vector<int>* places;
    };
    std::vector<mesh::MeshGroup> groups;
    std::vector<Source> sources;
    const bool contained =
        run.outcome == ClipOutcome::RedInsideBlue || run.outcome == ClipOutcome::BlueInsideRed;
    bool empty = false;
    if (run.inner != nullptr) {
        groups.push_back({"inner", &run.inner->m_Faces});
        sources.push_back({run.innerIsRed ? 0 : 1, &run.innerSources});
        empty = run.inner->m_Faces.empty();
    } else {
        groups.push_back({"second_pieces", &run.bluePieces->m_Faces});
        sources.push_back({1, &run.blueSources});
        groups.push_back({"first_pieces", &run.redPieces->m_Faces});
        sources.push_back({0, &run.redSources});
        empty = run.bluePieces->m_Faces.empty() && run.redPieces->m_Faces.empty();
    }
    if (contained) {
        out.outcome = run.outcome == ClipOutcome::RedInsideBlue ? Outcome::FirstInsideSecond
                                                                : Outcome::SecondInsideFirst;
    } else {
        out.outcome = empty ? Outcome::Apart : Outcome::Cut;
    }
    if (empty) {
        return;
    }
    const mesh::IndexedMesh common = mesh::BuildResultMesh(groups);
    out.common.points.reserve(common.points.size());
    for (const auto& p : common.points) {
        out.common.points.push_back(detail::FromFrame(p, frame));
    }
    out.common.faces.reserve(common.faces.size());
    out.sources.reserve(common.faces.size());
    for (const mesh::IndexedMesh::Face& face : common.faces) {
        const Source& source = sources[face.group];
        const auto place = static_cast<std::uint32_t>((*source.places)[face.source]);
        std::array<double, 3> centroid{0.0, 0.0, 0.0};
        for (std::uint32_t index : face.ring) {
            for (int i = 0; i < 3; ++i) {
                centroid[i] += out.common.points[index][i] / static_cast<double>(face.ring.size());
            }
        }
        out.common.faces.push_back(face.ring);
        out.sources.push_back(
            {source.input,
             detail::SourceOfPiece(joined[source.input], *inputs[source.input], place, centroid)});
    }
    const mesh::MeshCheck check = mesh::CheckMesh(common);
    out.closed = check.closed;
    out.boundaryEdges = check.boundaryEdges;
    out.misorientedEdges = check.misorientedEdges;
    out.nonmanifoldEdges = check.nonmanifoldEdges;
    out.vertices = check.vertices;
    out.edges = check.edges;
    out.triangles = check.triangles;
    out.euler = check.euler;
}

} // namespace

Intersection Intersect(const Mesh& first, const Mesh& second, const Options& options) {
    Intersection out;
    try {
        Run(first, second, options, out);
    } catch (const std::bad_alloc&) {
        out = Intersection{};
        out.status = Status::RunFailed;
        out.message = std::string(Message(Status::RunFailed)) + ": out of memory";
    } catch (const std::exception& e) {
        out = Intersection{};
        out.status = Status::RunFailed;
        out.message = std::string(Message(Status::RunFailed)) + ": " + e.what();
    } catch (...) {
        out = Intersection{};
        out.status = Status::RunFailed;
        out.message = Message(Status::RunFailed);
    }
    return out;
}

} // namespace quilmora
