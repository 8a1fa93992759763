// The clipper's walks over prepared regions against the walks as they were
// (reference_clip.h): the same crossings, fragments, observer reports, result rings and
// pieces, point by point and bit by bit, on rings made to sit where the shortcuts could
// differ: points exactly at the tolerance and at the reaches of the near tests, collinear
// runs, repeated points and objects, touching rings, holes, long edges nearly along each
// other, edges just beyond the distance at which a clip edge is passed over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "clip2d/clip_observer.h"
#include "clip2d/crossings.h"
#include "clip2d/intersect.h"
#include "clip2d/polygon.h"
#include "reference_clip.h"
#include "ring_checks.h"

namespace {

using clip2d_test::AddRing;
using clip2d_test::Coords;
using clip2d_test::Describe;

// An operand: its own ring and child rings (holes, or further rings of the region).
struct Region {
    // The test that fills a ring point by point starts from an empty Region, and the constructor
    // below needs at least a ring, so the default one has to be spelled out.
    Region() = default;
    // Left implicit so that the case tables can write an operand in plain braces. {Square(0, 0,
    // 4), {Square(1, 1, 2)}} is a ring from 0 to 4 with one child from 1 to 3, and {Square(0, 0,
    // 2)} has no children.
    Region(Coords own, std::vector<Coords> more = {})
        : ring(std::move(own)), children(std::move(more)) {}
    Coords ring;
    std::vector<Coords> children;
};

// Gives every point seen a name: operand points by where they were made, others (the
// crossings) by the order in which they are first seen, each with its exact coordinates
// and recorded edges.
class Names {
  public:
    // To be called once the polygon is built and before a report or result is written, or its
    // points would be taken for crossings. The count runs on from the own ring through the
    // children, depth first, so two operands built alike get the same names although their points
    // lie at different addresses.
    void Operand(const Polygon_2D& polygon, const std::string& prefix) {
        int k = 0;
        AddRingNames(polygon, prefix, k);
    }

    // Asking for a name can also give one: a point not met before becomes x0, x1 and so on. The
    // names thus carry the order of discovery, and two walks that find the same crossings in
    // another order give different text.
    std::string Of(const Vector_2D* p) {
        auto it = m_Names.find(p);
        if (it == m_Names.end()) {
            it = m_Names.emplace(p, "x" + std::to_string(m_Next++)).first;
        }
        char text[160];
        // %a writes a double in hexadecimal without rounding, so comparing the strings tells apart
        // values that differ in the last bit, and 0.0 from -0.0. The recorded edges are read at
        // the time of the call, so one point can be written differently in two reports.
        std::snprintf(text, sizeof text, "%s(%a,%a;%d,%d)", it->second.c_str(), p->x, p->y,
                      p->m_Edges.subject, p->m_Edges.clip);
        return text;
    }

    // Writes the points in list order, starting at the first, so a ring that is the same but
    // turned to begin elsewhere counts as different. An empty ring gives "[]".
    std::string Ring(const Polygon_2D& polygon) {
        std::string out = "[";
        for (const Vector_2D* p : polygon.m_Vertices) {
            out += Of(p) + " ";
        }
        return out + "]";
    }

    // The ring, then each child's region, depth first.
    std::string Region(const Polygon_2D& polygon) {
        std::string out = Ring(polygon);
        for (const Polygon_2D* child : polygon.m_Children) {
            out += "{" + Region(*child) + "}";
        }
        return out;
    }

  private:
    void AddRingNames(const Polygon_2D& polygon, const std::string& prefix, int& k) {
        for (const Vector_2D* p : polygon.m_Vertices) {
            // emplace leaves an existing entry alone, so an object listed twice keeps its first
            // name, while k still moves on.
            m_Names.emplace(p, prefix + std::to_string(k++));
        }
        for (const Polygon_2D* child : polygon.m_Children) {
            AddRingNames(*child, prefix, k);
        }
    }

    // Keyed by address: the points must stay alive as long as the names are in use, since a new
    // point at a freed address would inherit the old name.
    std::unordered_map<const Vector_2D*, std::string> m_Names;
    int m_Next = 0;
};

// Every report, written out with the names above.
class Recorder : public ClipObserver {
  public:
    // Keeps a reference, so the Names object must outlive the recorder. It is shared with the code
    // that writes the final result, which lets a crossing carry the same name in the reports and
    // in the result.
    explicit Recorder(Names& names) : m_Names(names) {}
    std::vector<std::string> lines;

