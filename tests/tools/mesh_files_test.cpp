#include "mesh/result_mesh.h"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "clip_options.h"
#include "clip_run.h"
#include "model/face.h"
#include "model/measure.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"
#include "support/holed_solids.h"
#include "support/scene_guard.h"
#include "tool_helpers.h"

using mesh::BuildIndexedMesh;
using mesh::IndexedMesh;

namespace {

// Faces without an owner keep the points they take in their own pools.
class Faces {
  public:
    CPlaneArea* Add(std::initializer_list<Vector_3D> ring, Vector_3D normal) {
        m_Owned.push_back(std::make_unique<CPlaneArea>());
        CPlaneArea* face = m_Owned.back().get();
        for (const Vector_3D& p : ring) {
            face->AddNewVertexAtTail(std::make_unique<Vector_3D>(p));
        }
        face->m_Normal = normal;
        m_List.push_back(face);
        return face;
    }
    const std::list<CPlaneArea*>& List() const { return m_List; }

  private:
    std::vector<std::unique_ptr<CPlaneArea>> m_Owned;
    std::list<CPlaneArea*> m_List;
};

const Vector_3D kUp(0.0f, 0.0f, 1.0f);

// +1 when the indexed ring turns counter-clockwise about n.
int Winding(const IndexedMesh& mesh, const IndexedMesh::Face& face, Vector_3D n) {
    const auto& a = mesh.points[face.ring[0]];
    const auto& b = mesh.points[face.ring[1]];
    const auto& c = mesh.points[face.ring[2]];
    const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    const double dot =
        (uy * vz - uz * vy) * n.x + (uz * vx - ux * vz) * n.y + (ux * vy - uy * vx) * n.z;
    return dot > 0.0 ? 1 : -1;
}

} // namespace

TEST(IndexedMesh, WeldsPointsNearerThanTheToleranceAcrossFaces) {
    struct Case {
        float offset;
        std::size_t points;
    };
    // Two triangles of a unit square; the second one's copy of the diagonal is moved.
    for (const Case c : {Case{0.0f, 4}, Case{0.4e-5f, 4}, Case{0.9e-5f, 4}, Case{2e-5f, 6}}) {
        Faces faces;
        faces.Add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, kUp);
        faces.Add({{0, c.offset, 0}, {1, 1 + c.offset, 0}, {0, 1, 0}}, kUp);
        const IndexedMesh mesh = BuildIndexedMesh({{"square", &faces.List()}});
        EXPECT_EQ(mesh.points.size(), c.points) << c.offset;
        ASSERT_EQ(mesh.faces.size(), 2u);
    }
}

// Near points in neighbouring grid cells, on either side of a cell boundary at 0.
TEST(IndexedMesh, WeldsAcrossCellBoundaries) {
    Faces faces;
    faces.Add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kUp);
    faces.Add({{-3e-6f, -3e-6f, -3e-6f}, {0, 0, 1}, {1, 0, 0}}, Vector_3D(0, -1, 0));
    const IndexedMesh mesh = BuildIndexedMesh({{"g", &faces.List()}});
    EXPECT_EQ(mesh.points.size(), 4u);
    EXPECT_EQ(mesh.faces[1].ring[0], mesh.faces[0].ring[0]);
}

TEST(IndexedMesh, RingsAreWrittenCounterClockwiseAboutTheirNormals) {
    Faces faces;
    faces.Add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kUp);                  // with its normal
    faces.Add({{0, 0, 2}, {0, 1, 2}, {1.2f, 1.2f, 2}, {1, 0, 2}}, kUp); // against it
    const IndexedMesh mesh = BuildIndexedMesh({{"g", &faces.List()}});
    ASSERT_EQ(mesh.faces.size(), 2u);
    EXPECT_EQ(Winding(mesh, mesh.faces[0], kUp), 1);
    EXPECT_EQ(Winding(mesh, mesh.faces[1], kUp), 1);
    // Reversal keeps the first vertex and the cycle of the others.
    const std::vector<std::uint32_t> expected = {3, 6, 5, 4};
    EXPECT_EQ(mesh.faces[1].ring, expected);
}

TEST(IndexedMesh, SkipsFacesLeftWithFewerThanThreeIndices) {
    Faces faces;
    faces.Add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kUp);
    // 1.5e-5 apart, so one ring may hold both, but each is within 1e-5 of (0, 0, 0).
    faces.Add({{-0.75e-5f, 0, 0}, {0.75e-5f, 0, 0}, {0, 0, 1}}, Vector_3D(0, -1, 0));
    faces.Add({{5, 5, 5}, {6, 5, 5}}, kUp);
    faces.Add({}, kUp);
    const IndexedMesh mesh = BuildIndexedMesh({{"g", &faces.List()}});
    EXPECT_EQ(mesh.faces.size(), 1u);
}

