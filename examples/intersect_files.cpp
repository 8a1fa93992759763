// intersect_files A B [OUT.obj]: the common part of the solids in two mesh files (OBJ,
// OFF, STL or PLY), told on one line; with OUT.obj also written there, each face with
// the input it came from as its group. Exit status 2 for a file that gives no solid.

#include <quilmora/quilmora.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// The volume a closed mesh bounds, from its faces as fans.
double Volume(const quilmora::Mesh& mesh) {
    double six = 0.0;
    for (const auto& face : mesh.faces) {
        const auto& a = mesh.points[face[0]];
        for (std::size_t k = 1; k + 1 < face.size(); ++k) {
            const auto& b = mesh.points[face[k]];
            const auto& c = mesh.points[face[k + 1]];
            six += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0]);
        }
    }
    return six / 6.0;
}

const char* OutcomeName(quilmora::Outcome outcome) {
    switch (outcome) {
    case quilmora::Outcome::Apart:
        return "apart";
    case quilmora::Outcome::FirstInsideSecond:
        return "first inside second";
    case quilmora::Outcome::SecondInsideFirst:
        return "second inside first";
    case quilmora::Outcome::Cut:
        return "cut";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: intersect_files A B [OUT.obj]\n");
        return 2;
    }
    quilmora::Mesh meshes[2];
    for (int i = 0; i < 2; ++i) {
        quilmora::MeshFile file = quilmora::ReadMeshFile(argv[i + 1]);
        if (file.status != quilmora::Status::Ok) {
            std::fprintf(stderr, "intersect_files: %s: %s\n", argv[i + 1], file.message.c_str());
            return 2;
        }
        meshes[i] = std::move(file.mesh);
    }
    const quilmora::Intersection cut = quilmora::Intersect(meshes[0], meshes[1], {});
    if (cut.status != quilmora::Status::Ok) {
        std::fprintf(stderr, "intersect_files: %s: %s\n",
                     cut.faultyInput >= 0 ? argv[cut.faultyInput + 1] : "run", cut.message.c_str());
        return 2;
    }
    std::printf("%s: %zu faces, volume %.9g, %s\n", OutcomeName(cut.outcome),
                cut.common.faces.size(), Volume(cut.common), cut.closed ? "closed" : "open");
    if (argc == 4) {
        std::ofstream out(argv[3]);
        for (const auto& p : cut.common.points) {
            out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        }
        for (int input = 0; input < 2; ++input) {
            out << "g from_" << (input == 0 ? "first" : "second") << '\n';
            for (std::size_t f = 0; f < cut.common.faces.size(); ++f) {
                if (cut.sources[f].input != input) {
                    continue;
                }
                out << 'f';
                for (std::uint32_t index : cut.common.faces[f]) {
                    out << ' ' << index + 1;
                }
                out << '\n';
            }
        }
        if (!out) {
            std::fprintf(stderr, "intersect_files: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
