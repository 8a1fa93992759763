/*
 * Carries one clipping run from options to report: the constructor does all the computing, and the
 * const methods afterwards only read what it stored. It makes or borrows a red and a blue unit,
 * bakes both to world space, combines the baked solids, then builds and checks one mesh of the
 * result. ResultGroups decides which face lists make up that result, and the mesh, the volume and
 * the closedness check all rest on its choice. The scene and the random generator are shared
 * global state, so clearing and seeding come before anything is built. Error() must be empty
 * before the report methods are called.
 */
#include "clip_run.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "api/catalogue_solid.h"
#include "clip3d/intersect_solids.h"
#include "explain_output.h"
#include "geometry/random.h"
#include "model/measure.h"
#include "model/solid.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace cliptool {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction, since the target duration counts in double: 1500 microseconds give 1.5, not
// 1.
double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

using OrderedJson = nlohmann::ordered_json;

// JSON has no NaN or infinity: such a value is written as null. Doubles are written as
// the shortest text that reads back as the same double.
OrderedJson Number(double value) {
    return std::isfinite(value) ? OrderedJson(value) : OrderedJson(nullptr);
}

OrderedJson Triple(double a, double b, double c) {
    return OrderedJson::array({Number(a), Number(b), Number(c)});
}

// The keys that describe one solid, appended in their documented order.
void AddSolid(OrderedJson& object, const std::list<CPlaneArea*>& faces, std::size_t vertices) {
    // ordered_json writes keys in the order they were first assigned, so moving one of these lines
    // changes the layout of the report.
    object["faces"] = faces.size();
    object["vertices"] = vertices;
    object["surface_area"] = Number(measure::SurfaceArea(faces));
    object["volume"] = Number(measure::EnclosedVolume(faces));
}

// The unit's shape as the catalogue names it: its code and name, null for a solid of
// no code (a mesh file's, named by its file).
OrderedJson UnitJson(const CGLObject& unit, const std::string& file, const CPlaneObject& baked) {
    OrderedJson json = OrderedJson::object();
    const char* shape = ShapeName(unit.m_ShapeCode);
    // A null shape name turns both code and shape into null, but the keys stay present; only
    // "file" is left out when it is empty.
    json["code"] = shape != nullptr ? OrderedJson(unit.m_ShapeCode) : OrderedJson(nullptr);
    json["shape"] = shape != nullptr ? OrderedJson(shape) : OrderedJson(nullptr);
    if (!file.empty()) {
        json["file"] = file;
    }
    json["rotation"] = Triple(unit.m_Rotation[0], unit.m_Rotation[1], unit.m_Rotation[2]);
    json["position"] = Triple(unit.m_Position.x, unit.m_Position.y, unit.m_Position.z);
    // Rotation and position come from the unit, but the counts, area and volume are measured on
    // the baked solid, after placement.
    AddSolid(json, baked.m_Faces, baked.m_Vertices.size());
    return json;
}

void Place(CGLObject& unit, const Placement& placement, const char* name) {
    for (int i = 0; i < 3; ++i) {
        unit.m_Rotation[i] = placement.rotation[i];
    }
    unit.m_Position = placement.position;
    unit.m_Name = name;
}

// The unit of a catalogue code, or of a mesh file's solid (no rand() draws for that one);
// null with the reason in error when the file does not give a closed solid.
std::unique_ptr<CGLObject> MakeUnit(const Placement& placement, const char* option,
                                    std::string& error) {
    // Catalogue codes apply only when there is neither a path nor a mesh. If both are given the
    // mesh is used, and the path serves just to name it in the error line and the report.
    if (placement.file.empty() && placement.mesh == nullptr) {
        return std::unique_ptr<CGLObject>(MakeUnitForCode(placement.code));
    }
    // Without Assimp (the WebAssembly build) a path reads nothing: the reader says so.
    quilmora::detail::CatalogueSolid read =
        placement.mesh != nullptr ? quilmora::detail::MakeCatalogueSolid(*placement.mesh)
                                  : quilmora::detail::ReadCatalogueSolid(placement.file);
    if (read.solid == nullptr) {
        error = std::string(option) + " '" + placement.file + "': " + read.error;
        return nullptr;
    }
    auto unit = std::make_unique<CGLObject>();
    unit->m_Kind = "PLANE_OBJ";
    // The unit holds its solid through a raw pointer, so release() hands it over; otherwise `read`
    // would delete the solid on return.
    unit->m_pSolid = read.solid.release();
    return unit;
}

} // namespace

