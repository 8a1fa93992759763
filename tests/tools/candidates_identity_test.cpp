// The face index changes no run: with every face as candidates and with the hierarchy,
// a run gives the same JSON (by value, without times), the same OBJ and OFF bytes and
// leaves the generator at the same place. So does cutting the faces of a pass on several
// threads instead of one.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "clip3d/clip_faces.h"
#include "recorded_runs.h"

namespace {

using cliptool::Options;

Options Pair(int red, int blue, Vector_3D bluePosition,
             std::vector<double> blueRotation = {0, 0, 0},
             Vector_3D redPosition = Vector_3D(0, 0, 0)) {
    Options o;
    o.red.code = red;
    o.blue.code = blue;
    o.red.position = redPosition;
    o.blue.position = bluePosition;
    for (int i = 0; i < 3; ++i) {
        o.blue.rotation[i] = blueRotation[i];
    }
    return o;
}

std::vector<recorded::Case> Cases() {
    // Every ordered catalogue pair at three placements (one of them the same solid twice
    // where the codes agree) and seeded scenes.
    std::vector<recorded::Case> cases;
    for (const recorded::Case& c : recorded::Cases()) {
        if (!c.options.scene || c.options.seed % 5 == 0) {
            cases.push_back(c);
        }
    }
    const auto add = [&cases](const std::string& name, Options o) {
        o.objDir = "obj";
        o.offDir = "off";
        cases.push_back({name, o});
    };
    // Containment both ways, solids apart, touching and coplanar faces.
    add("sphere-holds-icosahedron", Pair(2, 12, Vector_3D(0, 0, 0), {10, 20, 30}));
    add("icosahedron-in-sphere", Pair(12, 2, Vector_3D(0.05f, 0, 0)));
    add("octahedron-in-sphere", Pair(2, 10, Vector_3D(0.1f, -0.1f, 0.05f)));
    add("apart", Pair(7, 2, Vector_3D(6, 0, 0), {37, 23, 61}));
    add("box-beside-box", Pair(1, 1, Vector_3D(0.5f, 0, 0)));
    add("cube-on-cube", Pair(9, 9, Vector_3D(0.25f, 0.25f, 0)));
    add("cube-touching-cube", Pair(9, 9, Vector_3D(1, 0, 0)));
    add("box-in-cube-plane", Pair(1, 9, Vector_3D(0, 0, 0.5f), {0, 0, 45}));
    // Seeded random placements of random pairs.
    const int codes[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12};
    std::mt19937 random(14);
    std::uniform_int_distribution<int> code(0, 9);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
    for (int k = 0; k < 60; ++k) {
        Options o = Pair(codes[code(random)], codes[code(random)],
                         Vector_3D(offset(random), offset(random), offset(random)),
                         {angle(random), angle(random), angle(random)});
        o.red.rotation[0] = angle(random);
        o.red.rotation[2] = angle(random);
        add("random-" + std::to_string(k), o);
    }
    return cases;
}

TEST(CandidatesIdentity, IndexedRunsEqualPlainRuns) {
    const std::vector<recorded::Case> cases = Cases();
    std::set<std::string> outcomes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The sanitizer build checks every seventh case.
        if (i % QUILMORA_IDENTITY_STRIDE != 0) {
            continue;
        }
        recorded::Case plain = cases[i];
        plain.options.candidates = FaceCandidates::EveryFace;
        recorded::Case indexed = cases[i];
        indexed.options.candidates = FaceCandidates::Indexed;
        const recorded::Outputs a = recorded::Run(plain);
        const recorded::Outputs b = recorded::Run(indexed);
        EXPECT_EQ(a.json, b.json) << cases[i].name;
        EXPECT_EQ(a.files, b.files) << cases[i].name;
        EXPECT_EQ(a.nextRand, b.nextRand) << cases[i].name;
        const auto j = tooljson::Parse(b.json);
        ASSERT_TRUE(j.has_value()) << cases[i].name;
        outcomes.insert(j->at("outcome").get<std::string>());
    }
    // The cases reach every way a run can go.
    if (QUILMORA_IDENTITY_STRIDE == 1) {
        EXPECT_EQ(outcomes, (std::set<std::string>{"red_inside_blue", "blue_inside_red", "cut",
                                                   "cut_without_red_pieces"}));
    }
}

// Every pass on threads, down to the smallest (blocks of one face), against every pass on
// the calling thread alone.
TEST(CandidatesIdentity, RunsOnThreadsEqualRunsOnOneThread) {
    const FaceThreads saved = GetFaceThreads();
    const std::vector<recorded::Case> cases = Cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (i % QUILMORA_IDENTITY_STRIDE != 0) {
            continue;
        }
        SetFaceThreads({1, 1});
        const recorded::Outputs serial = recorded::Run(cases[i]);
        SetFaceThreads({4, 1});
        const recorded::Outputs parallel = recorded::Run(cases[i]);
        EXPECT_EQ(serial.json, parallel.json) << cases[i].name;
        EXPECT_EQ(serial.files, parallel.files) << cases[i].name;
        EXPECT_EQ(serial.nextRand, parallel.nextRand) << cases[i].name;
    }
    SetFaceThreads(saved);
}

} // namespace
