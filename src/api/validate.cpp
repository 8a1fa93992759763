// Validation of a mesh as the boundary of a solid, and the statuses' messages.

#include <algorithm>
#include <cmath>
#include <string>

#include "api/frame.h"
#include "geometry/tolerance.h"

namespace quilmora {

// The switch has no default, so a value without a case of its own reaches the return at the end.
// The texts are literals: callers may keep the pointer and free nothing. Fault adds the place in
// the mesh to them.
const char* Message(Status status) {
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Empty:
        return "the mesh is empty: no points or no faces";
    case Status::BadCoordinates:
        return "a coordinate is not finite or too large (1e15 or more)";
    case Status::BadFace:
        return "a face is degenerate (fewer than three corners, a point that does not exist, a "
               "corner twice, corners nearer than the tolerance, or no area)";
    case Status::TooFewFaces:
        return "fewer than four faces bound no solid";
    case Status::NotClosed:
        return "the mesh is not closed: an edge is used by one face only";
    case Status::NonManifoldEdge:
        return "an edge is used by more than two faces";
    case Status::InconsistentOrientation:
        return "the faces are not oriented consistently: an edge is used twice the same way";
    case Status::InsideOut:
        return "the mesh is inside out: its faces wind clockwise seen from outside";
    case Status::NotPlanar:
        return "a face is not planar within the tolerance";
    case Status::CannotRead:
        return "the file cannot be read";
    case Status::NotAMesh:
        return "the file is not a mesh of a known format (OBJ, OFF, STL, PLY)";
    case Status::RunFailed:
        return "the clipping run failed";
    }
    return "unknown status";
}

