// The engine for the page: one clipping run of quilmora-clip's command line, in memory.
// The page passes the tool's own arguments, so a placement, a seed and a face to explain
// mean there what they mean to the tool, with its messages for bad values, and the run
// is the tool's (ClipRun): the same JSON, the same files, the same recorded face.

#include <cstdint>
#include <exception>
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
    return val::global("Float32Array").new_(val(emscripten::typed_memory_view(values.size(), values.data())));
}

val Ints(const std::vector<std::int32_t>& values) {
    return val::global("Int32Array").new_(val(emscripten::typed_memory_view(values.size(), values.data())));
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

// args: the tool's arguments, e.g. ["--red", "9", "--blue", "7", "--explain", "red:1"].
// Returns {error} for arguments the tool refuses, else {json, red, blue, files, steps}:
// files holds the common part as result.obj (text) and result.stl (bytes); steps is the
// recorded face's JSON with --explain, else empty.
val Clip(const val& jsArgs) {
    val out = val::object();
    try {
        std::vector<std::string> args = emscripten::vecFromJSArray<std::string>(jsArgs);
        // Files stay in memory: the tool checks that the folder can be written, and
        // Files() only names them.
        for (const char* option : {"--obj", "/tmp", "--stl", "/tmp"}) {
            args.emplace_back(option);
        }
        const cliptool::ParseResult parsed = cliptool::ParseOptions(args);
        if (!parsed.options) {
            out.set("error", parsed.error);
            return out;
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
        out.set("steps", parsed.options->explain ? cliptool::ExplainJson(run.Explained())
                                                 : std::string());
        out.set("svg", parsed.options->explain ? cliptool::ExplainSvg(run.Explained())
                                               : std::string());
    } catch (const std::exception& e) {
        out.set("error", std::string("the run failed: ") + e.what());
    }
    return out;
}

std::string Shapes() {
    return cliptool::ShapesJson();
}

} // namespace

EMSCRIPTEN_BINDINGS(quilmora) {
    emscripten::function("clip", &Clip);
    emscripten::function("shapes", &Shapes);
}