const char* OperationName(SolidOperation operation) {
    switch (operation) {
    case SolidOperation::Intersection:
        return "intersection";
    case SolidOperation::Union:
        return "union";
    case SolidOperation::RedMinusBlue:
        return "difference";
    case SolidOperation::BlueMinusRed:
        return "blue_minus_red";
    }
    // Reached only by a value outside the enumerators; the switch has no default, which lets a
    // compiler point out a newly added operation that has no name here.
    return "unknown";
}

const char* OutcomeName(ClipOutcome outcome) {
    switch (outcome) {
    case ClipOutcome::RedInsideBlue:
        return "red_inside_blue";
    case ClipOutcome::BlueInsideRed:
        return "blue_inside_red";
    case ClipOutcome::CutWithRedPieces:
        return "cut";
    case ClipOutcome::CutWithoutRedPieces:
        return "cut_without_red_pieces";
    }
    return "unknown";
}

// Zero triangles count as an empty result and give no warning. With 3 boundary edges and no
// misoriented ones the text ends in "3 boundary edges, 0 misoriented edges"; non-manifold edges
// appear only in the JSON.
std::string OpenResultWarning(const mesh::MeshCheck& check) {
    if (check.closed || check.triangles == 0) {
        return {};
    }
    return "the common part is not closed: " + std::to_string(check.boundaryEdges) +
           " boundary edges, " + std::to_string(check.misorientedEdges) + " misoriented edges";
}

ClipRun::ClipRun(const Options& options) : m_Options(options) {
    ClearScene();
    // Seeding comes before ResetScene and MakeUnit so that whatever they draw repeats for the same
    // seed.
    SeedRandom(options.seed);
    if (options.scene) {
        ResetScene();
        for (long i = 0; i < options.ticks; ++i) {
            TimerStep();
        }
        g_pBlueUnit->m_bTransparent = 1;
        // Borrowed pointers: m_RedUnit and m_BlueUnit stay null in a scene run, and the pair is
        // gone after the next ClearScene.
        m_pRed = g_pRedUnit;
        m_pBlue = g_pBlueUnit;
    } else {
        // Red is made before blue, so a catalogue red takes its random draws first; swapping the
        // two would change the sequence each one gets. Returning early leaves the baked solids and
        // m_Out null, which is why Json() and Files() may not be called after an error.
        m_RedUnit = MakeUnit(options.red, "--red-file", m_Error);
        if (m_RedUnit == nullptr) {
            return;
        }
        m_RedUnit->m_pSolid->SetColor(0x0000FF);
        m_BlueUnit = MakeUnit(options.blue, "--blue-file", m_Error);
        if (m_BlueUnit == nullptr) {
            return;
        }
        m_BlueUnit->m_pSolid->SetColor(0xFF0000);
        Place(*m_RedUnit, options.red, "RED_UNIT");
        Place(*m_BlueUnit, options.blue, "BLUE_UNIT");
        m_pRed = m_RedUnit.get();
        m_pBlue = m_BlueUnit.get();
    }

    const Clock::time_point start = Clock::now();
    BakedPair pair = BakePairToWorld(*m_pRed, *m_pBlue);
    m_BakedRed = std::move(pair.red);
    m_BakedBlue = std::move(pair.blue);
    const Clock::time_point baked = Clock::now();
    if (options.explain) {
        const CPlaneObject& solid =
            options.explainSide == FaceSide::Red ? *m_BakedRed : *m_BakedBlue;
        const char* side = options.explainSide == FaceSide::Red ? "red" : "blue";
        // The cast makes a negative index huge, so the default of -1 is refused as well. For a
        // solid of 6 faces, 5 passes and 6 fails.
        if (static_cast<std::size_t>(options.explainFace) >= solid.m_Faces.size()) {
            m_Error = std::string("--explain: ") + side + " face " +
                      std::to_string(options.explainFace) + " is out of range (the baked " + side +
                      " solid has " + std::to_string(solid.m_Faces.size()) + " faces)";
            return;
        }
    }
    // Blue goes first here and in the explain calls below, the reverse of BakePairToWorld. Both
    // arguments have the same type, so a swap would compile without complaint.
    SolidsIntersection run =
        CombineSolids(*m_BakedBlue, *m_BakedRed, options.operation, options.candidates);
    m_InnerIsRed = run.innerIsRed;
    m_Outcome = run.outcome;
    m_DroppedChains = run.droppedChains;
    // An inner solid means there are no cut pieces: m_ResultRed and m_ResultBlue stay null, and
    // ResultGroups relies on that to tell the two cases apart.
    if (run.inner != nullptr) {
        m_Out = std::move(run.inner);
    } else {
        // The program shows each set of pieces as a unit holding a copy of it; the run
        // makes the same copies, so that its results are what the program shows and the
        // random sequence ends where a run in the program leaves it (15 draws a face).
        m_ResultRed = std::make_unique<CPlaneObject>();
        // The names cross over: the result called red holds blue's pieces, and the one called blue
        // holds red's. Json() states this as "pieces_of".
        m_ResultRed->AppendFaces(*run.bluePieces);
        if (!run.redPieces->m_Faces.empty()) {
            m_ResultBlue = std::make_unique<CPlaneObject>();
            m_ResultBlue->AppendFaces(*run.redPieces);
        }
        // Moved last, because the copy above still reads run.bluePieces.
        m_Out = std::move(run.bluePieces);
    }
    // The clip time includes copying the pieces, but not the mesh building, the check or the
    // explain passes that follow.
    const Clock::time_point clipped = Clock::now();
    m_BakeMs = Milliseconds(start, baked);
    m_ClipMs = Milliseconds(baked, clipped);
    // ResultGroups reads the outcome, m_Out and both results, so this has to wait until all of
    // them are set.
    m_ResultMesh = mesh::BuildResultMesh(ResultGroups());
    m_ResultCheck = mesh::CheckMesh(m_ResultMesh);
    if (options.explain) {
        m_Explained = RecordFaceSteps(*m_BakedBlue, *m_BakedRed, options.explainSide,
                                      options.explainFace, options.operation);
        // The cut faces are gathered for both sides, whichever side --explain names.
        m_CutRed = CutFaces(*m_BakedBlue, *m_BakedRed, FaceSide::Red, nullptr, options.operation);
        m_CutBlue = CutFaces(*m_BakedBlue, *m_BakedRed, FaceSide::Blue, nullptr, options.operation);
    }
}

