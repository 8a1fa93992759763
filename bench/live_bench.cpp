// Live ticks: seeded scenes of the curved pairs replayed tick by tick as the scene plays
// them (each unit built, turned and set moving as a reset does, then stepped), and at
// every tick where the two units' world boxes overlap the pair baked and clipped where it
// stands, as the live clip's worker does it. Reported per pair, once with the faces cut
// on one thread and once on all the machine's cores (the last argument, 1 or 0): the
// median, the 95th percentile and the largest bake-and-clip time of those ticks, and how
// many there were. Drawing is not measured: there is no GL context without a window.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "geometry/box.h"
#include "geometry/random.h"
#include "model/solid.h"
#include "scene/live_clip.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "threads_for_run.h"

namespace {

constexpr unsigned kSeeds[] = {1u, 2u, 3u, 4u};
constexpr int kTicksPerSeed = 250;

// As BuildRandomUnit and ResetScene make a pair, with the shape given instead of drawn.
std::unique_ptr<CGLObject> PairUnit(int code, const char* name, float y, unsigned long colour,
                                    float velocityY) {
    std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
    for (double& angle : unit->m_Rotation) {
        angle = NextRandom() % 90;
    }
    unit->RandomizeMotion();
    unit->m_Velocity = Vector_3D(0.0f, 0.0f, 0.0f);
    unit->m_Position.y = y;
    unit->m_Name = name;
    unit->m_pSolid->SetColor(colour);
    unit->m_Velocity.y = velocityY;
    return unit;
}

// The box of the unit's baked vertices, without baking its faces.
CBoxObject WorldBox(const CGLObject& unit) {
    CBoxObject box;
    for (const Vector_3D* v : unit.m_pSolid->m_Vertices) {
        box.Extend(unit.TransformPointToWorld(*v));
    }
    return box;
}

double Percentile(std::vector<double> sorted, double fraction) {
    if (sorted.empty()) {
        return 0.0;
    }
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()) + 0.5);
    return sorted[std::min(sorted.size() - 1, rank > 0 ? rank - 1 : 0)];
}

void LiveTicks(benchmark::State& state, int redCode, int blueCode) {
    const ThreadsForRun threadsForRun(static_cast<int>(state.range(0)));
    std::vector<double> ms;
    double faces = 0.0;
    for (auto _ : state) {
        ms.clear();
        double seconds = 0.0;
        for (const unsigned seed : kSeeds) {
            SeedRandom(seed);
            std::unique_ptr<CGLObject> red = PairUnit(redCode, "RED_UNIT", -3.0f, 0x0000FF, 0.05f);
            std::unique_ptr<CGLObject> blue =
                PairUnit(blueCode, "BLUE_UNIT", 3.0f, 0xFF0000, -0.05f);
            for (int tick = 0; tick < kTicksPerSeed; ++tick) {
                red->Step();
                blue->Step();
                if (!WorldBox(*red).Intersects(WorldBox(*blue))) {
                    continue;
                }
                const std::unique_ptr<LiveCommonPart> part = ClipPairWhereItStands(*red, *blue);
                ms.push_back(part->milliseconds);
                seconds += part->milliseconds / 1e3;
                faces = std::max(faces, static_cast<double>(part->faces));
            }
        }
        state.SetIterationTime(seconds);
    }
    state.counters["ticks"] = static_cast<double>(std::size(kSeeds) * kTicksPerSeed);
    state.counters["overlap_ticks"] = static_cast<double>(ms.size());
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    state.counters["max_faces"] = faces;
}

// The ticks the live clip is asked for while the pair is apart (its placed boxes do not
// meet): answered without baking or clipping. The same replay, the other ticks timed.
void LiveTicksApart(benchmark::State& state, int redCode, int blueCode) {
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        double seconds = 0.0;
        for (const unsigned seed : kSeeds) {
            SeedRandom(seed);
            std::unique_ptr<CGLObject> red = PairUnit(redCode, "RED_UNIT", -3.0f, 0x0000FF, 0.05f);
            std::unique_ptr<CGLObject> blue =
                PairUnit(blueCode, "BLUE_UNIT", 3.0f, 0xFF0000, -0.05f);
            for (int tick = 0; tick < kTicksPerSeed; ++tick) {
                red->Step();
                blue->Step();
                if (PlacedBox(*red).Intersects(PlacedBox(*blue))) {
                    continue;
                }
                const std::unique_ptr<LiveCommonPart> part = ClipPairWhereItStands(*red, *blue);
                ms.push_back(part->milliseconds);
                seconds += part->milliseconds / 1e3;
            }
        }
        state.SetIterationTime(seconds);
    }
    state.counters["apart_ticks"] = static_cast<double>(ms.size());
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["max_ms"] = Percentile(ms, 1.0);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("LiveTicksApart/torus/torus", LiveTicksApart, 7, 7)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const int curved[] = {2, 3, 4, 7}; // sphere, frustum, cone, torus
    // As the clipping benchmarks: the last argument 1 for one thread, 0 for all cores.
    for (std::size_t i = 0; i < std::size(curved); ++i) {
        for (std::size_t j = i; j < std::size(curved); ++j) {
            const int red = curved[i], blue = curved[j];
            benchmark::RegisterBenchmark(
                (std::string("LiveTicks/") + ShapeName(red) + "/" + ShapeName(blue)).c_str(),
                LiveTicks, red, blue)
                ->Arg(1)
                ->Arg(0)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
