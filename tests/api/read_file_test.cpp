// The mesh files: every format read back as the solid written, and each bad file of the
// table giving its status and one line, from the reader, from Validate and from the tool.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "api/catalogue_solid.h"
#include "model/measure.h"
#include "model/solid.h"
#include "support/child_process.h"
#include "support/test_meshes.h"

// Writes meshes out as OBJ, OFF, PLY and STL, stores them in a temporary directory that lives as
// long as one test, and compares what comes back with the mesh that went in. One table of damaged
// files serves both the library test and the tool test: Examine gives the reader's or the
// validator's verdict in this process, and the tool test expects the child process to print that
// same message. The last tests give the tool good files and read its JSON output. A Scratch must
// outlive each path taken from it, since its destructor deletes the directory with everything in
// it.
extern char** environ;

namespace {

using quilmora::Mesh;
using quilmora::Status;
using namespace testmeshes;

// Owns one directory under TMPDIR, or under /tmp when that variable is unset or empty. The path is
// stored only if mkdtemp succeeded.
class Scratch {
  public:
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/quilmora-files-XXXXXX";
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // the pattern holds the real name only after the call.
        if (mkdtemp(pattern.data()) != nullptr) {
            m_Path = pattern;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_Path, ignored);
    }
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string path = m_Path + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader or a child process opens the path. Binary mode keeps the STL bytes as
        // they are.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

  private:
    std::string m_Path;
};

// Polygons stay whole, one f line each. Seventeen significant digits bring a double back exactly.
std::string Obj(const Mesh& mesh) {
    std::ostringstream text;
    text.precision(17);
    for (const Point& p : mesh.points) {
        text << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    }
    for (const auto& face : mesh.faces) {
        text << 'f';
        for (std::uint32_t i : face) {
            // OBJ counts its vertices from 1, the mesh from 0: the face {0, 1, 8} becomes "f 1 2
            // 9".
            text << ' ' << i + 1;
        }
        text << '\n';
    }
    return text.str();
}

// Unlike Obj, the indices stay counted from 0 and each face line starts with its number of
// corners: {0, 1, 8} becomes "3 0 1 8". The last number of the count line is the edge count,
// written as 0.
std::string Off(const Mesh& mesh) {
    std::ostringstream text;
    text.precision(17);
    text << "OFF\n" << mesh.points.size() << ' ' << mesh.faces.size() << " 0\n";
    for (const Point& p : mesh.points) {
        text << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    }
    for (const auto& face : mesh.faces) {
        text << face.size();
        for (std::uint32_t i : face) {
            text << ' ' << i;
        }
        text << '\n';
    }
    return text.str();
}

// The header announces how many vertex and face lines follow, so both counts come from the mesh
// itself. The face lines have the same form as in Off.
std::string Ply(const Mesh& mesh) {
    std::ostringstream text;
    text.precision(17);
    text << "ply\nformat ascii 1.0\nelement vertex " << mesh.points.size()
         << "\nproperty float x\nproperty float y\nproperty float z\nelement face "
         << mesh.faces.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const Point& p : mesh.points) {
        text << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    }
    for (const auto& face : mesh.faces) {
        text << face.size();
        for (std::uint32_t i : face) {
            text << ' ' << i;
        }
        text << '\n';
    }
    return text.str();
}