    // Reports are turned into text at once and hold no pointers, so later changes to the polygons
    // do not alter the lines already recorded.
    void WalkBegun(Polygon_2D& subject, Polygon_2D& clip) override {
        lines.push_back("walk " + m_Names.Region(subject) + " in " + m_Names.Region(clip));
    }
    void CrossingFound(const Vector_2D& crossing) override {
        lines.push_back("crossing " + m_Names.Of(&crossing));
    }
    void FragmentBegun(const Polygon_2D& fragment) override {
        lines.push_back("begun " + m_Names.Ring(fragment));
    }
    void Stretch(const Vector_2D& from, const Vector_2D& to, bool kept) override {
        lines.push_back(std::string(kept ? "kept " : "dropped ") + m_Names.Of(&from) + " " +
                        m_Names.Of(&to));
    }
    void FragmentClosed(const Polygon_2D& fragment) override {
        lines.push_back("closed " + m_Names.Ring(fragment));
    }
    void FragmentsJoined(const Polygon_2D& fragment, const Polygon_2D& absorbed,
                         bool reversed) override {
        lines.push_back("joined " + m_Names.Ring(fragment) + " " + m_Names.Ring(absorbed) +
                        (reversed ? " reversed" : ""));
    }
    void LoopSplitOff(const Polygon_2D& chain, const Polygon_2D& loop) override {
        lines.push_back("loop " + m_Names.Ring(chain) + " " + m_Names.Ring(loop));
    }
    void ChainDropped(const Polygon_2D& chain) override {
        lines.push_back("dropped chain " + m_Names.Ring(chain));
    }
    void PieceFound(const Polygon_2D& piece) override {
        lines.push_back("piece " + m_Names.Region(piece));
    }