TEST(IndexedMesh, ObjAndOffText) {
    Faces first, second;
    first.Add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kUp);
    second.Add({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, kUp);
    second.Add({{0.5f, 0.25f, 1}, {1, 0, 0}, {0, 1, 0}}, Vector_3D(1, 1, 0.5f));
    const IndexedMesh mesh = BuildIndexedMesh({{"one", &first.List()}, {"two", &second.List()}});

    const tooltest::ObjMesh obj = tooltest::ReadObj(mesh::ObjText(mesh, "a comment"));
    EXPECT_TRUE(obj.problems.empty());
    EXPECT_EQ(obj.points.size(), 5u);
    EXPECT_EQ(obj.groups, (std::vector<std::string>{"one", "two"}));
    ASSERT_EQ(obj.faces.size(), 3u);
    EXPECT_EQ(obj.faceGroup, (std::vector<std::string>{"one", "two", "two"}));
    EXPECT_EQ(obj.faces[0], (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(obj.faces[1], (std::vector<std::size_t>{1, 3, 2}));
    EXPECT_EQ(obj.points[4], (std::array<double, 3>{0.5, 0.25, 1.0}));

    const tooltest::OffMesh off = tooltest::ReadOff(mesh::OffText(mesh));
    ASSERT_TRUE(off.ok);
    EXPECT_EQ(off.points, obj.points);
    EXPECT_EQ(off.faces, obj.faces);
}

// Coordinates are written so that they read back as the same floats.
TEST(IndexedMesh, CoordinatesRoundTrip) {
    Faces faces;
    const Vector_3D odd(0.1f, -1.0f / 3.0f, 12345.678f);
    faces.Add({odd, {1e-7f, 2, 3}, {-4, 5.5f, 6}}, kUp);
    const tooltest::ObjMesh obj =
        tooltest::ReadObj(mesh::ObjText(BuildIndexedMesh({{"g", &faces.List()}}), ""));
    ASSERT_EQ(obj.points.size(), 3u);
    EXPECT_EQ(static_cast<float>(obj.points[0][0]), odd.x);
    EXPECT_EQ(static_cast<float>(obj.points[0][1]), odd.y);
    EXPECT_EQ(static_cast<float>(obj.points[0][2]), odd.z);
    EXPECT_EQ(static_cast<float>(obj.points[1][0]), 1e-7f);
}

// What a mesh library needs of the baked inputs: closed and oriented by index.
TEST(IndexedMesh, EveryBakedCatalogueSolidIsClosedByIndex) {
    for (int code : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12}) {
        std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
        ASSERT_NE(unit, nullptr);
        unit->m_Rotation[0] = 37.0;
        unit->m_Rotation[1] = 23.0;
        unit->m_Rotation[2] = 61.0;
        unit->m_Position = Vector_3D(0.3f, 0.9f, 0.2f);
        std::unique_ptr<CPlaneObject> baked(unit->BakeToWorld());
        ASSERT_NE(baked, nullptr);
        const IndexedMesh mesh = BuildIndexedMesh({{"solid", &baked->m_Faces}});
        std::vector<std::vector<std::size_t>> rings;
        std::vector<std::array<double, 3>> points;
        for (const auto& f : mesh.faces) {
            rings.emplace_back(f.ring.begin(), f.ring.end());
        }
        for (const auto& p : mesh.points) {
            points.push_back({p[0], p[1], p[2]});
        }
        EXPECT_TRUE(tooltest::IsClosedByIndex(rings)) << "code " << code;
        // The torus (code 7) has a hole through it: Euler characteristic 0, else 2.
        const mesh::MeshCheck check = mesh::CheckMesh(mesh);
        EXPECT_TRUE(check.closed) << "code " << code;
        EXPECT_EQ(check.boundaryEdges + check.misorientedEdges + check.nonmanifoldEdges, 0u)
            << "code " << code;
        EXPECT_EQ(check.euler, code == 7 ? 0 : 2) << "code " << code;
        const double volume = measure::EnclosedVolume(baked->m_Faces);
        EXPECT_GT(volume, 0.0) << code;
        EXPECT_NEAR(tooltest::VolumeOf(points, rings), volume, 1e-4 * volume) << "code " << code;
    }
}

namespace {

struct ReadBack {
    std::size_t faces = 0;
    double area = 0.0;
};

// The file read by Assimp (no post-processing): its face count and the summed areas of
// its polygons (each half its vector area).
ReadBack ReadWithAssimp(const std::string& text, const char* format) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(text.data(), text.size(), 0, format);
    ReadBack back;
    if (scene == nullptr) {
        ADD_FAILURE() << format << ": " << importer.GetErrorString();
        return back;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        back.faces += mesh->mNumFaces;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            aiVector3D sum(0, 0, 0);
            for (unsigned k = 0; k < face.mNumIndices; ++k) {
                const aiVector3D& a = mesh->mVertices[face.mIndices[k]];
                const aiVector3D& b = mesh->mVertices[face.mIndices[(k + 1) % face.mNumIndices]];
                sum += a ^ b;
            }
            back.area += 0.5 * sum.Length();
        }
    }
    return back;
}

} // namespace