// Each facet repeats the coordinates of its corners, as STL has no shared points; the reader has
// to weld them. The faces must already be triangles. Nine significant digits are enough to bring a
// float back exactly.
std::string AsciiStl(const Mesh& triangles) {
    std::ostringstream text;
    text.precision(9);
    text << "solid test\n";
    for (const auto& face : triangles.faces) {
        text << "facet normal 0 0 0\nouter loop\n";
        for (std::uint32_t i : face) {
            const Point& p = triangles.points[i];
            text << "vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        }
        text << "endloop\nendfacet\n";
    }
    text << "endsolid test\n";
    return text.str();
}

// Lowest byte first whatever the machine's own order, as binary STL wants: 300, which is 0x12C,
// goes out as 2C 01 00 00.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Copies the bit pattern through memcpy, so that PutU32 can set the byte order for floats too.
void PutFloat(std::string& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

// Binary STL with `claimed` triangles in its count, whatever it holds.
std::string BinaryStl(const Mesh& triangles, std::uint32_t claimed) {
    // The header is 80 spaces, so it does not begin with "solid", the word that opens an ASCII
    // STL. With the count the file has 84 bytes before its first triangle.
    std::string out(80, ' ');
    PutU32(out, claimed);
    for (const auto& face : triangles.faces) {
        // A zero normal, 12 bytes. With 36 bytes of corners and the 2 attribute bytes below, each
        // triangle takes 50 bytes.
        for (int i = 0; i < 3; ++i) {
            PutFloat(out, 0.0f);
        }
        for (std::uint32_t index : face) {
            for (double c : triangles.points[index]) {
                PutFloat(out, static_cast<float>(c));
            }
        }
        out += std::string(2, '\0');
    }
    return out;
}

std::string BinaryStl(const Mesh& triangles) {
    return BinaryStl(triangles, static_cast<std::uint32_t>(triangles.faces.size()));
}

TEST(ReadMeshFile, ReadsEveryFormatAsTheSolidWritten) {
    const Scratch dir;
    // Values exact in float, so that every format keeps them.
    const Mesh polygons = Moved(BoxWithHole(1.25, 0.5, 0.5), {0.5, -0.25, 2});
    // STL holds triangles only, so its two entries in the table expect the triangle count, while
    // the polygon formats must give the polygons back unsplit.
    const Mesh triangles = Triangulated(polygons);
    const double volume = Volume(polygons);
    const struct {
        std::string name;
        std::string content;
        std::size_t faces;
    } files[] = {{"hole.obj", Obj(polygons), polygons.faces.size()},
                 {"hole.off", Off(polygons), polygons.faces.size()},
                 {"hole.ply", Ply(polygons), polygons.faces.size()},
                 {"hole.stl", BinaryStl(triangles), triangles.faces.size()},
                 {"ascii.stl", AsciiStl(triangles), triangles.faces.size()},
                 {"CAPITALS.OBJ", Obj(triangles), triangles.faces.size()}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const quilmora::MeshFile read = quilmora::ReadMeshFile(dir.Write(file.name, file.content));
        // Ends the test at the first file that is not read, since the checks below need a mesh.
        ASSERT_EQ(read.status, Status::Ok) << read.message;
        EXPECT_EQ(read.mesh.points.size(), polygons.points.size()); // welded back
        EXPECT_EQ(read.mesh.faces.size(), file.faces);
        EXPECT_EQ(quilmora::Validate(read.mesh).status, Status::Ok);
        // The bound is relative to the volume, and so does not depend on the size of the shape.
        EXPECT_NEAR(Volume(read.mesh), volume, 1e-12 * volume);
    }
}

// The bad files: what the reader says, else what Validate says of what it read.
struct BadFile {
    std::string name;
    std::string content; // written unless the case is about a file that is not there
    Status status;
    // When left out it is empty, and an empty string is found in any message, so such an entry
    // tests the status and the form of the message only.
    std::string about = {}; // a part of the message
};

// Builds the same table on every call. Most entries spoil one thing in a good cube, so that a
// single fault decides the status; cube.txt spoils nothing but the extension.
std::vector<BadFile> BadFiles() {
    const Mesh cube = Cube(2);
    Mesh open = cube;
    // Without this triangle its three edges are each used by one face only.
    open.faces.pop_back();
    Mesh flipped = cube;
    // Swapping two corners reverses the triangle, which then runs along its edges in the same
    // direction as its neighbours do.
    std::swap(flipped.faces[4][1], flipped.faces[4][2]);
    Mesh fins = cube; // a triangle standing on the cube's edge 0-1: used by three faces
    fins.points.push_back({0, -3, -3});
    fins.faces.push_back({0, 1, 8});
    std::string nan = Obj(cube);
    // The first match is the first vertex, hence point 0 in the message. Its line "v x y z"
    // becomes "v nan x y z".
    nan.replace(nan.find("v "), 2, "v nan ");
    // The standard fixes the sequence of mt19937 for a given seed, so the garbage is the same on
    // every platform and in every call.
    std::mt19937 generator(2024);
    std::string garbage(4096, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(generator() & 0xFF);
    }
    // The claimed size, 84 + 50 x 42949673 = 2147483734, lies just above 2147483647, the largest
    // signed 32-bit number. The file really holds 84 + 50 x 12 = 684 bytes.
    std::string claim = BinaryStl(cube, 42949673); // 84 + 50 n bytes: 2 GB
    return {{"open.obj", Obj(open), Status::NotClosed, "(edge "},
            {"flipped.obj", Obj(flipped), Status::InconsistentOrientation},
            {"fin.obj", Obj(fins), Status::NonManifoldEdge},
            {"nan.obj", nan, Status::BadCoordinates, "(point 0)"},
            {"empty.obj", "", Status::Empty, "the file is empty"},
            {"comments.obj", "# nothing but a comment\n", Status::Empty},
            {"garbage.stl", garbage, Status::NotAMesh},
            {"garbage.ply", garbage, Status::NotAMesh},
            {"claim.stl", claim, Status::NotAMesh,
             "claims 42949673 triangles (2147483734 bytes) but the file has only 684 bytes"},
            {"cube.txt", Obj(cube), Status::NotAMesh},
            {"missing.obj", "", Status::CannotRead}};
}

// What the reader, then Validate, tell of a file.
quilmora::Validation Examine(const std::string& path) {
    const quilmora::MeshFile read = quilmora::ReadMeshFile(path);
    // A file the reader refuses keeps the reader's own status and message; Validate sees only
    // meshes that were read.
    if (read.status != Status::Ok) {
        return {read.status, read.message};
    }
    return quilmora::Validate(read.mesh);
}

TEST(ReadMeshFile, GivesEachBadFileItsStatusAndOneLine) {
    const Scratch dir;
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        const std::string path =
            bad.name == "missing.obj" ? dir / bad.name : dir.Write(bad.name, bad.content);
        const quilmora::Validation told = Examine(path);
        EXPECT_EQ(told.status, bad.status) << told.message;
        EXPECT_NE(told.message.find(bad.about), std::string::npos) << told.message;
        EXPECT_FALSE(told.message.empty());
        EXPECT_EQ(told.message.find('\n'), std::string::npos) << told.message;
        // The window's and the tool's way in says the same.
        const quilmora::detail::CatalogueSolid solid = quilmora::detail::ReadCatalogueSolid(path);
        // A refused file must leave no solid behind, whether the reader or Validate found the
        // fault.
        EXPECT_EQ(solid.solid, nullptr);
        EXPECT_EQ(solid.status, bad.status) << solid.error;
    }
}

TEST(ReadMeshFile, ADirectoryIsNoFile) {
    const Scratch dir;
    dir.Write("x", "");
    // The path exists, so the status cannot come from a missing entry.
    EXPECT_EQ(quilmora::ReadMeshFile(dir / "").status, Status::CannotRead);
}

// The tool's path comes first as argv[0]. The child gets this process's environment, and its two
// output streams go to files in the scratch directory.
childprocess::Outcome RunTool(const std::vector<std::string>& args, const Scratch& dir) {
    std::vector<std::string> argv = {QUILMORA_CLIP_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return childprocess::Run(argv, environ, dir / "stdout.txt", dir / "stderr.txt");
}

TEST(ToolMeshFiles, BadFileExitsTwoWithOneLineNamingTheFile) {
    const Scratch dir;
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        const std::string path =
            bad.name == "missing.obj" ? dir / bad.name : dir.Write(bad.name, bad.content);
        for (const char* side : {"--red-file", "--blue-file"}) {
            const bool red = std::string(side) == "--red-file";
            // The other side is a catalogue unit, so the file under test is the only input that
            // can fail.
            const childprocess::Outcome run =
                RunTool({side, path, red ? "--blue" : "--red", "9", "--obj", dir / ""}, dir);
            EXPECT_EQ(run.status, 2);
            EXPECT_TRUE(run.out.empty());
            const std::string expected = "quilmora-clip: " + std::string(side) + " '" + path +
                                         "': " + Examine(path).message + "\n";
            // Compares the whole error output, so a second line or a different wording from the
            // library's fails.
            EXPECT_EQ(run.err, expected);
            EXPECT_FALSE(std::filesystem::exists(dir / "result.obj"));
        }
    }
}

TEST(ToolMeshFiles, PlacesAFilesSolidAsACatalogueUnit) {
    const Scratch dir;
    // A cube of side 10 far away: scaled to side 3 about its centre, then placed by the
    // options, it spans [-1, 2] x [-1.5, 1.5] x [-1.5, 1.5]. The catalogue box (3 x 2 x 1)
    // at (1.5, 0.4, 0.25) spans [0, 3] x [-0.6, 1.4] x [-0.25, 0.75]: the common part is a
    // box of 2 x 2 x 1.
    const std::string path = dir.Write("cube.stl", BinaryStl(Moved(Cube(10), {100, 200, 300})));
    for (const char* turn : {"0,0,0", "90,0,0", "0,180,90"}) {
        SCOPED_TRACE(turn); // quarter turns leave the cube as it was
        const childprocess::Outcome run =
            RunTool({"--red-file", path, "--red-rot", turn, "--red-pos", "0.5,0,0", "--blue", "1",
                     "--blue-pos", "1.5,0.4,0.25"},
                    dir);
        // Stops here on failure, as the output is parsed as JSON next.
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["red"]["file"], path);
        EXPECT_TRUE(json["red"]["code"].is_null());
        EXPECT_NEAR(json["red"]["volume"].get<double>(), 27.0, 1e-4);
        // The common part runs from 0 to 2 in x, -0.6 to 1.4 in y and -0.25 to 0.75 in z: 2 x 2 x
        // 1 = 4.
        EXPECT_NEAR(json["volume"].get<double>(), 4.0, 1e-5);
        EXPECT_EQ(json["closed"], true);
    }
}

