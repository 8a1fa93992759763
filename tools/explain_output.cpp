/*
 * Turns one recorded face into two texts: a standalone SVG picture and an indented JSON document.
 * Both entry points only read the FaceSteps they are given and build their result in memory, so
 * they can be called in either order. For the picture, Bounds collects the extent of the drawn
 * points, View turns that extent into a pixel mapping, and the layers are then appended from back
 * to front. The JSON keeps the recorded coordinates as they are, without the flip, scaling and
 * six-digit rounding of the picture.
 */
#include "explain_output.h"

#include "clip_run.h" // OperationName

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

namespace cliptool {
namespace {

using OrderedJson = nlohmann::ordered_json;
using Ring = std::vector<Vector_2D>;

// Formats a number for an SVG attribute with six significant digits, so 55.172413 becomes
// "55.1724". Negative zero would print as "-0" and is written as "0"; 32 characters hold the
// longest text that %.6g gives.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return std::string(text) == "-0" ? "0" : text;
}

// Frame coordinates to pixels. SVG's y axis points down; the frame's is drawn pointing up.
struct View {
    // x0 and y0 are the top left corner in flipped coordinates: Y negates p.y before subtracting
    // y0, so y0 has to come from values negated the same way, as Bounds stores them. Changing the
    // sign in one place only would push the drawing out of the picture.
    double x0 = 0.0, y0 = 0.0, scale = 1.0;
    double X(const Vector_2D& p) const { return (p.x - x0) * scale; }
    double Y(const Vector_2D& p) const { return (-p.y - y0) * scale; }
    std::string Point(const Vector_2D& p) const { return Num(X(p)) + "," + Num(Y(p)); }
    // Builds the value of a points attribute, "x,y x,y", with no leading space; an empty ring
    // gives an empty string.
    std::string Points(const Ring& ring) const {
        std::string text;
        for (const Vector_2D& p : ring) {
            text += (text.empty() ? "" : " ") + Point(p);
        }
        return text;
    }
};

// Makes text fit for XML content or a double-quoted attribute. Each input character is handled
// once, so the ampersand of an entity just written is not escaped again.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

struct Bounds {
    // The box starts inside out, so the first point added sets all four limits. The y limits are
    // kept for -p.y, to match View::Y: frame heights 0 to 10 give minY = -10 and maxY = 0.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void Add(const Vector_2D& p) {
        // The running limit is the first argument of std::min and std::max, so a NaN coordinate
        // compares false and leaves the limit as it was.
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, -p.y);
        maxY = std::max(maxY, -p.y);
    }
    void Add(const Ring& ring) {
        for (const Vector_2D& p : ring) {
            Add(p);
        }
    }
    // True until a point has been added, as the initial minimum of +infinity is above the maximum
    // of -infinity.
    bool Empty() const { return !(minX <= maxX); }
};

const char* SideName(FaceSide side) {
    return side == FaceSide::Red ? "red" : "blue";
}

// The switch has no default, so a compiler that checks enum switches can report a newly added
// phase; the return after it covers values with no case.
const char* PhaseName(StepPhase phase) {
    switch (phase) {
    case StepPhase::Section:
        return "section";
    case StepPhase::Frame:
        return "frame";
    case StepPhase::Crossings:
        return "crossings";
    case StepPhase::Walk:
        return "walk";
    case StepPhase::Lift:
        return "lift";
    }
    return "unknown";
}

// Points are written as bare [x, y] arrays in frame units, with y not flipped.
OrderedJson Json2(const Vector_2D& p) {
    return OrderedJson::array({p.x, p.y});
}

OrderedJson Json3(const Vector_3D& p) {
    return OrderedJson::array({p.x, p.y, p.z});
}

OrderedJson Rings2(const std::vector<Ring>& rings) {
    // Starting from an explicit array makes an empty list come out as []; a default-constructed
    // value would be null.
    OrderedJson out = OrderedJson::array();
    for (const Ring& ring : rings) {
        OrderedJson points = OrderedJson::array();
        for (const Vector_2D& p : ring) {
            points.push_back(Json2(p));
        }
        out.push_back(std::move(points));
    }
    return out;
}

OrderedJson Rings3(const std::vector<std::vector<Vector_3D>>& rings) {
    OrderedJson out = OrderedJson::array();
    for (const auto& ring : rings) {
        OrderedJson points = OrderedJson::array();
        for (const Vector_3D& p : ring) {
            points.push_back(Json3(p));
        }
        out.push_back(std::move(points));
    }
    return out;
}

} // namespace

