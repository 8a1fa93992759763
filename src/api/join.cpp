#include "api/join.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/tolerance.h"

namespace quilmora::detail {
namespace {

using Point = std::array<double, 3>;

Point Sub(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Point Cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Point& a) {
    return std::sqrt(Dot(a, a));
}

// The quad of triangles t (its edge k, from corner k to k + 1) and u, which holds that edge
// the other way round with far corner q: t's ring with q between corners k and k + 1.
std::vector<std::uint32_t> Quad(const std::vector<std::uint32_t>& t, std::size_t k,
                                std::uint32_t q) {
    std::vector<std::uint32_t> quad;
    for (std::size_t i = 0; i < 3; ++i) {
        quad.push_back(t[i]);
        if (i == k) {
            quad.push_back(q);
        }
    }
    return quad;
}

// Whether the quad (points in the frame's units) lies in one plane within half the
// tolerance and is convex, no corner straight.
bool ConvexPlanarQuad(const std::array<Point, 4>& p) {
    Point normal{0, 0, 0};
    Point centre{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const Point c = Cross(p[i], p[(i + 1) % 4]);
        normal = {normal[0] + c[0], normal[1] + c[1], normal[2] + c[2]};
        centre = {centre[0] + p[i][0] / 4, centre[1] + p[i][1] / 4, centre[2] + p[i][2] / 4};
    }
    const double length = Length(normal);
    if (!(length > 0.0)) {
        return false;
    }
    const Point unit{normal[0] / length, normal[1] / length, normal[2] / length};
    for (const Point& corner : p) {
        if (!(std::fabs(Dot(unit, Sub(corner, centre))) < VEC_EPSILON_D / 2)) {
            return false;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const Point in = Sub(p[i], p[(i + 3) % 4]);
        const Point out = Sub(p[(i + 1) % 4], p[i]);
        // The corner's turn, as the distance of the next corner from the line of the edge
        // that comes in: left of it by the tolerance at least.
        if (!(Dot(Cross(in, out), unit) / Length(in) >= VEC_EPSILON_D)) {
            return false;
        }
    }
    return true;
}

Point InFrameUnits(const Point& p, const Frame& frame) {
    return {(p[0] - frame.center[0]) * frame.scale, (p[1] - frame.center[1]) * frame.scale,
            (p[2] - frame.center[2]) * frame.scale};
}

} // namespace

Joined JoinQuads(const Mesh& mesh, const Frame& frame) {
    Joined out;
    out.mesh.points = mesh.points;
    const std::size_t n = mesh.faces.size();
    // The directed edges of the triangles with their triangle, sorted for lookups (a
    // validated mesh uses each directed edge once).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> edges;
    edges.reserve(n * 3);
    for (std::size_t f = 0; f < n; ++f) {
        const auto& ring = mesh.faces[f];
        if (ring.size() != 3) {
            continue;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            edges.emplace_back((std::uint64_t{ring[k]} << 32) | ring[(k + 1) % 3],
                               static_cast<std::uint32_t>(f));
        }
    }
    std::sort(edges.begin(), edges.end());
    const std::uint32_t none = 0xFFFFFFFFu;
    const auto triangleOf = [&edges, none](std::uint64_t edge) {
        const auto found = std::lower_bound(edges.begin(), edges.end(),
                                            std::pair<std::uint64_t, std::uint32_t>{edge, 0});
        return found != edges.end() && found->first == edge ? found->second : none;
    };
    std::vector<std::uint8_t> taken(n, 0);
    std::vector<std::uint32_t> partner(n, none);
    std::vector<std::vector<std::uint32_t>> quad(n);
    for (std::size_t f = 0; f < n; ++f) {
        const auto& t = mesh.faces[f];
        if (t.size() != 3 || taken[f] != 0) {
            continue;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t other = triangleOf((std::uint64_t{t[(k + 1) % 3]} << 32) | t[k]);
            if (other == none || other == f || taken[other] != 0) {
                continue;
            }
            const auto& u = mesh.faces[other];
            std::uint32_t q = u[0];
            for (std::uint32_t corner : u) {
                if (corner != t[k] && corner != t[(k + 1) % 3]) {
                    q = corner;
                }
            }
            std::vector<std::uint32_t> ring = Quad(t, k, q);
            std::array<Point, 4> corners;
            for (int i = 0; i < 4; ++i) {
                corners[i] = InFrameUnits(mesh.points[ring[i]], frame);
            }
            if (!ConvexPlanarQuad(corners)) {
                continue;
            }
            taken[f] = 1;
            taken[other] = 1;
            partner[f] = other;
            quad[f] = std::move(ring);
            break;
        }
    }
    for (std::size_t f = 0; f < n; ++f) {
        const auto index = static_cast<std::uint32_t>(f);
        if (partner[f] != none) {
            out.mesh.faces.push_back(std::move(quad[f]));
            out.first.push_back(index);
            out.second.push_back(partner[f]);
        } else if (taken[f] == 0) {
            out.mesh.faces.push_back(mesh.faces[f]);
            out.first.push_back(index);
            out.second.push_back(index);
        }
    }
    return out;
}

std::uint32_t SourceOfPiece(const Joined& joined, const Mesh& input, std::uint32_t f,
                            const std::array<double, 3>& centroid) {
    const std::uint32_t a = joined.first[f];
    const std::uint32_t b = joined.second[f];
    if (a == b) {
        return a;
    }
    // The diagonal is the edge the two triangles share; a's far corner tells a's side.
    const auto& t = input.faces[a];
    const auto& u = input.faces[b];
    std::size_t far = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::find(u.begin(), u.end(), t[i]) == u.end()) {
            far = i;
        }
    }
    const Point& from = input.points[t[(far + 1) % 3]];
    const Point& to = input.points[t[(far + 2) % 3]];
    const Point normal = Cross(Sub(to, from), Sub(input.points[t[far]], from));
    const Point side = Cross(Sub(to, from), Sub(centroid, from));
    return Dot(side, normal) >= 0.0 ? a : b;
}

} // namespace quilmora::detail
