// One clipping run on two catalogue solids placed from the fuzzer's bytes, as Start
// Clipping makes it: bake the red unit, then the blue one, and intersect them
// (IntersectSolids).
//
// Bytes: the two shape codes (indices into g_ShapeCodes), then per unit three rotation
// bytes and three position bytes. A rotation byte below 128 gives a multiple of 15
// degrees (so faces of the two solids often share planes, edges and corners), otherwise
// an angle with a fraction. A position byte is a signed step of 1/32 in -4 .. 4, exact
// in float, so faces can touch exactly.
//
// Besides crashes, leaks and undefined behaviour the target aborts when a result face
// is corrupt or leaves its source face's plane (the checks of the scene soak test).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "clip3d/intersect_solids.h"
#include "geometry/random.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/result_checks.h"

namespace {

int CodeCount() {
    int n = 0;
    while (g_ShapeCodes[n] >= 0) {
        ++n;
    }
    return n;
}

double Angle(uint8_t b) {
    if (b < 128) {
        return (b % 24) * 15.0;
    }
    return (b - 128) * 2.8125 + (b % 7) * 0.1;
}

void Place(CGLObject* unit, ByteReader& in) {
    for (double& angle : unit->m_Rotation) {
        angle = Angle(in.Byte());
    }
    unit->m_Position.x = in.Signed() / 32.0f;
    unit->m_Position.y = in.Signed() / 32.0f;
    unit->m_Position.z = in.Signed() / 32.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    SeedRandom(1);
    const int n = CodeCount();
    const int redCode = g_ShapeCodes[in.Byte() % n];
    const int blueCode = g_ShapeCodes[in.Byte() % n];
    std::unique_ptr<CGLObject> red(MakeUnitForCode(redCode));
    std::unique_ptr<CGLObject> blue(MakeUnitForCode(blueCode));
    Place(red.get(), in);
    Place(blue.get(), in);

    std::unique_ptr<CPlaneObject> bakedRed(red->BakeToWorld());
    std::unique_ptr<CPlaneObject> bakedBlue(blue->BakeToWorld());
    const SolidsIntersection run = IntersectSolids(*bakedBlue, *bakedRed);

    std::vector<std::string> problems;
    if (run.bluePieces != nullptr) {
        result_checks::CheckResultSolid(run.bluePieces.get(), "first result", problems);
    }
    if (run.outcome == ClipOutcome::CutWithRedPieces) {
        result_checks::CheckResultSolid(run.redPieces.get(), "second result", problems);
    }
    if (!problems.empty()) {
        std::fprintf(stderr, "IntersectSolids, codes %d and %d:\n", redCode, blueCode);
        for (const std::string& p : problems) {
            std::fprintf(stderr, "  %s\n", p.c_str());
        }
        std::abort();
    }
    return 0;
}
