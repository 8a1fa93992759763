// Benchmarks of the public library: reading and validating a large STL file, and what the
// library adds to the engine's run on the catalogue's curved pairs (the meshes checked and
// carried into the engine's frame and made solids, the common part made one mesh with its
// face sources and carried back).
//
// Api/ReadValidateStl: ReadMeshFile and Validate of a binary STL of a torus of 1 000 000
// triangles, written once to a temporary file (one thread: neither reads on more).
// Api/EngineAsGiven/R/B: IntersectSolids alone, on solids of the meshes' faces as they are.
// Api/Engine/R/B: IntersectSolids alone, on the solids Intersect makes of the pair (their
// quads of two triangles joined, join.h: the catalogue's curved shapes are made of such).
// Api/EngineAndMesh/R/B: that and BuildResultMesh, the common part closed by index.
// Api/Intersect/R/B: quilmora::Intersect on the pair as meshes: everything above and the
// checks and conversions. The pairs are those of the clipping benchmarks (red at the origin, blue
// turned by (37, 23, 61) and moved by (0.3, 0.9, 0.2)), baked and taken as meshes; every
// run on one thread.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "api/frame.h"
#include "api/join.h"
#include "clip3d/intersect_solids.h"
#include "mesh/result_mesh.h"
#include "mesh/solid_of_mesh.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/test_meshes.h"
#include "threads_for_run.h"

namespace {

using quilmora::Mesh;

std::string LargeStl() {
    static const std::string path = [] {
        const Mesh torus = testmeshes::Torus(1.0, 0.4, 1000, 500);
        std::string out(80, ' ');
        const auto put = [&out](const void* bytes, std::size_t n) {
            out.append(static_cast<const char*>(bytes), n);
        };
        const auto count = static_cast<std::uint32_t>(torus.faces.size());
        put(&count, 4);
        for (const auto& face : torus.faces) {
            const float normal[3] = {0, 0, 0};
            put(normal, sizeof normal);
            for (std::uint32_t index : face) {
                const float p[3] = {static_cast<float>(torus.points[index][0]),
                                    static_cast<float>(torus.points[index][1]),
                                    static_cast<float>(torus.points[index][2])};
                put(p, sizeof p);
            }
            const std::uint16_t attribute = 0;
            put(&attribute, 2);
        }
        const char* base = std::getenv("TMPDIR");
        std::string name = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                           "/quilmora-bench-" + std::to_string(getpid()) + ".stl";
        std::ofstream(name, std::ios::binary) << out;
        std::atexit([] { std::remove(LargeStl().c_str()); });
        return name;
    }();
    return path;
}

void ReadValidateStl(benchmark::State& state) {
    const std::string path = LargeStl();
    std::size_t triangles = 0;
    for (auto _ : state) {
        const quilmora::MeshFile file = quilmora::ReadMeshFile(path);
        const quilmora::Validation check = quilmora::Validate(file.mesh);
        if (file.status != quilmora::Status::Ok || check.status != quilmora::Status::Ok) {
            state.SkipWithError((file.message + check.message).c_str());
            return;
        }
        triangles = file.mesh.faces.size();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// The baked pair of the clipping benchmarks as meshes (red, blue).
std::pair<Mesh, Mesh> BakedPairMeshes(int redCode, int blueCode) {
    const std::unique_ptr<CGLObject> red(MakeUnitForCode(redCode));
    const std::unique_ptr<CGLObject> blue(MakeUnitForCode(blueCode));
    blue->m_Rotation[0] = 37.0;
    blue->m_Rotation[1] = 23.0;
    blue->m_Rotation[2] = 61.0;
    blue->m_Position = Vector_3D(0.3f, 0.9f, 0.2f);
    const BakedPair baked = BakePairToWorld(*red, *blue);
    const auto asMesh = [](const CPlaneObject& solid) {
        const mesh::IndexedMesh indexed = mesh::BuildIndexedMesh({{"solid", &solid.m_Faces}});
        Mesh out;
        for (const auto& p : indexed.points) {
            out.points.push_back({p[0], p[1], p[2]});
        }
        for (const auto& face : indexed.faces) {
            out.faces.push_back(face.ring);
        }
        return out;
    };
    return {asMesh(*baked.red), asMesh(*baked.blue)};
}

enum class Part { EngineAsGiven, Engine, EngineAndMesh, Intersect };

void RunPair(benchmark::State& state, int redCode, int blueCode, Part part) {
    const ThreadsForRun on(1);
    const auto [red, blue] = BakedPairMeshes(redCode, blueCode);
    const quilmora::detail::Frame frame = quilmora::detail::PairFrame(red, &blue);
    const bool join = part != Part::EngineAsGiven;
    const std::unique_ptr<CPlaneObject> redSolid = mesh::SolidOfMesh(quilmora::detail::InFrame(
        join ? quilmora::detail::JoinQuads(red, frame).mesh : red, frame));
    const std::unique_ptr<CPlaneObject> blueSolid = mesh::SolidOfMesh(quilmora::detail::InFrame(
        join ? quilmora::detail::JoinQuads(blue, frame).mesh : blue, frame));
    std::size_t faces = 0;
    for (auto _ : state) {
        if (part == Part::Intersect) {
            const quilmora::Intersection cut = quilmora::Intersect(red, blue, {1});
            faces = cut.common.faces.size();
            continue;
        }
        const SolidsIntersection run = IntersectSolids(*blueSolid, *redSolid);
        if (part == Part::EngineAndMesh && run.bluePieces != nullptr) {
            const mesh::IndexedMesh common = mesh::BuildResultMesh(
                {{"blue", &run.bluePieces->m_Faces}, {"red", &run.redPieces->m_Faces}});
            faces = common.faces.size();
        }
    }
    state.counters["faces_in"] =
        static_cast<double>(redSolid->m_Faces.size() + blueSolid->m_Faces.size());
    state.counters["faces_out"] = static_cast<double>(faces);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Api/ReadValidateStl", ReadValidateStl)
        ->Unit(benchmark::kMillisecond);
    const int curved[] = {2, 3, 4, 7}; // sphere, frustum, cone, torus
    const std::pair<const char*, Part> parts[] = {{"Api/EngineAsGiven", Part::EngineAsGiven},
                                                  {"Api/Engine", Part::Engine},
                                                  {"Api/EngineAndMesh", Part::EngineAndMesh},
                                                  {"Api/Intersect", Part::Intersect}};
    for (int red : curved) {
        for (int blue : curved) {
            for (const auto& [name, part] : parts) {
                const Part which = part;
                benchmark::RegisterBenchmark(
                    (std::string(name) + "/" + std::to_string(red) + "/" + std::to_string(blue))
                        .c_str(),
                    [red, blue, which](benchmark::State& state) {
                        RunPair(state, red, blue, which);
                    })
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

} // namespace
