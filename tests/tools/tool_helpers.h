/*
 * Lets a test start the tool and judge it from outside. A test passes one TempDir to RunTool for
 * the captured streams and gives others to the tool as output directories. ReadText loads a
 * written file, ReadObj or ReadOff turns it into points and 0-based index rings, and
 * IsClosedByIndex and VolumeOf work on those. The readers report malformed text in the returned
 * mesh instead of failing the test, so `problems` or `ok` must be checked before the rest is used.
 */
#pragma once

// Helpers for the tool's tests: a scratch directory, running the tool as a child
// process (arguments passed as a vector, never through a shell), and reading back and
// checking the meshes it writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"

// POSIX leaves this declaration to the program. RunTool hands it on so that the child gets the
// test's own environment.
extern char** environ;

namespace tooltest {

class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quilmora-tool-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable buffer. If it fails, m_Path
        // stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data()) != nullptr) {
            m_Path = pattern;
        }
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!m_Path.empty()) {
            std::filesystem::remove_all(m_Path, ignored);
        }
    }
    // A copy would delete the directory while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

  private:
    std::string m_Path;
};

inline std::vector<std::string> ListNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadText(const std::string& path) {
    return childprocess::ReadAll(path);
}

using ToolResult = childprocess::Outcome;

// Runs the tool with stdout and stderr captured in files of `scratch`.
inline ToolResult RunTool(const std::vector<std::string>& args, const TempDir& scratch) {
    // The names are fixed, so runs that share a `scratch` must follow one another. Both files are
    // removed before returning, and callers work from the result alone.
    const std::string outPath = scratch / "stdout.txt";
    const std::string errPath = scratch / "stderr.txt";
    std::vector<std::string> argv = {QUILMORA_CLIP_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    ToolResult result = childprocess::Run(argv, environ, outPath, errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

struct ObjMesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<std::size_t>> faces; // 0-based
    // Parallel to `faces`: the name from the latest g line before that face, or empty if there was
    // none.
    std::vector<std::string> faceGroup;
    std::vector<std::string> groups;   // in file order
    std::vector<std::string> problems; // lines that do not read as v, f, g or #
};

inline ObjMesh ReadObj(const std::string& text) {
    ObjMesh mesh;
    std::istringstream lines(text);
    std::string line;
    std::string group;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag.empty() || tag[0] == '#') {
            continue;
        }
        if (tag == "v") {
            std::array<double, 3> p{};
            if (!(words >> p[0] >> p[1] >> p[2])) {
                mesh.problems.push_back(line);
            }
            // A malformed vertex is stored too, so that later face indices still refer to the
            // right points.
            mesh.points.push_back(p);
        } else if (tag == "g") {
            words >> group;
            mesh.groups.push_back(group);
        } else if (tag == "f") {
            std::vector<std::size_t> ring;
            long index = 0;
            while (words >> index) {
                // OBJ counts vertices from 1, and a face may only name vertices already read: with
                // 8 points, 8 is valid and becomes 7. A bad index is recorded but still stored, so
                // such rings must not be used to look up points.
                if (index < 1 || static_cast<std::size_t>(index) > mesh.points.size()) {
                    mesh.problems.push_back(line);
                }
                ring.push_back(static_cast<std::size_t>(index - 1));
            }
            mesh.faces.push_back(ring);
            mesh.faceGroup.push_back(group);
        } else {
            mesh.problems.push_back(line);
        }
    }
    return mesh;
}

struct OffMesh {
    std::size_t declaredPoints = 0, declaredFaces = 0;
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<std::size_t>> faces;
    bool ok = false;
};

// Reads whitespace-separated tokens, ignoring line breaks. Each early return leaves `ok` false
// with whatever was read so far.
inline OffMesh ReadOff(const std::string& text) {
    OffMesh mesh;
    std::istringstream in(text);
    std::string header;
    std::size_t edges = 0;
    if (!(in >> header) || header != "OFF" ||
        !(in >> mesh.declaredPoints >> mesh.declaredFaces >> edges)) {
        return mesh;
    }
    for (std::size_t i = 0; i < mesh.declaredPoints; ++i) {
        std::array<double, 3> p{};
        if (!(in >> p[0] >> p[1] >> p[2])) {
            return mesh;
        }
        mesh.points.push_back(p);
    }
    for (std::size_t i = 0; i < mesh.declaredFaces; ++i) {
        std::size_t n = 0;
        if (!(in >> n)) {
            return mesh;
        }
        std::vector<std::size_t> ring(n);
        for (std::size_t& index : ring) {
            if (!(in >> index) || index >= mesh.declaredPoints) {
                return mesh;
            }
        }
        mesh.faces.push_back(ring);
    }
    std::string rest;
    // Any token after the last declared face clears `ok`, so the declared counts must match the
    // content exactly.
    mesh.ok = !(in >> rest);
    return mesh;
}

// Closed and consistently oriented by index, as a mesh library wants it: every directed
// edge i -> j occurs once, and j -> i occurs once in another face.
inline ::testing::AssertionResult
IsClosedByIndex(const std::vector<std::vector<std::size_t>>& faces) {
    std::map<std::pair<std::size_t, std::size_t>, int> directed;
    for (const auto& ring : faces) {
        // A ring of two vertices would supply both i -> j and j -> i and so match itself.
        if (ring.size() < 3) {
            return ::testing::AssertionFailure() << "a face with " << ring.size() << " vertices";
        }
        for (std::size_t k = 0; k < ring.size(); ++k) {
            // The modulo closes the ring: 4, 5, 6 gives 4 -> 5, 5 -> 6 and 6 -> 4.
            ++directed[{ring[k], ring[(k + 1) % ring.size()]}];
        }
    }
    int bad = 0;
    std::ostringstream first;
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        // Catches boundaries (no reverse) and faces wound alike (an edge used twice). If 4 -> 5
        // occurs twice and 5 -> 4 once, both entries count as bad.
        if (count != 1 || back == directed.end() || back->second != 1) {
            if (bad++ == 0) {
                first << edge.first << " -> " << edge.second << " (" << count << " times, reverse "
                      << (back == directed.end() ? 0 : back->second) << " times)";
            }
        }
    }
    if (bad == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << bad << " of " << directed.size()
                                         << " directed edges unmatched, first " << first.str();
}

// Divergence theorem over index rings.
inline double VolumeOf(const std::vector<std::array<double, 3>>& points,
                       const std::vector<std::vector<std::size_t>>& faces) {
    double volume = 0.0;
    for (const auto& ring : faces) {
        // Fans each ring from its first vertex, so a quad gives two triangles, and adds the signed
        // volume of the tetrahedron each forms with the origin. The points (1,0,0), (0,1,0),
        // (0,0,1) give 1/6. The sum is the solid's volume only for a closed surface, positive when
        // wound outwards.
        for (std::size_t k = 1; k + 1 < ring.size(); ++k) {
            const auto& a = points[ring[0]];
            const auto& b = points[ring[k]];
            const auto& c = points[ring[k + 1]];
            volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0])) /
                      6.0;
        }
    }
    return volume;
}

} // namespace tooltest
