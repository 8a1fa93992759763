// Benchmarks of the catalogue builders and of one clipping run (baking included) for
// every pair of catalogue codes at one placement, and of the growth of the clipping
// time with the face count on finer spheres and tori. Each clipping benchmark runs on
// one thread (its last argument 1) and on all cores (0).
//
// Every pair is placed alike: red at rest at the origin, blue turned by (37, 23, 61)
// degrees and moved by (0.3, 0.9, 0.2). Times are wall times of the bake and the clip
// only; building the units before and deleting the results after are not timed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clip3d/intersect_solids.h"
#include "fine_shapes.h"
#include "geometry/random.h"
#include "model/measure.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "threads_for_run.h"

namespace {

using Clock = std::chrono::steady_clock;

void PlaceBlue(CGLObject& blue) {
    blue.m_Rotation[0] = 37.0;
    blue.m_Rotation[1] = 23.0;
    blue.m_Rotation[2] = 61.0;
    blue.m_Position = Vector_3D(0.3f, 0.9f, 0.2f);
}

std::unique_ptr<CGLObject> UnitOf(CPlaneObject* solid, unsigned long color) {
    auto unit = std::make_unique<CGLObject>();
    unit->m_Kind = "PLANE_OBJ";
    unit->m_pSolid = solid;
    solid->SetColor(color);
    return unit;
}

// Bakes and clips once per iteration on threads threads; reports bake and clip times and
// what came out.
void ClipUnits(benchmark::State& state, const CGLObject& red, const CGLObject& blue, int threads) {
    const ThreadsForRun on(threads);
    double bakeSeconds = 0.0, clipSeconds = 0.0;
    double resultFaces = 0.0, volume = 0.0, redFaces = 0.0, blueFaces = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        BakedPair pair = BakePairToWorld(red, blue);
        const std::unique_ptr<CPlaneObject> bakedRed = std::move(pair.red);
        const std::unique_ptr<CPlaneObject> bakedBlue = std::move(pair.blue);
        const Clock::time_point baked = Clock::now();
        const SolidsIntersection run = IntersectSolids(*bakedBlue, *bakedRed);
        const Clock::time_point clipped = Clock::now();
        const double bake = std::chrono::duration<double>(baked - start).count();
        const double clip = std::chrono::duration<double>(clipped - baked).count();
        state.SetIterationTime(bake + clip);
        bakeSeconds += bake;
        clipSeconds += clip;

        redFaces = static_cast<double>(bakedRed->m_Faces.size());
        blueFaces = static_cast<double>(bakedBlue->m_Faces.size());
        resultFaces = 0.0;
        volume = 0.0;
        if (run.inner != nullptr) {
            volume = measure::EnclosedVolume(run.inner->m_Faces);
        }
        for (const CPlaneObject* pieces : {run.bluePieces.get(), run.redPieces.get()}) {
            if (pieces != nullptr) {
                resultFaces += static_cast<double>(pieces->m_Faces.size());
                volume += measure::EnclosedVolume(pieces->m_Faces);
            }
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bake_ms"] = 1e3 * bakeSeconds / n;
    state.counters["clip_ms"] = 1e3 * clipSeconds / n;
    state.counters["red_faces"] = redFaces;
    state.counters["blue_faces"] = blueFaces;
    state.counters["result_faces"] = resultFaces;
    state.counters["volume"] = volume;
}

void ClipPair(benchmark::State& state, int redCode, int blueCode) {
    ClearScene();
    SeedRandom(1);
    std::unique_ptr<CGLObject> red(MakeUnitForCode(redCode));
    red->m_pSolid->SetColor(0x0000FF);
    std::unique_ptr<CGLObject> blue(MakeUnitForCode(blueCode));
    blue->m_pSolid->SetColor(0xFF0000);
    PlaceBlue(*blue);
    ClipUnits(state, *red, *blue, static_cast<int>(state.range(0)));
}

void BuildCatalogue(benchmark::State& state, int code) {
    SeedRandom(1);
    double faces = 0.0;
    for (auto _ : state) {
        std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
        unit->m_pSolid->SetColor(0x0000FF);
        faces = static_cast<double>(unit->m_pSolid->m_Faces.size());
        benchmark::DoNotOptimize(unit.get());
    }
    state.counters["faces"] = faces;
}

void Growth(benchmark::State& state, const std::function<void(CPlaneObject*, int)>& build) {
    ClearScene();
    SeedRandom(1);
    auto* redSolid = new CPlaneObject();
    auto* blueSolid = new CPlaneObject();
    build(redSolid, static_cast<int>(state.range(0)));
    build(blueSolid, static_cast<int>(state.range(0)));
    std::unique_ptr<CGLObject> red = UnitOf(redSolid, 0x0000FF);
    std::unique_ptr<CGLObject> blue = UnitOf(blueSolid, 0xFF0000);
    PlaceBlue(*blue);
    ClipUnits(state, *red, *blue, static_cast<int>(state.range(1)));
}

void RegisterAll() {
    for (const int* code = g_ShapeCodes; *code >= 0; ++code) {
        benchmark::RegisterBenchmark((std::string("Build/") + ShapeName(*code)).c_str(),
                                     BuildCatalogue, *code)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const int* red = g_ShapeCodes; *red >= 0; ++red) {
        for (const int* blue = g_ShapeCodes; *blue >= 0; ++blue) {
            benchmark::RegisterBenchmark(
                (std::string("ClipPair/") + ShapeName(*red) + "/" + ShapeName(*blue)).c_str(),
                ClipPair, *red, *blue)
                ->Arg(1)
                ->Arg(0)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2);
        }
    }
    // About 400 to 25 000 faces per solid, the face count doubling from one to the next.
    const auto sphere = [](CPlaneObject* s, int bands) { BuildFineSphere(s, 1.5, bands); };
    const auto torus = [](CPlaneObject* s, int steps) { BuildFineTorus(s, 1.0, 0.5, steps); };
    auto* growthSphere = benchmark::RegisterBenchmark("GrowthSphere", Growth, sphere);
    auto* growthTorus = benchmark::RegisterBenchmark("GrowthTorus", Growth, torus);
    for (const int threads : {1, 0}) {
        for (int bands : {10, 14, 20, 28, 40, 56, 79}) {
            growthSphere->Args({bands, threads});
        }
        for (int steps : {14, 20, 28, 40, 56, 80, 112}) {
            growthTorus->Args({steps, threads});
        }
    }
    for (auto* growth : {growthSphere, growthTorus}) {
        growth->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.2);
    }
}

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