// Faces with holes are written as triangles that a mesh library reads back as the same
// closed surface: plain faces stay one polygon each, the holed ones become triangles
// (each of the frame's two needs at least eight), and the area and volume are kept.
TEST(IndexedMesh, FacesWithHolesAreWrittenAsTheirTriangles) {
    for (bool holeWindsWithFace : {false, true}) {
        holed_solids::Frame frame(holeWindsWithFace, Vector_3D(0.25f, -3.0f, 2.0f));
        const IndexedMesh mesh = BuildIndexedMesh({{"frame", &frame.solid.m_Faces}});
        EXPECT_EQ(mesh.points.size(), 16u);
        EXPECT_EQ(mesh.faces.size(), 8u + 2u * 8u) << holeWindsWithFace;

        const std::string obj = mesh::ObjText(mesh, "frame");
        const tooltest::ObjMesh own = tooltest::ReadObj(obj);
        ASSERT_TRUE(own.problems.empty());
        EXPECT_TRUE(tooltest::IsClosedByIndex(own.faces)) << holeWindsWithFace;
        EXPECT_NEAR(tooltest::VolumeOf(own.points, own.faces), 3.0, 1e-5);
        const tooltest::OffMesh off = tooltest::ReadOff(mesh::OffText(mesh));
        ASSERT_TRUE(off.ok);
        EXPECT_EQ(off.faces, own.faces);

        for (const auto& [text, format] :
             {std::pair<std::string, const char*>{obj, "obj"}, {mesh::OffText(mesh), "off"}}) {
            const ReadBack back = ReadWithAssimp(text, format);
            EXPECT_EQ(back.faces, mesh.faces.size()) << format;
            EXPECT_NEAR(back.area, 18.0, 1e-5) << format;
        }
    }
}

// Binary STL as Assimp reads it: one triangle per record, the surface's area kept, for
// plain faces (the baked catalogue solids, fanned) and faces with holes (the frame).
TEST(IndexedMesh, StlIsReadBackAsTheSameTriangles) {
    struct Case {
        std::string name;
        const std::list<CPlaneArea*>* faces;
        double area;
    };
    holed_solids::Frame frame(false, Vector_3D(0.25f, -3.0f, 2.0f));
    std::vector<std::unique_ptr<CPlaneObject>> baked;
    std::vector<Case> cases = {{"frame", &frame.solid.m_Faces, 18.0}};
    for (int code : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12}) {
        std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
        ASSERT_NE(unit, nullptr);
        unit->m_Rotation[0] = 37.0;
        unit->m_Rotation[2] = 61.0;
        unit->m_Position = Vector_3D(0.3f, 0.9f, 0.2f);
        baked.emplace_back(unit->BakeToWorld());
        cases.push_back({"code " + std::to_string(code), &baked.back()->m_Faces,
                         measure::SurfaceArea(baked.back()->m_Faces)});
    }
    for (const Case& c : cases) {
        const IndexedMesh mesh = BuildIndexedMesh({{"solid", c.faces}});
        const std::string stl = mesh::StlText(mesh, "quilmora test");
        const std::size_t triangles = mesh::Triangulated(mesh).faces.size();
        ASSERT_EQ(stl.size(), 84 + 50 * triangles) << c.name;
        const ReadBack back = ReadWithAssimp(stl, "stl");
        EXPECT_EQ(back.faces, triangles) << c.name;
        EXPECT_NEAR(back.area, c.area, 1e-5 * c.area) << c.name;
    }
}