// Works in two passes: the first measures the face, section and chords to fix the scale, the
// second writes the layers. SVG paints in document order, so the order of the groups below decides
// what covers what: the face lies at the back, the crossings and their labels on top.
std::string ExplainSvg(const FaceSteps& steps) {
    Bounds bounds;
    for (const Ring& ring : steps.faceRings) {
        bounds.Add(ring);
    }
    for (const Ring& ring : steps.sectionRings) {
        bounds.Add(ring);
    }
    for (const RecordedChord& chord : steps.chords) {
        bounds.Add(chord.framed[0]);
        bounds.Add(chord.framed[1]);
    }
    // With no points the limits are still infinite and would give unusable sizes, so a box from -1
    // to 1 stands in and the result is a valid blank picture.
    if (bounds.Empty()) {
        bounds.Add(Vector_2D(-1.0, -1.0));
        bounds.Add(Vector_2D(1.0, 1.0));
    }
    // The floor of 1e-6 keeps the scale finite when all points coincide.
    const double span = std::max({bounds.maxX - bounds.minX, bounds.maxY - bounds.minY, 1e-6});
    const double pad = 0.08 * span;
    View view;
    view.x0 = bounds.minX - pad;
    view.y0 = bounds.minY - pad;
    // The longer side, padding included, becomes 800 pixels. For a box 10 wide and 5 high, pad is
    // 0.8 and scale is 800 / 11.6, about 68.97, which gives w = 800 and h of about 455. One scale
    // serves both axes, so shapes are not distorted.
    view.scale = 800.0 / (span + 2.0 * pad);
    const double w = (bounds.maxX - bounds.minX + 2.0 * pad) * view.scale;
    const double h = (bounds.maxY - bounds.minY + 2.0 * pad) * view.scale;
    // Base stroke width in pixels. The other widths, the dashes and the crossing radius are
    // multiples of it, so they look the same whatever the size of the face.
    const double line = 1.2;
    const bool red = steps.side == FaceSide::Red;
    const char* faceColour = red ? "#d0343a" : "#2f5fd0";
    // The section and the chords are drawn in the opposite side's colour, which sets them apart
    // from the face's own outline.
    const char* otherColour = red ? "#2f5fd0" : "#d0343a";

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
           "\" viewBox=\"0 0 " + Num(w) + " " + Num(h) + "\">\n";
    const std::string title = std::string(SideName(steps.side)) + " face " +
                              std::to_string(steps.face) + " in its frame" +
                              (steps.valid ? "" : ": " + steps.error);
    // The error text may hold markup characters, so the title is escaped before it goes in.
    svg += "<title>" + Escape(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
           "\" fill=\"#ffffff\"/>\n";

    svg += "<g id=\"face\" fill=\"" + std::string(faceColour) +
           "\" fill-opacity=\"0.18\" stroke=\"" + faceColour + "\" stroke-width=\"" +
           Num(2.0 * line) + "\" stroke-linejoin=\"round\">\n";
    for (const Ring& ring : steps.faceRings) {
        svg += "<polygon class=\"face-ring\" points=\"" + view.Points(ring) + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g id=\"pieces\" fill=\"#e8b400\" fill-opacity=\"0.55\" fill-rule=\"evenodd\" "
           "stroke=\"#8a6a00\" stroke-width=\"" +
           Num(line) + "\">\n";
    for (const auto& piece : steps.pieces) {
        // All rings of a piece go into one path, because the even-odd rule only cuts a hole out of
        // subpaths of the same element. An outline with a hole reads "M.. L.. L.. Z M.. L.. L..
        // Z".
        std::string d;
        for (const Ring& ring : piece) {
            for (std::size_t i = 0; i < ring.size(); ++i) {
                d += (i == 0 ? (d.empty() ? "M" : " M") : " L") + Num(view.X(ring[i])) + " " +
                     Num(view.Y(ring[i]));
            }
            // An empty ring has written no move command, so it must not write a closing Z either.
            if (!ring.empty()) {
                d += " Z";
            }
        }
        svg += "<path class=\"piece\" d=\"" + d + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g id=\"section\" fill=\"none\" stroke=\"" + std::string(otherColour) +
           "\" stroke-width=\"" + Num(1.5 * line) + "\" stroke-dasharray=\"" + Num(4.0 * line) +
           " " + Num(2.0 * line) + "\">\n";
    for (const Ring& ring : steps.sectionRings) {
        svg += "<polygon class=\"section-ring\" points=\"" + view.Points(ring) + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g id=\"chords\" stroke=\"" + std::string(otherColour) + "\" stroke-opacity=\"0.5\" " +
           "stroke-width=\"" + Num(0.8 * line) + "\">\n";
    for (const RecordedChord& chord : steps.chords) {
        svg += "<line class=\"chord\" x1=\"" + Num(view.X(chord.framed[0])) + "\" y1=\"" +
               Num(view.Y(chord.framed[0])) + "\" x2=\"" + Num(view.X(chord.framed[1])) +
               "\" y2=\"" + Num(view.Y(chord.framed[1])) + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g id=\"fragments\" fill=\"none\" stroke=\"#1a8f3a\" stroke-width=\"" +
           Num(2.5 * line) + "\" stroke-opacity=\"0.8\" stroke-linecap=\"round\">\n";
    for (const Ring& fragment : steps.fragments) {
        svg += "<polyline class=\"fragment\" points=\"" + view.Points(fragment) + "\"/>\n";
    }
    svg += "</g>\n";

    const double font = 15.0;
    svg += "<g id=\"crossings\" font-family=\"sans-serif\" font-size=\"" + Num(font) + "\">\n";
    for (const RecordedCrossing& crossing : steps.crossings) {
        const char* colour = crossing.entering ? "#1a8f3a" : "#7a1f9a";
        svg += "<circle class=\"crossing\" cx=\"" + Num(view.X(crossing.at)) + "\" cy=\"" +
               Num(view.Y(crossing.at)) + "\" r=\"" + Num(4.0 * line) + "\" fill=\"" + colour +
               "\"/>\n";
        // The label offset is applied after the conversion to pixels, where y grows downwards, so
        // subtracting 6 moves the text up.
        svg += "<text class=\"crossing-label\" x=\"" + Num(view.X(crossing.at) + 6.0) + "\" y=\"" +
               Num(view.Y(crossing.at) - 6.0) + "\" fill=\"" + colour + "\">" +
               std::to_string(crossing.number) + (crossing.entering ? " in" : " out") + "</text>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

// The ordered JSON type writes keys in the order they are first assigned, so the order of the
// statements here is the order in the output. Nested arrays are built in locals and moved in,
// which avoids copying them.
std::string ExplainJson(const FaceSteps& steps) {
    OrderedJson json = OrderedJson::object();
    json["side"] = SideName(steps.side);
    json["face"] = steps.face;
    json["valid"] = steps.valid;
    // The "error" key is present only for an invalid face; readers should test "valid" first.
    if (!steps.valid) {
        json["error"] = steps.error;
    }
    json["cut"] = steps.cut;
    json["operation"] = OperationName(steps.operation);
    json["kept_part"] = steps.outsidePart ? "outside" : "inside";
    json["turned"] = steps.turned;
    // A braced list whose entries are all pairs starting with a string becomes a JSON object, so
    // this gives named members rather than an array.
    json["frame"] = {{"origin", Json3(steps.origin)},
                     {"x_axis", Json3(steps.axisX)},
                     {"y_axis", Json3(steps.axisY)},
                     {"normal", Json3(steps.normal)}};
    // Wraps the single 3D ring in a list to reuse Rings3, then takes it out again. The list has
    // exactly one entry, so at(0) works even for an empty ring, which gives [].
    json["face_ring"] = Rings3({steps.faceRing}).at(0);
    json["face_rings"] = Rings2(steps.faceRings);
    OrderedJson chords = OrderedJson::array();
    for (const RecordedChord& chord : steps.chords) {
        chords.push_back({{"other_face", chord.otherFace},
                          {"ends", {Json3(chord.ends[0]), Json3(chord.ends[1])}},
                          {"framed", {Json2(chord.framed[0]), Json2(chord.framed[1])}}});
    }
    json["chords"] = std::move(chords);
    json["section_rings"] = Rings2(steps.sectionRings);
    OrderedJson crossings = OrderedJson::array();
    for (const RecordedCrossing& crossing : steps.crossings) {
        crossings.push_back({{"number", crossing.number},
                             {"at", Json2(crossing.at)},
                             {"face_edge", crossing.edges.subject},
                             {"section_edge", crossing.edges.clip},
                             {"entering", crossing.entering}});
    }
    json["crossings"] = std::move(crossings);
    json["fragments"] = Rings2(steps.fragments);
    OrderedJson pieces = OrderedJson::array();
    for (const auto& piece : steps.pieces) {
        pieces.push_back(Rings2(piece));
    }
    json["pieces"] = std::move(pieces);
    OrderedJson lifted = OrderedJson::array();
    for (const auto& piece : steps.lifted) {
        lifted.push_back(Rings3(piece));
    }
    json["lifted"] = std::move(lifted);
    OrderedJson lists = OrderedJson::object();
    // Index 0 is written as "face" and index 1 as "section"; code that fills pointLists has to
    // keep that order.
    for (int l = 0; l < 2; ++l) {
        OrderedJson rings = OrderedJson::array();
        for (const auto& ring : steps.pointLists[l]) {
            OrderedJson entries = OrderedJson::array();
            for (const PointListEntry& entry : ring) {
                entries.push_back({{"at", Json2(entry.at)}, {"crossing", entry.crossing}});
            }
            rings.push_back(std::move(entries));
        }
        lists[l == 0 ? "face" : "section"] = std::move(rings);
    }
    json["point_lists"] = std::move(lists);
    OrderedJson list = OrderedJson::array();
    for (const RecordedStep& step : steps.steps) {
        list.push_back({{"phase", PhaseName(step.phase)},
                        {"text", step.text},
                        {"chords", step.chords},
                        {"section_rings", step.sectionRings},
                        {"frame", step.frame},
                        {"crossings", step.crossings},
                        {"fragments", step.fragments},
                        {"fragment_points", step.fragmentPoints},
                        {"pieces", step.pieces},
                        {"lifted", step.lifted},
                        {"list", step.list},
                        {"ring", step.ring},
                        {"entry", step.entry}});
    }
    json["steps"] = std::move(list);
    // Indents by two spaces. The library writes infinities and NaN as null, since JSON has no
    // notation for them.
    return json.dump(2) + "\n";
}

} // namespace cliptool