namespace detail {
namespace {

// The limit itself is already too large: a coordinate has to be strictly below it in magnitude.
constexpr double kHuge = 1e15;

// Gives, for example, "fewer than four faces bound no solid (3 faces)".
Validation Fault(Status status, const std::string& where) {
    return {status, std::string(Message(status)) + " (" + where + ")"};
}

// Counts from 0, as the position in mesh.faces.
std::string FaceName(std::size_t f) {
    return "face " + std::to_string(f);
}

// The uses of the edges, one 64-bit word each, so that one sort of plain words groups them:
// the edge's lower point (below 2^31), its higher point, and 1 when the face runs from the
// lower to the higher.
std::uint64_t EdgeWord(std::uint32_t a, std::uint32_t b) {
    // 2 to 5 gives 2 << 33 | 5 << 1 | 1, and 5 to 2 the same word without the last bit, so words
    // shifted right by one are equal exactly when the edge is. The lower point has the 31 bits
    // from bit 33 up, hence the limit on points in CheckStructure.
    return a < b ? (std::uint64_t{a} << 33) | (std::uint64_t{b} << 1) | 1u
                 : (std::uint64_t{b} << 33) | (std::uint64_t{a} << 1);
}

// The first face that uses the edge of word (either way).
std::size_t FaceOfEdge(const Mesh& mesh, std::uint64_t word) {
    // A scan over all corners is affordable because CheckEdges asks for a face only once it has a
    // fault to report, and then for one edge.
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const auto& ring = mesh.faces[f];
        for (std::size_t k = 0; k < ring.size(); ++k) {
            // Setting the last bit on both sides drops the direction from the comparison.
            if ((EdgeWord(ring[k], ring[(k + 1) % ring.size()]) | 1u) == (word | 1u)) {
                return f;
            }
        }
    }
    return 0;
}

// In a closed, consistently oriented mesh the two faces at an edge run along it in opposite
// directions, so each edge must occur exactly twice, once each way. Sorting brings the uses of an
// edge together, and one pass over the groups finds the faults without a map.
Validation CheckEdges(const Mesh& mesh) {
    std::size_t corners = 0;
    for (const auto& face : mesh.faces) {
        corners += face.size();
    }
    std::vector<std::uint64_t> uses;
    uses.reserve(corners);
    for (const auto& ring : mesh.faces) {
        for (std::size_t k = 0; k < ring.size(); ++k) {
            uses.push_back(EdgeWord(ring[k], ring[(k + 1) % ring.size()]));
        }
    }
    std::sort(uses.begin(), uses.end());
    // The first edge of each fault, in edge order; one used by more than two faces is told
    // first (a fin or a sheet on a solid leaves open edges too), then an open one, then one
    // used twice the same way.
    const std::uint64_t none = ~std::uint64_t{0};
    // All ones cannot be a real word: points are below 2^31, which leaves bit 32 clear.
    std::uint64_t open = none, crowded = none, sameWay = none;
    for (std::size_t i = 0; i < uses.size();) {
        const std::uint64_t edge = uses[i] >> 1;
        std::size_t j = i;
        std::size_t up = 0;
        while (j < uses.size() && uses[j] >> 1 == edge) {
            // Counts the uses that run from the lower to the higher point. Two faces that agree
            // give 1; rings 0-1-2 and 0-1-3 both run 0 to 1 and give 2, and two that run 1 to 0
            // give 0.
            up += uses[j] & 1u;
            ++j;
        }
        const std::size_t count = j - i;
        if (count == 1 && open == none) {
            open = uses[i];
        } else if (count > 2 && crowded == none) {
            crowded = uses[i];
        } else if (count == 2 && up != 1 && sameWay == none) {
            sameWay = uses[i];
        }
        i = j;
    }
    // The higher point is masked to 32 bits because the lower one still stands above it after the
    // shift by one.
    const auto where = [&mesh](std::uint64_t word) {
        return "edge " + std::to_string(word >> 33) + "-" +
               std::to_string((word >> 1) & 0xFFFFFFFFu) + " of face " +
               std::to_string(FaceOfEdge(mesh, word));
    };
    if (crowded != none) {
        return Fault(Status::NonManifoldEdge, where(crowded));
    }
    if (open != none) {
        return Fault(Status::NotClosed, where(open));
    }
    if (sameWay != none) {
        return Fault(Status::InconsistentOrientation, where(sameWay));
    }
    return {};
}

// Starts inverted, so the first point sets both bounds, and a box to which nothing was added can
// be told by low being above high.
struct Box {
    std::array<double, 3> low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    std::array<double, 3> high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    // Takes only points that faces name, so a stray unused point neither shifts nor shrinks the
    // frame. Indices are not checked here; they must be in range already.
    void Add(const Mesh& mesh) {
        for (const auto& face : mesh.faces) {
            for (std::uint32_t index : face) {
                const auto& p = mesh.points[index];
                for (int i = 0; i < 3; ++i) {
                    low[i] = std::min(low[i], p[i]);
                    high[i] = std::max(high[i], p[i]);
                }
            }
        }
    }
    double Longest() const {
        // The 0.0 turns the minus infinity of an empty box into a length of zero, for which the
        // frames keep their default scale.
        return std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 0.0});
    }
    std::array<double, 3> Center() const {
        std::array<double, 3> c{};
        for (int i = 0; i < 3; ++i) {
            // Each bound is halved before the sum, so the sum cannot overflow.
            c[i] = low[i] <= high[i] ? low[i] * 0.5 + high[i] * 0.5 : 0.0;
        }
        return c;
    }
};

std::array<double, 3> ToFrame(const std::array<double, 3>& p, const Frame& frame) {
    return {(p[0] - frame.center[0]) * frame.scale, (p[1] - frame.center[1]) * frame.scale,
            (p[2] - frame.center[2]) * frame.scale};
}

} // namespace