// Placements whose common part welding alone left open, by T-junctions and by gaps where
// the copies of a seam point part, or the engine by a misjudged vertex: closed now, told by the OFF
// file's own indices (every directed edge once, and once the other way), with the volume of the
// faces kept, and read back by Assimp with every face.
TEST(ResultMesh, PlacementsThatWeldingLeftOpenAreClosed) {
    SceneGuard guard;
    struct Case {
        std::string name;
        std::vector<std::string> args;
        bool sliver = false;
    };
    const std::vector<Case> cases = {
        {"box / sphere",
         {"--red", "1", "--blue", "2", "--red-rot",
          "240.25758803376274,117.01480160686884,68.30243329189366", "--blue-rot",
          "358.8707868455815,352.5134117646,224.66607204957575", "--blue-pos",
          "-0.06010289379528011,-1.5407691368543575,-1.6672020060516761"}},
        {"sphere / frustum",
         {"--red", "2", "--blue", "3", "--red-rot",
          "12.649441313722537,335.3688753569218,280.97699687553694", "--blue-rot",
          "315.46816035098766,64.80021041128633,197.9191059850655", "--blue-pos",
          "-0.7497114763094792,1.519547334047214,0.33111485915713335"}},
        // A ring of sphere vertices 7.5e-6 below the cone's base plane.
        {"sphere / cone, vertices by the base plane",
         {"--red", "2", "--blue", "4", "--blue-pos", "0,0,1.0364821"}},
        {"sphere / cone",
         {"--red", "2", "--blue", "4", "--red-rot", "0,0,0", "--blue-rot", "0,0,0", "--blue-pos",
          "0.3,0.2,1.2"}},
        // The sphere 0.002 into a face of the dodecahedron: the surfaces meet nearly
        // tangentially.
        {"dodecahedron / sphere, nearly tangent",
         {"--red", "11", "--blue", "2", "--blue-rot", "17,33,71", "--blue-pos", "0,0,-2.8899"},
         true},
        {"dodecahedron / sphere, a little deeper",
         {"--red", "11", "--blue", "2", "--blue-rot", "40,10,200", "--blue-pos", "0,0,-2.8719"},
         true},
        // A vertex of one solid 3e-4 to 1.3e-3 outside a face of the other, which the axis
        // rays took for inside: its faces were kept whole beside faces cut short of it.
        {"torus / tetrahedron, a torus vertex just outside",
         {"--red", "7", "--blue", "8", "--red-rot",
          "56.56734693035241,142.42935931319983,352.70605186362724", "--blue-rot",
          "56.933966975363816,265.928427066885,232.8536862810596", "--blue-pos",
          "1.0980756070866144,1.4401292663310459,0.38643712463234525"}},
        {"icosahedron / torus, a torus vertex just outside",
         {"--red", "12", "--blue", "7", "--red-rot",
          "240.69802681358658,334.3632602875633,293.54410714137543", "--blue-rot",
          "23.054794792849368,111.35018196479197,30.13122897611442", "--blue-pos",
          "0.24433161682142135,1.8872968293182728,0.6698884738762545"}},
        {"sphere / frustum, a sphere vertex just outside",
         {"--red", "2", "--blue", "3", "--red-rot",
          "62.70651495405588,51.10927872983842,31.783220278985716", "--blue-rot",
          "33.35756818083436,240.50889624369665,338.53666874187064", "--blue-pos",
          "0.658851226385881,-1.211513531732138,0.32433573682929406"}},
        {"torus / box",
         {"--red", "7", "--blue", "1", "--red-rot",
          "236.5785208166891,295.2591630123498,159.69132070421958", "--blue-rot",
          "36.4280890885455,200.7362605073927,54.05702609107748", "--blue-pos",
          "0.9552563064797219,0.43420988851499587,-1.3746600790731227"}},
        {"torus / torus",
         {"--red", "7", "--blue", "7", "--red-rot",
          "218.9302277748326,174.22699657944995,111.38892421902726", "--blue-rot",
          "256.652213609373,116.42026424735118,61.58491279970012", "--blue-pos",
          "-0.07062987004293397,0.21797340764771134,-2.248777507884915"}},
    };
    tooltest::TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--off", dir.Path(), "--obj", dir.Path()});
        const cliptool::ParseResult parsed = cliptool::ParseOptions(args);
        ASSERT_TRUE(parsed.options.has_value()) << c.name << ": " << parsed.error;
        const cliptool::ClipRun run(*parsed.options);
        std::string obj, off;
        for (const auto& [path, content] : run.Files()) {
            if (path == dir / "result.obj") {
                obj = content;
            } else if (path == dir / "result.off") {
                off = content;
            }
        }
        const tooltest::OffMesh read = tooltest::ReadOff(off);
        ASSERT_TRUE(read.ok) << c.name;
        ASSERT_FALSE(read.faces.empty()) << c.name;
        EXPECT_TRUE(tooltest::IsClosedByIndex(read.faces)) << c.name;
        EXPECT_TRUE(run.ResultCheck().closed) << c.name;
        // The volume stays within the agreement bench/peers asks of a result, except in
        // slivers thinner than the distances welding and pairing move points by (up to
        // 2e-3 where faces meet at a grazing angle): there within that times the area.
        const double volume = run.CommonVolume();
        double area = 0.0;
        for (const CPlaneObject* pieces : {run.ResultRed(), run.ResultBlue()}) {
            area += pieces != nullptr ? measure::SurfaceArea(pieces->m_Faces) : 0.0;
        }
        const double slack = c.sliver ? 2e-3 * area : std::max(1e-6 * volume, 1e-6 * area);
        EXPECT_NEAR(tooltest::VolumeOf(read.points, read.faces), volume, slack) << c.name;
        EXPECT_EQ(ReadWithAssimp(obj, "obj").faces, read.faces.size()) << c.name;
        // Assimp's OFF reader leaves out faces of more than nine corners (with a message
        // in its log); the pieces of large faces have more.
        const auto small = std::count_if(read.faces.begin(), read.faces.end(),
                                         [](const auto& ring) { return ring.size() <= 9; });
        EXPECT_EQ(ReadWithAssimp(off, "off").faces, static_cast<std::size_t>(small)) << c.name;
    }
}

