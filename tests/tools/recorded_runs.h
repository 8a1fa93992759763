#pragma once

// Recorded clipping runs: a fixed list of headless runs (every ordered catalogue pair at
// three placements, and seeded scenes) reduced to one line each, so that a change that
// must not alter any result can be checked against the lines recorded before it.
//
// A line holds fingerprints (64-bit FNV-1a) of the run's JSON, compared by value without
// the two times (numbers read as doubles, keys in order), of its OBJ files and of its OFF
// files, and the generator's next value after the run: the number of draws a run makes
// is behaviour too.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "clip_options.h"
#include "clip_run.h"
#include "geometry/random.h"
#include "tool_json.h"

namespace recorded {

struct Case {
    std::string name;
    cliptool::Options options;
};

inline std::uint64_t Fnv1a(const std::string& bytes, std::uint64_t hash = 1469598103934665603ull) {
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

inline std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

using tooljson::CanonicalJson;

inline std::vector<Case> Cases() {
    const int codes[] = {1, 2, 3, 4, 7, 8, 9, 10, 11, 12};
    struct Place {
        double redRot[3];
        Vector_3D redPos;
        double blueRot[3];
        Vector_3D bluePos;
    };
    const Place places[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, {37, 23, 61}, {0.3f, 0.9f, 0.2f}},
        {{15, -40, 75}, {-0.2f, 0.1f, 0.35f}, {-120, 55, 10}, {0.45f, -0.6f, -0.25f}},
    };
    std::vector<Case> cases;
    for (const int red : codes) {
        for (const int blue : codes) {
            for (int p = 0; p < 3; ++p) {
                Case c;
                c.name = "pair-" + std::to_string(red) + "-" + std::to_string(blue) + "-p" +
                         std::to_string(p);
                c.options.red.code = red;
                c.options.blue.code = blue;
                for (int i = 0; i < 3; ++i) {
                    c.options.red.rotation[i] = places[p].redRot[i];
                    c.options.blue.rotation[i] = places[p].blueRot[i];
                }
                c.options.red.position = places[p].redPos;
                c.options.blue.position = places[p].bluePos;
                cases.push_back(c);
            }
        }
    }
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Case c;
        c.options.scene = true;
        c.options.seed = seed;
        c.options.ticks = static_cast<long>((seed * 7) % 45);
        c.name = "scene-" + std::to_string(seed) + "-t" + std::to_string(c.options.ticks);
        cases.push_back(c);
    }
    for (Case& c : cases) {
        c.options.objDir = "obj";
        c.options.offDir = "off";
    }
    return cases;
}

struct Outputs {
    std::string json; // canonical, without the times
    std::vector<std::pair<std::string, std::string>> files;
    int nextRand = 0;
};

inline Outputs Run(const Case& c) {
    Outputs out;
    {
        cliptool::ClipRun run(c.options);
        // Every recorded run is an intersection, recorded before the JSON named its
        // operation: the name is checked here and left out of the fingerprint.
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.Json());
        EXPECT_EQ(json.at("operation"), "intersection");
        json.erase("operation");
        out.json = tooljson::Canonical(json);
        out.files = run.Files();
        out.nextRand = NextRandom();
    }
    return out;
}

inline std::string Line(const Case& c, const Outputs& out) {
    std::uint64_t obj = Fnv1a(""), off = Fnv1a("");
    for (const auto& [path, content] : out.files) {
        const bool isObj = path.size() > 4 && path.compare(path.size() - 4, 4, ".obj") == 0;
        std::uint64_t& hash = isObj ? obj : off;
        hash = Fnv1a(content, Fnv1a(path + '\n', hash));
    }
    return c.name + " json=" + Hex(Fnv1a(out.json)) + " obj=" + Hex(obj) + " off=" + Hex(off) +
           " rand=" + std::to_string(out.nextRand);
}

} // namespace recorded
