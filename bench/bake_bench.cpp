// Baking alone: both units of a catalogue pair turned into world solids, at the placement
// of the clipping benchmarks (red at rest at the origin, blue turned by (37, 23, 61)
// degrees and moved by (0.3, 0.9, 0.2)). Building the units is not timed.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace {

void BakePair(benchmark::State& state, int redCode, int blueCode) {
    std::srand(1);
    std::unique_ptr<CGLObject> red(MakeUnitForCode(redCode));
    std::unique_ptr<CGLObject> blue(MakeUnitForCode(blueCode));
    blue->m_Rotation[0] = 37.0;
    blue->m_Rotation[1] = 23.0;
    blue->m_Rotation[2] = 61.0;
    blue->m_Position = Vector_3D(0.3f, 0.9f, 0.2f);
    double vertices = 0.0;
    for (auto _ : state) {
        std::unique_ptr<CPlaneObject> bakedRed(red->BakeToWorld());
        std::unique_ptr<CPlaneObject> bakedBlue(blue->BakeToWorld());
        vertices = static_cast<double>(bakedRed->m_Vertices.size() + bakedBlue->m_Vertices.size());
        benchmark::DoNotOptimize(bakedBlue.get());
    }
    state.counters["vertices"] = vertices;
}

BENCHMARK_CAPTURE(BakePair, sphere / sphere, 2, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BakePair, torus / torus, 7, 7)->Unit(benchmark::kMillisecond);

} // namespace
