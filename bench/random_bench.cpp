// The program's generator: single draws beside the C library's rand(), and the cost of
// stepping ahead by a count (one by one below the step limit, by the jump above it).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "geometry/random.h"

namespace {

void RandomNext(benchmark::State& state) {
    SeedRandom(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(NextRandom());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RandomNext)->Name("Random/Next");

void LibraryRand(benchmark::State& state) {
    std::srand(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::rand());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LibraryRand)->Name("Random/CLibraryRand");

void RandomSkip(benchmark::State& state) {
    const auto count = static_cast<std::uint64_t>(state.range(0));
    RandomState generator(1);
    for (auto _ : state) {
        generator.Skip(count);
        benchmark::DoNotOptimize(generator);
    }
}
BENCHMARK(RandomSkip)
    ->Name("Random/Skip")
    ->Arg(100)
    ->Arg(4095)
    ->Arg(4096)
    ->Arg(65536)
    ->Arg(1 << 20)
    ->Arg(1 << 30)
    ->Arg(std::int64_t{1} << 62);

} // namespace