  private:
    Names& m_Names;
};

// Fills an empty polygon. Children go one level deep and in the order given, which is what keeps
// the point names equal between two builds of the same Region.
void Build(Polygon_2D& polygon, const Region& region) {
    AddRing(polygon, region.ring);
    for (const Coords& child : region.children) {
        AddRing(*polygon.NewChild(), child);
    }
}

// What one run leaves behind as plain text, so that it can be compared after the polygons of that
// run are gone.
struct Outcome {
    std::vector<std::string> lines;
    std::string result;
};

// One clip, by the clipper or by the reference, with every report and the result written
// out; the pieces are reported by SplitIntoPieces.
Outcome Clip(const Region& section, const Region& face, bool reference) {
    // Each run builds its own operands. The clip takes them by non-const pointer and they are
    // written out afterwards, so operands shared between the runs could carry the effects of the
    // first into the second.
    Polygon_2D s;
    Polygon_2D f;
    Build(s, section);
    Build(f, face);
    Names names;
    names.Operand(s, "s");
    names.Operand(f, "f");
    Recorder recorder(names);
    // The result is owned here and, being declared after the operands, is destroyed before them.
    // It is dereferenced without a null check, so both clippers have to return an object even when
    // the operands are disjoint.
    std::unique_ptr<Polygon_2D> result(reference ? reference_clip::Intersect(&s, &f, &recorder)
                                                 : IntersectPolygons(&s, &f, &recorder));
    // Both runs go through the same split, with the same recorder, so the piece reports follow the
    // clip reports in one list. It comes before the result is written out, so the text shows the
    // region as the split leaves it.
    SplitIntoPieces(*result, &recorder);
    return {recorder.lines,
            names.Region(*result) + " cleaned " + names.Region(s) + " " + names.Region(f)};
}

// The results are compared first, without stopping, so a difference there is shown even when the
// number of reports differs too. The ASSERT on the counts keeps the loop within both lists, but it
// leaves only this function: a caller that wants to stop must ask HasFailure itself.
void ExpectSameClip(const Region& section, const Region& face) {
    const Outcome fast = Clip(section, face, false);
    const Outcome reference = Clip(section, face, true);
    EXPECT_EQ(fast.result, reference.result);
    ASSERT_EQ(fast.lines.size(), reference.lines.size());
    for (std::size_t i = 0; i < fast.lines.size(); ++i) {
        EXPECT_EQ(fast.lines[i], reference.lines[i]) << "report " << i;
    }
}

// Lists the corners counterclockwise, with y pointing up, from the one at (x0, y0).
Coords Square(double x0, double y0, double side) {
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

Coords Shifted(Coords coords, double dx, double dy) {
    for (auto& [x, y] : coords) {
        x += dx;
        y += dy;
    }
    return coords;
}

// A regular polygon of n corners, counterclockwise, the first at the angle turn in radians. The
// product with i is taken before the division and in double, so nothing is cut to a whole number:
// n = 5, i = 1 gives 1.2566, a fifth of a turn.
Coords Circle(int n, double r, double cx, double cy, double turn) {
    Coords out;
    for (int i = 0; i < n; ++i) {
        const double a = turn + 6.283185307179586 * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return out;
}

struct ClipCase {
    const char* name;
    Region section;
    Region face;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClipCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ClipCase> ClipCases() {
    const double tol = VEC_EPSILON_D; // the tolerance itself: not near
    // The largest double below the tolerance, so that a pair of cases can sit on the two sides of
    // a strict comparison.
    const double under = std::nextafter(VEC_EPSILON_D, 0.0);
    const double reach = 2e-5; // MayBeNear's reach on one axis
    const Coords unit = Square(0, 0, 1);
    // Each entry is a name, a section and a face; the test also runs them swapped, so a case needs
    // no mirrored twin unless the mirror is wanted by name. The last case sits at 2e6, where
    // neighbouring doubles are about 2.3e-10 apart instead of 2.2e-16 as at 1, so rounding in the
    // crossings is much coarser.
    return {
        {"overlapping squares", {Square(0, 0, 2)}, {Square(1, 1, 2)}},
        {"face inside section", {Square(0, 0, 4)}, {Square(1, 1, 1)}},
        {"section inside face", {Square(1, 1, 1)}, {Square(0, 0, 4)}},
        {"disjoint", {Square(0, 0, 1)}, {Square(3, 0, 1)}},
        {"apart by the tolerance", {unit}, {Square(1 + tol, 0, 1)}},
        {"apart by under the tolerance", {unit}, {Square(1 + under, 0, 1)}},
        {"apart by the near reach", {unit}, {Square(1 + reach, 0, 1)}},
        {"apart by a few tolerances", {unit}, {Square(1 + 3 * tol, 0.5, 1)}},
        {"apart by the pass-over reach", {unit}, {Square(1 + 4 * tol * 3.0, 0.25, 1)}},
        {"sharing an edge, same side", {Square(0, 0, 2)}, {Square(0, 0, 1)}},
        {"sharing an edge, opposite sides", {unit}, {Square(1, 0, 1)}},
        {"shared edge offset by the tolerance", {unit}, {Shifted(Square(0.5, 0, 1), 0, tol)}},
        {"shared edge offset under it", {unit}, {Shifted(Square(0.5, 0, 1), 0, under)}},
        {"touching corners", {unit}, {Square(1, 1, 1)}},
        {"corner on an edge", {unit}, {{{1, 0.5}, {2, 0}, {2, 1}}}},
        {"collinear runs",
         {{{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}, {2, 2}, {0, 2}}},
         {{{1, -1}, {1, 0}, {1, 1}, {1, 3}, {3, 3}, {3, -1}}}},
        {"repeated points",
         {{{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 2}}},
         {{{1, 1}, {3, 1}, {3, 1 + under}, {3, 3}, {1, 3}}}},
        {"near points across the ring",
         {{{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, under}, {0.5, 2}, {0, 2}}},
         {Square(0.25, -1, 1.5)}},
        {"spike", {{{0, 0}, {2, 0}, {1, 0}, {1, 2}, {0, 2}}}, {Square(0.5, -0.5, 1)}},
        {"section with a hole", {Square(0, 0, 4), {Square(1, 1, 2)}}, {Square(2, 2, 3)}},
        {"face with a hole", {Square(2, 2, 3)}, {Square(0, 0, 4), {Square(1, 1, 2)}}},
        {"hole touching the face", {Square(0, 0, 4), {Square(1, 1, 2)}}, {Square(3, 1, 1)}},
        {"two rings and a hole",
         {Square(0, 0, 2), {Square(3, 0, 2), Square(0.5, 0.5, 1)}},
         {Square(1, 0.25, 3)}},
        {"face is the section", {Circle(12, 1, 0, 0, 0)}, {Circle(12, 1, 0, 0, 0)}},
        {"turned polygons", {Circle(40, 1, 0, 0, 0.1)}, {Circle(7, 1, 0.6, 0.2, 0.3)}},
        {"polygon and its copy nudged by the tolerance",
         {Circle(24, 1, 0, 0, 0)},
         {Circle(24, 1, tol, 0, 0)}},
        {"long edge, short edges along it beyond its ends",
         {{{0, 0}, {1000, 0}, {1000, 1}, {0, 1}}},
         {{{-1, 3e-3}, {-0.5, 0}, {1001, 0}, {1000.5, 5e-3}, {1000.5, 2}, {-1, 2}}}},
        {"long edges nearly along each other",
         {{{0, 0}, {100, 0}, {100, 1}, {0, 1}}},
         {{{-50, -1e-5}, {150, 1e-5}, {150, 3}, {-50, 3}}}},
        {"large coordinates", {Square(2e6, 2e6, 4)}, {Shifted(Square(2e6, 2e6, 4), 1, 1)}},
    };
}

// The parameterized runs are listed as Fixtures/ClipAsReference, so the plain TESTs below that use
// the same suite name form a suite of their own and do not clash with this fixture.
class ClipAsReference : public testing::TestWithParam<ClipCase> {};

// Runs both orders because the operands play different parts: the walk is reported as subject in
// clip, and points record a subject and a clip edge.
TEST_P(ClipAsReference, SameReportsAndResult) {
    ExpectSameClip(GetParam().section, GetParam().face);
    ExpectSameClip(GetParam().face, GetParam().section);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ClipAsReference, testing::ValuesIn(ClipCases()),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. "touching corners" becomes
                             // touching_corners, so two cases that differ only in punctuation
                             // would collide.
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 // isalnum is undefined for negative values other than EOF, which
                                 // a plain char may hold; hence the cast.
                                 name +=
                                     std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
                             }
                             return name;
                         });

TEST(ClipAsReference, RandomRingsOnAGridWithNearPoints) {
    // Coarse grids make shared edges, collinear runs, repeats and touches common; points
    // moved by about the tolerance sit where the near tests decide.
    std::mt19937 rng(2214);
    // Six steps of 0.5 on each axis give 36 places from 0 to 2.5. With up to 12 points to a ring,
    // two points often fall on the same place.
    std::uniform_int_distribution<int> cell(0, 5);
    std::uniform_int_distribution<int> size(3, 12);
    const double nudges[] = {0.0,  VEC_EPSILON_D, std::nextafter(VEC_EPSILON_D, 0.0),
                             2e-5, 6e-6,          4e-5};
    // The upper bound must stay the last index of nudges; change both together.
    std::uniform_int_distribution<int> nudge(0, 5);
    const auto ring = [&] {
        Coords coords;
        const int n = size(rng);
        for (int i = 0; i < n; ++i) {
            coords.emplace_back(cell(rng) * 0.5, cell(rng) * 0.5);
            // Moves the second point of each three (i = 1, 4, 7, 10) right and down by two
            // separate draws. Either may be 0.0, so some of these points stay on a grid line.
            if (i % 3 == 1) {
                coords.back().first += nudges[nudge(rng)];
                coords.back().second -= nudges[nudge(rng)];
            }
        }
        return coords;
    };
    for (int round = 0; round < 300; ++round) {
        Region section{ring(), {}};
        Region face{ring(), {}};
        // Every fourth section gets a second random ring as its child. It is not fitted inside the
        // first, so it may cross it or lie outside.
        if (round % 4 == 0) {
            section.children.push_back(ring());
        }
        SCOPED_TRACE(Describe(section.ring) + " | " + Describe(face.ring));
        ExpectSameClip(section, face);
        // Stops after the first failing round, since an ASSERT inside ExpectSameClip does not end
        // this test.
        if (HasFailure()) {
            return;
        }
    }
}

TEST(ClipAsReference, RandomPolygonsAcrossEachOther) {
    std::mt19937 rng(914);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> sides(3, 60);
    for (int round = 0; round < 200; ++round) {
        const Region section{Circle(sides(rng), 1, 0, 0, unit(rng)), {}};
        // The face has a radius from 0.3 to 1.3 and its centre within 0.5 of the origin on each
        // axis, against a section of radius 1 at the origin. Some pairs cross, and a small face
        // near the middle lies wholly inside.
        Region face{
            Circle(sides(rng), 0.3 + unit(rng), unit(rng) - 0.5, unit(rng) - 0.5, unit(rng)), {}};
        // The child stays around (0.1, 0.1) wherever the face is, so it need not be a hole: a face
        // of radius 0.3 centred near (-0.5, -0.5) does not reach it.
        if (round % 3 == 0) {
            face.children.push_back(Circle(5, 0.2, 0.1, 0.1, unit(rng)));
        }
        ExpectSameClip(section, face);
        if (HasFailure()) {
            return;
        }
    }
}

// The crossings of one edge against a region, by the region's walk and by the reference.
std::string CrossingsOf(const Region& clip, const Vector_2D& from, const Vector_2D& to,
                        bool reference) {
    Polygon_2D region;
    Build(region, clip);
    Polygon_2D out;
    // Fresh points made from the coordinates alone, so nothing else that from and to hold, such as
    // recorded edges, enters the walk, and one run cannot affect the next.
    Vector_2D a(from.x, from.y);
    Vector_2D b(to.x, to.y);
    if (reference) {
        reference_clip::Crossings(&region, &a, &b, 7, &out);
    } else {
        CollectCrossings(&region, &a, &b, 7, &out);
    }
    Names names;
    // Only the region's points are named up front. What the walk adds to out is named x0, x1 and
    // so on in ring order, so the order of the crossings is compared along with their exact places
    // and edges.
    names.Operand(region, "c");
    return names.Ring(out);
}

TEST(CrossingsAsReference, ClipEdgesAroundThePassOverReach) {
    // A clip ring beside a subject edge at gaps from nothing to past the reach at which
    // its edges are passed over, along either axis, with edges running along the subject
    // edge's line beyond its ends and edges crossing it.
    const double e = VEC_EPSILON_D;
    // The last two multiples come to 10 and 14 times e, either side of the 12 times e used by the
    // pass-over case in ClipCases. 1e-3 is the largest gap.
    const double gaps[] = {0.0, e / 2, e, 2 * e, 3 * e, 4 * e, 4 * e * 2.5, 4 * e * 3.5, 1e-3};
    // The edge along x is taken in both directions; the others run up, diagonally, almost level,
    // and over only 3e-5, a length comparable to the gaps themselves.
    const std::vector<std::pair<Vector_2D, Vector_2D>> subjects = {
        {{0, 0}, {1, 0}}, {{1, 0}, {0, 0}},    {{0, 0}, {0, 1}},
        {{0, 0}, {1, 1}}, {{0, 0}, {1, 1e-5}}, {{0, 0}, {3e-5, 0}},
    };
    for (const auto& [from, to] : subjects) {
        // Gaps are measured from the far side of the edge's box, not from its end point, so (1, 0)
        // -> (0, 0) also gets its rings beyond x = 1: with a gap of 1e-3 the first square starts
        // at x = 1.001.
        const double maxX = std::max(from.x, to.x);
        const double maxY = std::max(from.y, to.y);
        for (const double gap : gaps) {
            // The fifth ring is a triangle hanging below y = 0 with its top at (0.5, -gap). At gap
            // 0 it touches the middle of the edge from (0, 0) to (1, 0); at the other gaps it
            // stops short of the line.
            const std::vector<Region> clips = {
                {Square(maxX + gap, -0.5, 1), {}},
                {Square(-0.5, maxY + gap, 1), {}},
                // Along the line beyond the far end, then back across it.
                {{{maxX + gap, 0}, {maxX + gap + 1, 0}, {maxX + gap + 1, 1}}, {}},
                {{{maxX + gap, e / 2}, {maxX + gap + 2, -e / 2}, {maxX + gap + 1, -1}}, {}},
                {{{0.5, -gap}, {0.5, -gap - 1}, {0.7, -gap - 0.5}}, {}},
                // A long clip edge nearly along the line whose box starts past the end.
                {{{maxX + gap, 1e-6}, {maxX + gap + 1e4, -1e-6}, {maxX + gap, -1}}, {}},
            };
            for (const Region& clip : clips) {
                SCOPED_TRACE(Describe(clip.ring) + " for (" + std::to_string(from.x) + ", " +
                             std::to_string(from.y) + ") -> (" + std::to_string(to.x) + ", " +
                             std::to_string(to.y) + ")");
                EXPECT_EQ(CrossingsOf(clip, from, to, false), CrossingsOf(clip, from, to, true));
            }
        }
    }
}

TEST(CrossingsAsReference, RandomEdgesAgainstGridRings) {
    std::mt19937 rng(3314);
    std::uniform_int_distribution<int> cell(0, 4);
    std::uniform_real_distribution<double> jitter(-4e-5, 4e-5);
    for (int round = 0; round < 400; ++round) {
        Region clip;
        // Goes through ring sizes 3 to 10 in turn, with corners on a grid of step 0.25 from 0 to
        // 1. Only the points with odd i are moved, and only along x.
        const int n = 3 + round % 8;
        for (int i = 0; i < n; ++i) {
            clip.ring.emplace_back(cell(rng) * 0.25 + (i % 2 ? jitter(rng) : 0.0),
                                   cell(rng) * 0.25);
        }
        // The start is moved along y and the end along x, so an edge meant to follow a grid line
        // runs slightly askew. When both draws hit the same cell, the edge is at most a few 1e-5
        // long.
        const Vector_2D from(cell(rng) * 0.25, cell(rng) * 0.25 + jitter(rng));
        const Vector_2D to(cell(rng) * 0.25 + jitter(rng), cell(rng) * 0.25);
        ASSERT_EQ(CrossingsOf(clip, from, to, false), CrossingsOf(clip, from, to, true))
            << Describe(clip.ring);
    }
}

TEST(RegionSides, AsClassifyPointInRegion) {
    // Probes at and around every corner of regions with holes, repeated points and near
    // points, against the region test itself.
    const double e = VEC_EPSILON_D;
    // The third region begins with a repeated point and ends half a tolerance below the corner
    // before it. The fourth has an own ring of just two points, which encloses nothing, lying
    // along the bottom edge of its child.
    const std::vector<Region> regions = {
        {Square(0, 0, 4), {Square(1, 1, 2)}},
        {Square(0, 0, 2), {Square(3, 0, 2), Square(0.5, 0.5, 1)}},
        {{{0, 0}, {0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 2 - e / 2}}, {}},
        {{{0, 0}, {1, 0}}, {Square(0, 0, 1)}},
        {Circle(30, 1, 0, 0, 0), {}},
    };
    for (const Region& r : regions) {
        Polygon_2D region;
        Build(region, r);
        // Built once, after the region is complete, and then asked for all probes; the region is
        // not changed while it is in use.
        const RegionEdges edges(&region);
        std::vector<Vector_2D> probes;
        ForEachRing(&region, [&](Polygon_2D& ring) {
            for (const Vector_2D* p : ring.m_Vertices) {
                // Six offsets in three directions give 18 probes for each vertex, 144 for the
                // first region with its 8 corners. A positive d goes right, up, and right and
                // down; a negative one goes the opposite ways.
                for (double d : {0.0, e, -e, e / 2, 2e-5, 0.3}) {
                    probes.emplace_back(p->x + d, p->y);
                    probes.emplace_back(p->x, p->y + d);
                    probes.emplace_back(p->x + d, p->y - d);
                }
            }
        });
        for (const Vector_2D& p : probes) {
            EXPECT_EQ(edges.Side(p), ClassifyPointInRegion(p, &region))
                << Describe(r.ring) << " at (" << p.x << ", " << p.y << ")";
        }
    }
}

TEST(RingSuccessors, AsNextVertex) {
    const double e = VEC_EPSILON_D;
    // Besides plain rings, these have neighbours at the same place, a last point within half a
    // tolerance of the first, a first edge exactly one tolerance long, and a ring of only two
    // points.
    const std::vector<Coords> rings = {
        Square(0, 0, 1),
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}},
        {{0, 0}, {1, 0}, {1, 1}, {e / 2, 0}},
        {{0, 0}, {e, 0}, {1, 1}},
        Circle(40, 1, 0, 0, 0),
        {{0, 0}, {1, 0}},
    };
    for (const Coords& coords : rings) {
        Polygon_2D ring;
        AddRing(ring, coords);
        std::vector<Vector_2D*> next;
        RingSuccessors(ring, next);
        ASSERT_EQ(next.size(), ring.m_Vertices.size()) << Describe(coords);
        std::size_t i = 0;
        for (const Vector_2D* p : ring.m_Vertices) {
            // Compares pointers, so a different point at the same place does not pass. The message
            // is written after i has moved on, so the position it shows counts from 1.
            EXPECT_EQ(next[i++], ring.NextVertex(p)) << Describe(coords) << " at " << i;
        }
    }
    // The same object listed twice: no longer apart, so the search decides.
    Polygon_2D twice;
    const std::vector<Vector_2D*> p = AddRing(twice, {{0, 0}, {1, 0}, {1, 1}});
    // The list is now p0, p1, p2, p1. NextVertex is given only the point and not its position, so
    // both entries of p1 must get the same successor.
    twice.m_Vertices.push_back(p[1]);
    std::vector<Vector_2D*> next;
    RingSuccessors(twice, next);
    std::size_t i = 0;
    for (const Vector_2D* q : twice.m_Vertices) {
        EXPECT_EQ(next[i++], twice.NextVertex(q));
    }
}

