// The engine for the page: one clipping run of quilmora-clip's command line, in memory.
// The page passes the tool's own arguments, so a placement, a seed and a face to explain
// mean there what they mean to the tool, with its messages for bad values, and the run
// is the tool's (ClipRun): the same JSON, the same files, the same recorded face.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "clip_options.h"
#include "clip_run.h"
#include "explain_output.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

using emscripten::val;

val Bytes(const std::string& content) {
    const val view = val(emscripten::typed_memory_view(
        content.size(), reinterpret_cast<const std::uint8_t*>(content.data())));
    return val::global("Uint8Array").new_(view); // a copy: the view dies with content
}

val Floats(const std::vector<float>& values) {
    return val::global("Float32Array")
        .new_(val(emscripten::typed_memory_view(values.size(), values.data())));
}

val Ints(const std::vector<std::int32_t>& values) {
    return val::global("Int32Array")
        .new_(val(emscripten::typed_memory_view(values.size(), values.data())));
}

// A baked solid as triangles for the view: each face's ring as a fan (the catalogue's
// faces are convex), with the index of the face each triangle comes from, for picking.
val Triangles(const CPlaneObject& solid) {
    std::vector<float> corners;
    std::vector<std::int32_t> faceOf;
    int index = 0;
    for (const CPlaneArea* face : solid.m_Faces) {
        const std::vector<const Vector_3D*> ring(face->m_Vertices.begin(), face->m_Vertices.end());
        for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
            for (const Vector_3D* p : {ring[0], ring[i], ring[i + 1]}) {
                corners.insert(corners.end(), {p->x, p->y, p->z});
            }
            faceOf.push_back(index);
        }
        ++index;
    }
    val out = val::object();
    out.set("positions", Floats(corners));
    out.set("faceOf", Ints(faceOf));
    out.set("faces", index);
    return out;
}

// A mesh from the page: {points: Float64Array of x, y, z, faces: Uint32Array of corner
// indices, counts: Uint32Array of corners per face}.
std::shared_ptr<const quilmora::Mesh> MeshOf(const val& js) {
    auto mesh = std::make_shared<quilmora::Mesh>();
    const std::vector<double> xyz = emscripten::convertJSArrayToNumberVector<double>(js["points"]);
    const std::vector<std::uint32_t> corners =
        emscripten::convertJSArrayToNumberVector<std::uint32_t>(js["faces"]);
    const std::vector<std::uint32_t> counts =
        emscripten::convertJSArrayToNumberVector<std::uint32_t>(js["counts"]);
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        mesh->points.push_back({xyz[i], xyz[i + 1], xyz[i + 2]});
    }
    std::size_t at = 0;
    for (const std::uint32_t count : counts) {
        if (at + count > corners.size()) {
            break; // the page's own arrays; a short list ends the faces
        }
        mesh->faces.emplace_back(corners.begin() + at, corners.begin() + at + count);
        at += count;
    }
    return mesh;
}

// args: the tool's arguments, e.g. ["--red", "9", "--blue", "7", "--explain", "red:1"];
// meshes: {red, blue}, either a mesh (MeshOf) for a side given as --red-file NAME or
// --blue-file NAME, whose solid it is then (the page reads the files, the tool's run
// takes the meshes as it takes a file's). Returns {error} for arguments or meshes the
// tool refuses, else {json, red, blue, files, steps, svg}: files holds the common part
// as result.obj (text) and result.stl (bytes); steps is the recorded face's JSON with
// --explain (svg its picture), else empty.
val Clip(const val& jsArgs, const val& meshes) {
    val out = val::object();
    try {
        std::vector<std::string> args = emscripten::vecFromJSArray<std::string>(jsArgs);
        // Files stay in memory: the tool checks that the folder can be written, and
        // Files() only names them.
        for (const char* option : {"--obj", "/tmp", "--stl", "/tmp"}) {
            args.emplace_back(option);
        }
        cliptool::ParseResult parsed = cliptool::ParseOptions(args);
        if (!parsed.options) {
            out.set("error", parsed.error);
            return out;
        }
        for (const char* side : {"red", "blue"}) {
            cliptool::Placement& placement =
                side[0] == 'r' ? parsed.options->red : parsed.options->blue;
            if (!placement.file.empty() && !meshes.isUndefined() && !meshes.isNull() &&
                !meshes[side].isUndefined() && !meshes[side].isNull()) {
                placement.mesh = MeshOf(meshes[side]);
            }
        }
        const cliptool::ClipRun run(*parsed.options);
        if (!run.Error().empty()) {
            out.set("error", run.Error());
            return out;
        }
        out.set("error", std::string());
        out.set("json", run.Json());
        out.set("red", Triangles(run.BakedRed()));
        out.set("blue", Triangles(run.BakedBlue()));
        val files = val::object();
        for (const auto& [path, content] : run.Files()) {
            const std::string name = path.substr(path.rfind('/') + 1);
            if (name == "result.obj") {
                files.set(name, content);
            } else if (name == "result.stl") {
                files.set(name, Bytes(content));
            }
        }
        out.set("files", files);
        out.set("steps",
                parsed.options->explain ? cliptool::ExplainJson(run.Explained()) : std::string());
        out.set("svg",
                parsed.options->explain ? cliptool::ExplainSvg(run.Explained()) : std::string());
    } catch (const std::exception& e) {
        out.set("error", std::string("the run failed: ") + e.what());
    }
    return out;
}

std::string Shapes() {
    return cliptool::ShapesJson();
}

// What the page says of a file that neither of its loaders reads.
std::string NotAMeshMessage() {
    return quilmora::Message(quilmora::Status::NotAMesh);
}

} // namespace

EMSCRIPTEN_BINDINGS(quilmora) {
    emscripten::function("clip", &Clip);
    emscripten::function("shapes", &Shapes);
    emscripten::function("notAMeshMessage", &NotAMeshMessage);
}
