// IntersectPolygons on two regions made from the fuzzer's bytes, and SplitIntoPieces on
// the result.
//
// Each operand's own ring comes first, then a byte telling how many child rings each
// operand gets (0 to 2; a short input reads it as 0, so the operands are single rings).
// Each ring takes a count byte (2 to 41 points) and a style byte, then the bytes of its
// points. Styles: a coarse integer grid (repeated, collinear and self-touching rings are
// common), a fine grid, grid points nudged by fractions of the tolerance, a wide range,
// and regular polygons turned and moved (the shapes faces and sections really have).
// Rings are grown with AddUniqueVertex, as every ring of the system is.
//
// Besides crashes, leaks and undefined behaviour the target aborts when a result point
// is not finite, lies outside either operand's box, or when the result ring holds two
// points within VEC_EPSILON of each other.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "byte_reader.h"
#include "clip2d/intersect.h"
#include "clip2d/polygon.h"

namespace {

void AddPoint(Polygon_2D* polygon, double x, double y) {
    polygon->AddUniqueVertex(polygon->NewPoint(x, y));
}

void FillRing(Polygon_2D* polygon, ByteReader& in) {
    const int count = 2 + in.Byte() % 40;
    const int style = in.Byte() % 5;
    if (style == 4) {
        const int sides = 3 + count % 30;
        const double side = 0.05 + in.Byte() / 32.0;
        BuildRegularPolygon(polygon, sides, side);
        RotatePolygon(polygon, Vector_2D(0.0, 0.0), in.Word() / 1000.0);
        const double dx = in.Signed() / 16.0;
        const double dy = in.Signed() / 16.0;
        for (Vector_2D* p : polygon->m_Vertices) {
            p->x += dx;
            p->y += dy;
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        switch (style) {
        case 0: {
            const uint8_t b = in.Byte();
            AddPoint(polygon, b % 8, (b / 8) % 8);
            break;
        }
        case 1: {
            // x first, then y: the order of a call's arguments is the compiler's choice.
            const double x = in.Signed() / 16.0;
            const double y = in.Signed() / 16.0;
            AddPoint(polygon, x, y);
            break;
        }
        case 2: {
            // Offsets of -4/10 to +3/10 of the tolerance: near points, near-collinear edges.
            const uint8_t b = in.Byte();
            const uint8_t nudge = in.Byte();
            const double unit = VEC_EPSILON_D / 10.0;
            AddPoint(polygon, b % 4 + ((nudge & 7) - 4) * unit,
                     (b / 4) % 4 + (((nudge >> 3) & 7) - 4) * unit);
            break;
        }
        default: {
            const double x = in.Word() * 0.37;
            const double y = in.Word() * 0.37;
            AddPoint(polygon, x, y);
            break;
        }
        }
    }
}

struct Box {
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    void Add(const Vector_2D& p) {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    double Extent() const {
        return std::fmax(std::fmax(std::fabs(minX), std::fabs(maxX)),
                         std::fmax(std::fabs(minY), std::fabs(maxY)));
    }
    bool Holds(const Vector_2D& p, double slack) const {
        return p.x >= minX - slack && p.x <= maxX + slack && p.y >= minY - slack &&
               p.y <= maxY + slack;
    }
};

// Over every ring of the region.
void AddToBox(Box& box, const Polygon_2D* polygon) {
    for (const Vector_2D* p : polygon->m_Vertices) {
        box.Add(*p);
    }
    for (const Polygon_2D* child : polygon->m_Children) {
        AddToBox(box, child);
    }
}

Box BoxOf(const Polygon_2D* polygon) {
    Box box;
    AddToBox(box, polygon);
    return box;
}

[[noreturn]] void Fail(const char* what, const Vector_2D& p) {
    std::fprintf(stderr, "IntersectPolygons: %s at (%.17g, %.17g)\n", what, p.x, p.y);
    std::abort();
}

// Every point of an intersection lies in both operands: an operand's own point that the
// other's inside test admitted (whose box test is exact), or a crossing on both
// boundaries, which the segment test admits up to VEC_EPSILON past an edge's first end.
void CheckPoints(const Polygon_2D* polygon, const Box& a, const Box& b, double slack) {
    for (const Vector_2D* p : polygon->m_Vertices) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) {
            Fail("point not finite", *p);
        }
        if (!a.Holds(*p, slack) || !b.Holds(*p, slack)) {
            Fail("point outside an operand's box", *p);
        }
    }
    for (const Polygon_2D* child : polygon->m_Children) {
        CheckPoints(child, a, b, slack);
    }
}

void CheckRingDistinct(const Polygon_2D* polygon) {
    for (auto i = polygon->m_Vertices.begin(); i != polygon->m_Vertices.end(); ++i) {
        for (auto j = std::next(i); j != polygon->m_Vertices.end(); ++j) {
            if (Distance(**i, **j) < VEC_EPSILON_D) {
                Fail("two near points in the result ring", **j);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    auto* section = new Polygon_2D();
    auto* face = new Polygon_2D();
    FillRing(section, in);
    FillRing(face, in);
    const uint8_t children = in.Byte();
    for (int i = 0; i < children % 3; ++i) {
        FillRing(section->NewChild(), in);
    }
    for (int i = 0; i < (children / 3) % 3; ++i) {
        FillRing(face->NewChild(), in);
    }
    const Box sectionBox = BoxOf(section);
    const Box faceBox = BoxOf(face);
    const double extent = std::fmax(sectionBox.Extent(), faceBox.Extent());

    Polygon_2D* result = IntersectPolygons(section, face);
    if (result == nullptr) {
        std::fprintf(stderr, "IntersectPolygons returned null\n");
        std::abort();
    }
    CheckPoints(result, sectionBox, faceBox, 2.0 * VEC_EPSILON_D + 1e-12 * extent);
    CheckRingDistinct(result);
    for (const std::unique_ptr<Polygon_2D>& piece : SplitIntoPieces(*result)) {
        CheckPoints(piece.get(), sectionBox, faceBox, 2.0 * VEC_EPSILON_D + 1e-12 * extent);
    }

    result->Clear();
    delete result;
    section->Clear();
    delete section;
    face->Clear();
    delete face;
    return 0;
}