ClipRun::~ClipRun() {
    // A scene run's pair lives in the scene list.
    ClearScene();
}

// The groups point at face lists owned by this run, so they must not outlive it. With both results
// null, a containment gives the inner solid as a single group, and any other outcome gives no
// group at all.
std::vector<mesh::MeshGroup> ClipRun::ResultGroups() const {
    std::vector<mesh::MeshGroup> groups;
    if (m_ResultRed == nullptr && m_ResultBlue == nullptr) {
        if (m_Outcome == ClipOutcome::RedInsideBlue || m_Outcome == ClipOutcome::BlueInsideRed) {
            groups.push_back({m_InnerIsRed ? "inner_red" : "inner_blue", &m_Out->m_Faces});
        }
        return groups;
    }
    if (m_ResultRed != nullptr) {
        groups.push_back({"result_red", &m_ResultRed->m_Faces});
    }
    if (m_ResultBlue != nullptr) {
        groups.push_back({"result_blue", &m_ResultBlue->m_Faces});
    }
    return groups;
}

// Follows the chosen operation, despite its name: for a union it adds up the union's pieces.
// Groups of 2.5 and 1.5 give 4.0, and no groups give 0.
double ClipRun::CommonVolume() const {
    double volume = 0.0;
    for (const mesh::MeshGroup& group : ResultGroups()) {
        volume += measure::EnclosedVolume(*group.faces);
    }
    return volume;
}

