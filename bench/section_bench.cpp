// Benchmarks of section building alone: every face plane of each baked unit of a curved
// pair cuts the other unit (SectionOfSolid through that unit's face index), one thread,
// at the placement of the pair benchmarks (blue turned by (37, 23, 61) degrees and moved
// by (0.3, 0.9, 0.2)). Baking and the indexes are not timed.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "clip3d/draws.h"
#include "clip3d/face_index.h"
#include "clip3d/section.h"
#include "geometry/random.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace {

void Sections(benchmark::State& state, int redCode, int blueCode) {
    ClearScene();
    SeedRandom(1);
    std::unique_ptr<CGLObject> red(MakeUnitForCode(redCode));
    std::unique_ptr<CGLObject> blue(MakeUnitForCode(blueCode));
    blue->m_Rotation[0] = 37.0;
    blue->m_Rotation[1] = 23.0;
    blue->m_Rotation[2] = 61.0;
    blue->m_Position = Vector_3D(0.3f, 0.9f, 0.2f);
    const std::unique_ptr<CPlaneObject> bakedRed(red->BakeToWorld());
    const std::unique_ptr<CPlaneObject> bakedBlue(blue->BakeToWorld());
    const FaceIndex redIndex(*bakedRed);
    const FaceIndex blueIndex(*bakedBlue);
    double made = 0.0;
    for (auto _ : state) {
        OwedDraws owed;
        made = 0.0;
        for (const auto& [index, other] :
             {std::pair{&redIndex, bakedBlue.get()}, std::pair{&blueIndex, bakedRed.get()}}) {
            for (const CPlaneArea* face : other->m_Faces) {
                const SolidSection section = SectionOfSolid(*index, *face, owed);
                made += section.Face() != nullptr ? 1.0 : 0.0;
            }
        }
        owed.Take(); // the generator is not the benchmark's to step
    }
    state.counters["sections"] = made;
}

void RegisterAll() {
    const int curved[][2] = {{2, 2}, {2, 7}, {7, 7}};
    for (const auto& pair : curved) {
        benchmark::RegisterBenchmark(
            (std::string("Sections/") + ShapeName(pair[0]) + "/" + ShapeName(pair[1])).c_str(),
            Sections, pair[0], pair[1])
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
}

const bool kRegistered = (RegisterAll(), true);

} // namespace