TEST(ToolMeshFiles, TakesBothSidesFromFiles) {
    const Scratch dir;
    // Each scaled to the catalogue's size, then placed: a sphere of radius 7 becomes one of
    // radius 1.5, inside the cube of side 3 about the origin.
    const std::string cube = dir.Write("cube.obj", Obj(Cube(1)));
    const std::string sphere = dir.Write("sphere.off", Off(Icosphere(7, 2)));
    // A turn about the centre keeps every corner within 1.5 of it, so the sphere stays inside the
    // cube.
    const childprocess::Outcome inside =
        RunTool({"--red-file", sphere, "--red-rot", "10,20,30", "--blue-file", cube}, dir);
    ASSERT_EQ(inside.status, 0) << inside.err;
    const nlohmann::json json = nlohmann::json::parse(inside.out);
    EXPECT_EQ(json["outcome"], "red_inside_blue");
    EXPECT_EQ(json["blue"]["file"], cube);
    // Moved by 1.2 in x, the sphere reaches to about 2.7, past the cube's face at 1.5, while its
    // centre stays inside: the surfaces must cross.
    const childprocess::Outcome cut =
        RunTool({"--red-file", sphere, "--red-pos", "1.2,0.3,0", "--blue-file", cube}, dir);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(nlohmann::json::parse(cut.out)["outcome"], "cut");
}

} // namespace