// Checks what needs no frame or tolerance, in an order later steps rely on: the point limit before
// edge words are packed, and indices in range before anything looks a point up.
Validation CheckStructure(const Mesh& mesh) {
    if (mesh.points.empty() || mesh.faces.empty()) {
        return {Status::Empty, Message(Status::Empty)};
    }
    // The edge words hold a point's index in 31 bits; a mesh of more points would not fit
    // in memory anyway.
    if (mesh.points.size() > 0x7FFFFFFFu) {
        return Fault(Status::BadFace, "more than 2^31 points");
    }
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        for (double c : mesh.points[i]) {
            // Negated so that NaN, for which every comparison is false, fails along with the
            // infinities.
            if (!(std::fabs(c) < kHuge)) {
                return Fault(Status::BadCoordinates, "point " + std::to_string(i));
            }
        }
    }
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const auto& ring = mesh.faces[f];
        if (ring.size() < 3) {
            return Fault(Status::BadFace, FaceName(f) + " has fewer than three corners");
        }
        for (std::uint32_t index : ring) {
            // Also catches the 0xFFFFFFFF that ReadMeshFile stores for a corner its part does not
            // have: with fewer than 2^31 points that index is never in range.
            if (index >= mesh.points.size()) {
                return Fault(Status::BadFace,
                             FaceName(f) + " names point " + std::to_string(index));
            }
        }
        // Corners are few but for a rare large polygon: sort a copy there.
        if (ring.size() <= 16) {
            // Compares each corner with those after it, at most 120 comparisons for 16 corners,
            // and allocates nothing.
            for (std::size_t k = 0; k < ring.size(); ++k) {
                if (std::find(ring.begin() + static_cast<long>(k) + 1, ring.end(), ring[k]) !=
                    ring.end()) {
                    return Fault(Status::BadFace,
                                 FaceName(f) + " has point " + std::to_string(ring[k]) + " twice");
                }
            }
        } else {
            std::vector<std::uint32_t> sorted = ring;
            std::sort(sorted.begin(), sorted.end());
            const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
            if (twice != sorted.end()) {
                return Fault(Status::BadFace,
                             FaceName(f) + " has point " + std::to_string(*twice) + " twice");
            }
        }
    }
    // Comes after the loop over the faces, so a mesh of three faces with a bad one is told about
    // that face.
    if (mesh.faces.size() < 4) {
        return Fault(Status::TooFewFaces, std::to_string(mesh.faces.size()) + " faces");
    }
    return CheckEdges(mesh);
}

namespace {

// A power of two changes only the exponent of a double, so scaling adds no rounding of its own. A
// longest side of 10 is 0.625 * 2^4, which gives the scale 2^-2 and a side of 2.5 in the frame.
Frame PowerOfTwoFrame(const Box& box) {
    Frame frame;
    frame.center = box.Center();
    const double longest = box.Longest();
    if (longest > 0.0 && std::isfinite(longest)) {
        // longest * 2^k in [2, 4).
        int exponent = 0;
        std::frexp(longest, &exponent); // longest = m 2^exponent, m in [0.5, 1)
        frame.scale = std::ldexp(1.0, 2 - exponent);
    }
    return frame;
}

} // namespace

// Both meshes share one box, and so one centre and scale, which keeps their positions relative to
// each other. With b null the frame is that of a alone.
Frame PairFrame(const Mesh& a, const Mesh* b) {
    Box box;
    box.Add(a);
    if (b != nullptr) {
        box.Add(*b);
    }
    return PowerOfTwoFrame(box);
}

// Brings the longest side to 3, whatever it was: 12 gives the scale 0.25. Unlike PairFrame's, this
// scale is in general no power of two, so scaling can round.
Frame CatalogueFrame(const Mesh& mesh) {
    Box box;
    box.Add(mesh);
    Frame frame;
    frame.center = box.Center();
    const double longest = box.Longest();
    if (longest > 0.0 && std::isfinite(longest)) {
        frame.scale = 3.0 / longest;
    }
    return frame;
}

