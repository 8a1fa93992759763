// quilmora_api_memory [TRIANGLES [DIR]]: the peak memory of one quilmora::Intersect of two
// tori of about TRIANGLES triangles each (250 000 by default), the second turned a quarter
// about x and moved by 0.7 along x, so that the tubes cut each other, on all cores. Prints
// the peak resident size after the meshes are made and after the run, in MiB, and the
// run's time. With DIR, first writes the pair there as first.obj and second.obj, for
// bench/peers/memory.mjs to run manifold-3d on the same pair.

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/test_meshes.h"

namespace {

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void WriteObj(const quilmora::Mesh& mesh, const std::string& path) {
    std::ofstream out(path);
    out.precision(17);
    for (const auto& p : mesh.points) {
        out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    }
    for (const auto& face : mesh.faces) {
        out << 'f';
        for (std::uint32_t index : face) {
            out << ' ' << index + 1;
        }
        out << '\n';
    }
}

} // namespace

int main(int argc, char** argv) {
    const long wanted = argc > 1 ? std::atol(argv[1]) : 250000;
    if (wanted < 8) {
        std::fprintf(stderr, "quilmora_api_memory: TRIANGLES must be 8 or more\n");
        return 2;
    }
    // 2 * around * tube triangles, around = 2 * tube.
    const int tube = static_cast<int>(std::lround(std::sqrt(static_cast<double>(wanted) / 4.0)));
    const quilmora::Mesh first = testmeshes::Torus(1.0, 0.4, 2 * tube, tube);
    quilmora::Mesh second = first;
    for (auto& p : second.points) {
        p = {p[0] + 0.7, p[2], -p[1]}; // a quarter turn about x: still counter-clockwise
    }
    if (argc > 2) {
        WriteObj(first, std::string(argv[2]) + "/first.obj");
        WriteObj(second, std::string(argv[2]) + "/second.obj");
    }
    const double before = PeakMiB();
    const auto start = std::chrono::steady_clock::now();
    const quilmora::Intersection cut = quilmora::Intersect(first, second, {});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("triangles %zu + %zu, status %s, common part %zu faces, %s, volume %.9g, %.2f s\n",
                first.faces.size(), second.faces.size(), quilmora::Message(cut.status),
                cut.common.faces.size(), cut.closed ? "closed" : "open",
                testmeshes::Volume(cut.common), seconds);
    std::printf("peak resident MiB: %.1f with the meshes, %.1f after the run\n", before, PeakMiB());
    return cut.status == quilmora::Status::Ok ? 0 : 1;
}