std::string ClipRun::Json() const {
    OrderedJson json = OrderedJson::object();
    json["mode"] = m_Options.scene ? "scene" : "pair";
    json["seed"] = m_Options.seed;
    // A pair run reports 0 ticks even if the options carry another number, since it runs no timer
    // steps.
    json["ticks"] = m_Options.scene ? m_Options.ticks : 0L;
    json["operation"] = OperationName(m_Options.operation);
    json["red"] = UnitJson(*m_pRed, m_Options.red.file, *m_BakedRed);
    json["blue"] = UnitJson(*m_pBlue, m_Options.blue.file, *m_BakedBlue);
    json["outcome"] = OutcomeName(m_Outcome);
    // After a cut this counts blue's pieces alone: with 4 pieces of blue and 3 of red it is 4, and
    // the red ones show up only under "results".
    json["out_faces"] = m_Out->m_Faces.size();
    json["dropped_chains"] = m_DroppedChains;
    OrderedJson results = OrderedJson::array();
    // Null results are skipped, so a containment writes an empty "results" array rather than
    // leaving the key out.
    for (const CPlaneObject* pieces : {m_ResultRed.get(), m_ResultBlue.get()}) {
        if (pieces == nullptr) {
            continue;
        }
        const CPlaneObject& solid = *pieces;
        const bool isFirst = pieces == m_ResultRed.get();
        OrderedJson result = OrderedJson::object();
        result["unit"] = isFirst ? "result_red" : "result_blue";
        result["pieces_of"] = isFirst ? "blue" : "red";
        AddSolid(result, solid.m_Faces, solid.m_Vertices.size());
        results.push_back(std::move(result));
    }
    json["results"] = std::move(results);
    json["volume"] = Number(CommonVolume());
    json["closed"] = m_ResultCheck.closed;
    json["boundary_edges"] = m_ResultCheck.boundaryEdges;
    json["misoriented_edges"] = m_ResultCheck.misorientedEdges;
    json["nonmanifold_edges"] = m_ResultCheck.nonmanifoldEdges;
    json["euler"] = m_ResultCheck.euler;
    json["bake_ms"] = Number(m_BakeMs);
    json["clip_ms"] = Number(m_ClipMs);
    if (m_Options.explain) {
        OrderedJson cut = OrderedJson::object();
        cut["red"] = m_CutRed;
        cut["blue"] = m_CutBlue;
        json["cut_faces"] = std::move(cut);
    }
    return json.dump(2) + "\n";
}

// Only builds the texts; writing them is left to the caller. Directory and name are joined with
// "/", and the result mesh is the one already checked in the constructor, so the files match the
// reported closedness.
std::vector<std::pair<std::string, std::string>> ClipRun::Files() const {
    const mesh::IndexedMesh red = mesh::BuildIndexedMesh({{"red", &m_BakedRed->m_Faces}});
    const mesh::IndexedMesh blue = mesh::BuildIndexedMesh({{"blue", &m_BakedBlue->m_Faces}});
    const mesh::IndexedMesh& result = m_ResultMesh;
    const std::string about =
        std::string("quilmora-clip, outcome ") + OutcomeName(m_Outcome) + ": ";
    std::vector<std::pair<std::string, std::string>> files;
    if (!m_Options.objDir.empty()) {
        const std::string& dir = m_Options.objDir;
        files.emplace_back(dir + "/red.obj", mesh::ObjText(red, about + "baked red input"));
        files.emplace_back(dir + "/blue.obj", mesh::ObjText(blue, about + "baked blue input"));
        files.emplace_back(dir + "/result.obj",
                           mesh::ObjText(result, about + "common part, one group per result unit"));
    }
    if (!m_Options.offDir.empty()) {
        const std::string& dir = m_Options.offDir;
        files.emplace_back(dir + "/red.off", mesh::OffText(red));
        files.emplace_back(dir + "/blue.off", mesh::OffText(blue));
        files.emplace_back(dir + "/result.off", mesh::OffText(result));
    }
    if (!m_Options.stlDir.empty()) {
        // The header holds 80 bytes: the short form of the OBJ comments.
        const std::string& dir = m_Options.stlDir;
        files.emplace_back(dir + "/red.stl", mesh::StlText(red, about + "baked red input"));
        files.emplace_back(dir + "/blue.stl", mesh::StlText(blue, about + "baked blue input"));
        files.emplace_back(dir + "/result.stl", mesh::StlText(result, about + "common part"));
    }
    // m_Explained is filled only when options.explain is set, so the SVG and JSON paths depend on
    // that flag.
    if (!m_Options.svgPath.empty()) {
        files.emplace_back(m_Options.svgPath, ExplainSvg(m_Explained));
    }
    if (!m_Options.explainJsonPath.empty()) {
        files.emplace_back(m_Options.explainJsonPath, ExplainJson(m_Explained));
    }
    return files;
}

} // namespace cliptool