// Measures in the frame, so the tolerance is relative to the size the frame was built for. Looks
// points up unchecked: CheckStructure must have passed. The volume is judged only after every face
// has passed.
Validation CheckGeometry(const Mesh& mesh, const Frame& frame) {
    const double tolerance = VEC_EPSILON_D;
    double volume6 = 0.0;
    std::vector<std::array<double, 3>> ring;
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        ring.clear();
        for (std::uint32_t index : mesh.faces[f]) {
            ring.push_back(ToFrame(mesh.points[index], frame));
        }
        const std::size_t n = ring.size();
        double nx = 0.0, ny = 0.0, nz = 0.0;
        double cx = 0.0, cy = 0.0, cz = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const auto& a = ring[k];
            const auto& b = ring[(k + 1) % n];
            const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
            // Covers the closing edge too, but only corners that follow each other in the ring.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < tolerance) {
                return Fault(Status::BadFace,
                             FaceName(f) + " has corners nearer than the tolerance");
            }
            // Newell's sum: the normal of the whole ring, with twice its area as length, also for
            // polygons that are not convex. A unit square in the plane z = 0 sums to nz = 2.
            nx += (a[1] - b[1]) * (a[2] + b[2]);
            ny += (a[2] - b[2]) * (a[0] + b[0]);
            nz += (a[0] - b[0]) * (a[1] + b[1]);
            cx += a[0];
            cy += a[1];
            cz += a[2];
        }
        const double twiceArea = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Negated to refuse NaN as well; it also keeps a zero length out of the division below.
        if (!(twiceArea * 0.5 >= tolerance * tolerance)) {
            return Fault(Status::BadFace, FaceName(f) + " has no area");
        }
        // Three corners always lie in one plane. For more, the plane goes through the mean of the
        // corners along the ring's normal, so no single corner decides it.
        if (n > 3) {
            const double ux = nx / twiceArea, uy = ny / twiceArea, uz = nz / twiceArea;
            cx /= static_cast<double>(n);
            cy /= static_cast<double>(n);
            cz /= static_cast<double>(n);
            for (const auto& p : ring) {
                const double offset = ux * (p[0] - cx) + uy * (p[1] - cy) + uz * (p[2] - cz);
                if (!(std::fabs(offset) < tolerance)) {
                    return Fault(Status::NotPlanar, FaceName(f));
                }
            }
        }
        // Six times the signed volume of the cone from the origin over the face.
        const auto& p0 = ring[0];
        // A fan from the first corner; each triangle adds p0 . (p1 x p2), positive when it winds
        // counterclockwise seen from the side away from the origin. The corners (1,0,0), (0,1,0),
        // (0,0,1) add 1, for a volume of 1/6. Over a closed mesh the sum does not depend on where
        // the origin lies.
        for (std::size_t k = 1; k + 1 < n; ++k) {
            const auto& p1 = ring[k];
            const auto& p2 = ring[k + 1];
            volume6 += p0[0] * (p1[1] * p2[2] - p1[2] * p2[1]) -
                       p0[1] * (p1[0] * p2[2] - p1[2] * p2[0]) +
                       p0[2] * (p1[0] * p2[1] - p1[1] * p2[0]);
        }
    }
    // One sign for the whole mesh: the shell of a cavity, wound the other way, only subtracts from
    // the outer volume.
    if (volume6 < 0.0) {
        return {Status::InsideOut, Message(Status::InsideOut)};
    }
    return {};
}

// Unlike Validate, takes the caller's frame. In a frame built for a larger pair the mesh is
// smaller, so edges that pass in its own frame may fall below the tolerance here.
Validation ValidateIn(const Mesh& mesh, const Frame& frame) {
    Validation structure = CheckStructure(mesh);
    if (structure.status != Status::Ok) {
        return structure;
    }
    return CheckGeometry(mesh, frame);
}

// Copies the mesh for the overload below, which empties the rings it is given; the caller's stays
// whole.
mesh::IndexedMesh InFrame(const Mesh& mesh, const Frame& frame) {
    return InFrame(Mesh{mesh}, frame);
}

// Moves the rings out of mesh, so its faces are not usable afterwards. Centring happens in double
// before the narrowing to float: near 1e8 floats are 8 apart, and detail far from the origin would
// be lost.
mesh::IndexedMesh InFrame(Mesh&& mesh, const Frame& frame) {
    mesh::IndexedMesh out;
    out.groups.push_back("mesh");
    out.points.reserve(mesh.points.size());
    for (const auto& p : mesh.points) {
        const auto q = ToFrame(p, frame);
        out.points.push_back(
            {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])});
    }
    out.faces.reserve(mesh.faces.size());
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        // Each face keeps its position in the input as its last value.
        out.faces.push_back({0, std::move(mesh.faces[f]), static_cast<std::uint32_t>(f)});
    }
    return out;
}

// Undoes ToFrame in reverse order, dividing before adding the centre: with scale 0.25 and centre
// 5, 10 went to 1.25 and comes back as 10. What the narrowing to float rounded off stays lost.
std::array<double, 3> FromFrame(const std::array<float, 3>& p, const Frame& frame) {
    return {static_cast<double>(p[0]) / frame.scale + frame.center[0],
            static_cast<double>(p[1]) / frame.scale + frame.center[1],
            static_cast<double>(p[2]) / frame.scale + frame.center[2]};
}

} // namespace detail

Validation Validate(const Mesh& mesh) {
    Validation structure = detail::CheckStructure(mesh);
    if (structure.status != Status::Ok) {
        return structure;
    }
    // The frame is built only now because its box looks up points by the indices just checked.
    return detail::CheckGeometry(mesh, detail::PairFrame(mesh, nullptr));
}

} // namespace quilmora