// Each face of the common part names the place of the face it was made from in its group,
// also where a repair rewrote the rings: in these runs a ring ran out to a seam point's
// lone copy and back (a spike, closed over). Every corner of a face lies on the plane of
// the face it names, within the distance the pairing moves a corner by.
TEST(ResultMesh, EveryFaceNamesTheFaceItWasMadeFrom) {
    SceneGuard guard;
    const std::vector<std::vector<std::string>> cases = {
        {"--red", "3", "--blue", "3", "--blue-rot", "90,0,0"},
        {"--red", "7", "--blue", "7", "--blue-pos", "0.0001,0,0"},
    };
    for (const std::vector<std::string>& args : cases) {
        const cliptool::ParseResult parsed = cliptool::ParseOptions(args);
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        const cliptool::ClipRun run(*parsed.options);
        ASSERT_NE(run.ResultRed(), nullptr);
        ASSERT_NE(run.ResultBlue(), nullptr);
        const std::vector<mesh::MeshGroup> groups = {{"result_red", &run.ResultRed()->m_Faces},
                                                     {"result_blue", &run.ResultBlue()->m_Faces}};
        const IndexedMesh result = mesh::BuildResultMesh(groups);
        ASSERT_FALSE(result.faces.empty()) << args[1];
        std::size_t off = 0;
        for (const IndexedMesh::Face& face : result.faces) {
            const auto& list = *groups[face.group].faces;
            ASSERT_LT(face.source, list.size());
            const CPlaneArea& source = **std::next(list.begin(), face.source);
            for (std::uint32_t i : face.ring) {
                const auto& p = result.points[i];
                const double offset = source.m_Normal.x * p[0] + source.m_Normal.y * p[1] +
                                      source.m_Normal.z * p[2] - source.m_D;
                off += std::fabs(offset) > 2e-3 ? 1 : 0;
            }
        }
        EXPECT_EQ(off, 0u) << args[1] << " " << args[5];
    }
}

TEST(WriteFilesAtomically, WritesEveryFileOrNone) {
    tooltest::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    EXPECT_EQ(mesh::WriteFilesAtomically({{dir / "a.txt", "alpha"}, {dir / "b.txt", "beta"}}), "");
    EXPECT_EQ(tooltest::ListNames(dir.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(tooltest::ReadText(dir / "b.txt"), "beta");

    tooltest::TempDir other;
    const std::string problem = mesh::WriteFilesAtomically(
        {{other / "c.txt", "gamma"}, {other / "missing/d.txt", "delta"}});
    EXPECT_NE(problem.find("missing/d.txt"), std::string::npos) << problem;
    EXPECT_TRUE(tooltest::ListNames(other.Path()).empty());
}