TEST(UniqueAppender, GrowsTheRingAsAddUniqueVertex) {
    // Points at and around the tolerance and the near reach of each other on either axis,
    // equal x with far y, repeats of the same object, points that are not finite, a start
    // from a ring that already holds points.
    const double e = VEC_EPSILON_D;
    const double inf = INFINITY;
    std::mt19937 rng(5114);
    // The range must match the 16 entries of offsets.
    std::uniform_int_distribution<int> pick(0, 15);
    const double offsets[] = {0.0,
                              e,
                              -e,
                              std::nextafter(e, 0.0),
                              -std::nextafter(e, 0.0),
                              2e-5,
                              -2e-5,
                              1.9999e-5,
                              7.07e-6,
                              -7.07e-6,
                              3e-5,
                              1.0,
                              -1.0,
                              0.5,
                              inf,
                              NAN};
    for (int round = 0; round < 300; ++round) {
        Polygon_2D fast;
        Polygon_2D reference;
        // A third polygon makes the points so that both rings can list the very same objects, and
        // the final comparison can be made on pointers.
        Polygon_2D made;
        std::vector<Vector_2D*> points;
        for (int i = 0; i < 30; ++i) {
            // y is scaled by 1e-3, so 1.0 becomes 1e-3 and the small offsets all but vanish, while
            // infinity and NaN stay as they are. Many points thus differ mainly in x, and some
            // share x with a y clearly apart.
            points.push_back(made.NewPoint(offsets[pick(rng)], offsets[pick(rng)] * 1e-3));
            // Lists an earlier object again after every fifth new point, which makes 36 entries
            // from 30 points. The remainder keeps the index in range while the list is short: with
            // 5 points, a draw of 7 picks points[2].
            if (i % 5 == 4) {
                points.push_back(points[static_cast<std::size_t>(pick(rng)) % points.size()]);
            }
        }
        // Up to three points go straight into both rings with no test for nearness, so the
        // starting ring may itself hold points that are near each other or the same.
        const std::size_t seeded = static_cast<std::size_t>(round % 4);
        for (std::size_t i = 0; i < seeded; ++i) {
            fast.m_Vertices.push_back(points[i]);
            reference.m_Vertices.push_back(points[i]);
        }
        // Made after the seeding, because it has to take account of the points already in the
        // ring. From here on the ring grows only through the appender.
        UniqueAppender appender(fast);
        for (std::size_t i = seeded; i < points.size(); ++i) {
            // The probe is the point about to be added, shifted along x, and is asked about before
            // the Add. This compares the two searches on places that are not themselves added,
            // with both rings in the same state.
            const Vector_2D probe(points[i]->x + offsets[pick(rng)], points[i]->y);
            ASSERT_EQ(appender.HasNear(probe), reference.FindVertexAt(probe) != nullptr);
            appender.Add(points[i]);
            reference.AddUniqueVertex(points[i]);
        }
        // With both ends given, std::equal also fails on different lengths. It compares pointers,
        // so of several near points the same object must have been kept, in the same position.
        ASSERT_TRUE(std::equal(fast.m_Vertices.begin(), fast.m_Vertices.end(),
                               reference.m_Vertices.begin(), reference.m_Vertices.end()))
            << "round " << round;
    }
}

} // namespace
