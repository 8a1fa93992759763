#pragma once

// Meshes the tests make themselves, as the library takes them (quilmora::Mesh: points and
// faces counter-clockwise seen from outside), with exact volumes to hold results against:
// an icosphere, a cube of triangles, a box with a hole through it, two interlocked rings, a
// twisted prism; the catalogue's solids as meshes; moves and scales; and the volume of the
// common part of two convex meshes computed from their planes alone.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "mesh/result_mesh.h"
#include "model/solid.h"
#include "quilmora/quilmora.h"
#include "scene/scene.h"
#include "scene/unit.h"

namespace testmeshes {

using Point = std::array<double, 3>;
using quilmora::Mesh;

inline Point Sub(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Point Cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Point& a, const Point& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Every quad face split into two triangles (0 1 2, 0 2 3), other faces as fans.
inline Mesh Triangulated(const Mesh& mesh) {
    Mesh out{mesh.points, {}};
    for (const auto& face : mesh.faces) {
        for (std::size_t k = 1; k + 1 < face.size(); ++k) {
            out.faces.push_back({face[0], face[k], face[k + 1]});
        }
    }
    return out;
}

inline Mesh Moved(Mesh mesh, const Point& by) {
    for (Point& p : mesh.points) {
        for (int i = 0; i < 3; ++i) {
            p[i] += by[i];
        }
    }
    return mesh;
}

inline Mesh Scaled(Mesh mesh, double factor) {
    for (Point& p : mesh.points) {
        for (double& c : p) {
            c *= factor;
        }
    }
    return mesh;
}

// The axis-aligned box from low to high, six quads.
inline Mesh Box(const Point& low, const Point& high) {
    Mesh mesh;
    for (int i = 0; i < 8; ++i) {
        mesh.points.push_back(
            {(i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]});
    }
    mesh.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return mesh;
}

// The cube of side `side` about the origin as 12 triangles.
inline Mesh Cube(double side) {
    const double h = side / 2;
    return Triangulated(Box({-h, -h, -h}, {h, h, h}));
}

// The icosahedron's faces split `levels` times into four, points pushed onto the sphere:
// 20 * 4^levels triangles (5 levels: 20 480).
inline Mesh Icosphere(double radius, int levels) {
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Point> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                 {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                 {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<std::uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    const auto onSphere = [radius](Point p) {
        const double n = std::sqrt(Dot(p, p));
        return Point{p[0] * radius / n, p[1] * radius / n, p[2] * radius / n};
    };
    for (Point& p : points) {
        p = onSphere(p);
    }
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middle;
        const auto mid = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end()) {
                return found->second;
            }
            const Point& p = points[a];
            const Point& q = points[b];
            points.push_back(onSphere({p[0] + q[0], p[1] + q[1], p[2] + q[2]}));
            const auto index = static_cast<std::uint32_t>(points.size() - 1);
            middle.emplace(key, index);
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> finer;
        for (const auto& f : faces) {
            const std::uint32_t ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces = std::move(finer);
    }
    Mesh mesh{points, {}};
    for (const auto& f : faces) {
        mesh.faces.push_back({f[0], f[1], f[2]});
    }
    return mesh;
}

// The box [-a, a] x [-a, a] x [-h, h] with the square hole [-b, b] x [-b, b] through it
// along z: 16 quads (the top and bottom as four each around the hole).
inline Mesh BoxWithHole(double a, double b, double h) {
    Mesh mesh;
    // Outer corners 0-3 and inner 4-7 counter-clockwise seen from +z, at z = -h; +8 at z = h.
    const double xy[8][2] = {{-a, -a}, {a, -a}, {a, a}, {-a, a},
                             {-b, -b}, {b, -b}, {b, b}, {-b, b}};
    for (double z : {-h, h}) {
        for (const auto& c : xy) {
            mesh.points.push_back({c[0], c[1], z});
        }
    }
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t n = (k + 1) % 4;
        mesh.faces.push_back({k + 8, n + 8, n + 12, k + 12}); // top, around the hole
        mesh.faces.push_back({k, k + 4, n + 4, n});           // bottom
        mesh.faces.push_back({k, n, n + 8, k + 8});           // outer side
        mesh.faces.push_back({k + 4, k + 12, n + 12, n + 4}); // hole's side, facing in
    }
    return mesh;
}

// A ring of square section about the z axis: `cells` segments between radii r1 < r2 and
// heights -h and h. Each segment is convex (planar quads all round).
inline Mesh Ring(double r1, double r2, double h, int cells) {
    Mesh mesh;
    for (int i = 0; i < cells; ++i) {
        const double angle = 2.0 * M_PI * i / cells;
        const double c = std::cos(angle), s = std::sin(angle);
        mesh.points.push_back({r1 * c, r1 * s, -h});
        mesh.points.push_back({r2 * c, r2 * s, -h});
        mesh.points.push_back({r2 * c, r2 * s, h});
        mesh.points.push_back({r1 * c, r1 * s, h});
    }
    const auto at = [cells](int i, std::uint32_t k) {
        return static_cast<std::uint32_t>(((i % cells) * 4) + k);
    };
    for (int i = 0; i < cells; ++i) {
        mesh.faces.push_back({at(i, 0), at(i + 1, 0), at(i + 1, 1), at(i, 1)}); // bottom
        mesh.faces.push_back({at(i, 1), at(i + 1, 1), at(i + 1, 2), at(i, 2)}); // outer
        mesh.faces.push_back({at(i, 2), at(i + 1, 2), at(i + 1, 3), at(i, 3)}); // top
        mesh.faces.push_back({at(i, 3), at(i + 1, 3), at(i + 1, 0), at(i, 0)}); // inner
    }
    return mesh;
}

// The segments of Ring as closed convex meshes of their own.
inline std::vector<Mesh> RingCells(const Mesh& ring) {
    std::vector<Mesh> cells;
    const std::size_t count = ring.points.size() / 4;
    for (std::size_t i = 0; i < count; ++i) {
        Mesh cell;
        for (std::size_t j : {i, (i + 1) % count}) {
            for (std::size_t k = 0; k < 4; ++k) {
                cell.points.push_back(ring.points[j * 4 + k]);
            }
        }
        // Corners 0-3 at angle i, 4-7 at angle i + 1, as in Ring.
        cell.faces = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3},
                      {3, 7, 4, 0}, {0, 1, 2, 3}, {4, 7, 6, 5}};
        cells.push_back(std::move(cell));
    }
    return cells;
}

// The second ring of InterlockedRings from a ring about z: turned to lie about y and moved
// along x. The swap of y and z mirrors it, so its faces turn the other way round.
inline Mesh SecondRing(Mesh ring, double shift) {
    for (Point& p : ring.points) {
        p = {p[0] + shift, p[2], p[1]};
    }
    for (auto& face : ring.faces) {
        std::reverse(face.begin(), face.end());
    }
    return ring;
}

inline Mesh Joined(Mesh first, const Mesh& second) {
    const auto offset = static_cast<std::uint32_t>(first.points.size());
    first.points.insert(first.points.end(), second.points.begin(), second.points.end());
    for (auto face : second.faces) {
        for (auto& index : face) {
            index += offset;
        }
        first.faces.push_back(face);
    }
    return first;
}

// Two rings through each other as one mesh: one about z at the origin, the other about y
// through (r1 + r2) / 2 on x, so each passes through the other's hole without touching.
// With cells set, also the convex segments of both.
inline Mesh InterlockedRings(std::vector<Mesh>* cells = nullptr) {
    const double r1 = 1.0, r2 = 1.4, h = 0.2;
    const Mesh first = Ring(r1, r2, h, 24);
    const Mesh second = SecondRing(first, (r1 + r2) / 2);
    if (cells != nullptr) {
        *cells = RingCells(first);
        for (Mesh& cell : RingCells(first)) {
            cells->push_back(SecondRing(std::move(cell), (r1 + r2) / 2));
        }
    }
    return Joined(first, second);
}

// A square prism along z of half-diagonal r and height 2h in `layers` layers, each turned
// by `twist` radians (0 < twist < pi / 4) against the one below; the sides' quads, no
// longer planar, as two triangles each, split along the diagonal that keeps each layer
// convex (the prism as a whole is not). Layer k lies between z = -h + 2hk / layers and the
// next.
inline Mesh TwistedPrism(double r, double h, int layers, double twist) {
    Mesh mesh;
    for (int k = 0; k <= layers; ++k) {
        const double z = -h + 2.0 * h * k / layers;
        for (int i = 0; i < 4; ++i) {
            const double angle = twist * k + M_PI / 2 * i;
            mesh.points.push_back({r * std::cos(angle), r * std::sin(angle), z});
        }
    }
    const auto at = [](int k, int i) { return static_cast<std::uint32_t>(k * 4 + i % 4); };
    mesh.faces.push_back({at(0, 0), at(0, 3), at(0, 2), at(0, 1)});
    mesh.faces.push_back({at(layers, 0), at(layers, 1), at(layers, 2), at(layers, 3)});
    for (int k = 0; k < layers; ++k) {
        for (int i = 0; i < 4; ++i) {
            // With the top turned counter-clockwise, the diagonal from the bottom's corner
            // i + 1 to the top's corner i folds the quad outward.
            mesh.faces.push_back({at(k, i), at(k, i + 1), at(k + 1, i)});
            mesh.faces.push_back({at(k, i + 1), at(k + 1, i + 1), at(k + 1, i)});
        }
    }
    return mesh;
}

// The layers of TwistedPrism as closed convex meshes of their own.
inline std::vector<Mesh> TwistedPrismLayers(double r, double h, int layers, double twist) {
    std::vector<Mesh> cells;
    const Mesh whole = TwistedPrism(r, h, layers, twist);
    for (int k = 0; k < layers; ++k) {
        Mesh cell;
        for (int i = 0; i < 8; ++i) {
            cell.points.push_back(whole.points[static_cast<std::size_t>(k * 4 + i)]);
        }
        cell.faces.push_back({0, 3, 2, 1});
        cell.faces.push_back({4, 5, 6, 7});
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t n = (i + 1) % 4;
            cell.faces.push_back({i, n, i + 4});
            cell.faces.push_back({n, n + 4, i + 4});
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

// A torus about z of ring radius R and tube radius r, `around` steps round the ring and
// `tube` round the tube, each quad as two triangles: 2 * around * tube triangles.
inline Mesh Torus(double R, double r, int around, int tube) {
    Mesh mesh;
    for (int i = 0; i < around; ++i) {
        const double u = 2.0 * M_PI * i / around;
        for (int j = 0; j < tube; ++j) {
            const double v = 2.0 * M_PI * j / tube;
            const double rho = R + r * std::cos(v);
            mesh.points.push_back({rho * std::cos(u), rho * std::sin(u), r * std::sin(v)});
        }
    }
    const auto at = [around, tube](int i, int j) {
        return static_cast<std::uint32_t>((i % around) * tube + (j % tube));
    };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            mesh.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

// The volume a closed mesh bounds (its faces as fans from their first corner, cones from
// its first point, so that a small mesh far from the origin loses nothing to cancellation).
inline double Volume(const Mesh& mesh) {
    if (mesh.points.empty()) {
        return 0.0;
    }
    const Point o = mesh.points[0];
    double six = 0.0;
    for (const auto& face : mesh.faces) {
        const Point a = Sub(mesh.points[face[0]], o);
        for (std::size_t k = 1; k + 1 < face.size(); ++k) {
            six += Dot(a, Cross(Sub(mesh.points[face[k]], o), Sub(mesh.points[face[k + 1]], o)));
        }
    }
    return six / 6.0;
}

// A catalogue shape, as the scene builds it for the code, as a mesh (BuildIndexedMesh:
// near points welded, collapsed faces left out).
inline Mesh CatalogueMesh(int code) {
    const std::unique_ptr<CGLObject> unit(MakeUnitForCode(code));
    const mesh::IndexedMesh indexed = mesh::BuildIndexedMesh({{"shape", &unit->m_pSolid->m_Faces}});
    Mesh out;
    for (const auto& p : indexed.points) {
        out.points.push_back({p[0], p[1], p[2]});
    }
    for (const auto& face : indexed.faces) {
        out.faces.push_back(face.ring);
    }
    return out;
}

// The volume of the common part of two convex meshes, from their planes and faces alone:
// each face of one clipped by the planes of the other, summed as d * area / 3 (outward
// unit normal n, n . p = d on the face). A face whose corners lie all within the other's
// inradius about its centre is kept whole without a test; one whose plane passes by its
// circumsphere, dropped.
inline double ConvexCommonVolume(const Mesh& a, const Mesh& b) {
    struct Plane {
        Point n;
        double d;
    };
    struct Convex {
        std::vector<Plane> planes;
        Point centre{0, 0, 0};
        double inradius = 0.0, circumradius = 0.0;
    };
    const auto faceNormal = [](const Mesh& m, const std::vector<std::uint32_t>& f) {
        Point n{0, 0, 0};
        for (std::size_t k = 0; k < f.size(); ++k) {
            const Point c = Cross(m.points[f[k]], m.points[f[(k + 1) % f.size()]]);
            n = {n[0] + c[0], n[1] + c[1], n[2] + c[2]};
        }
        const double len = std::sqrt(Dot(n, n));
        return Point{n[0] / len, n[1] / len, n[2] / len};
    };
    const auto convex = [&](const Mesh& m) {
        Convex c;
        for (const Point& p : m.points) {
            for (int i = 0; i < 3; ++i) {
                c.centre[i] += p[i] / static_cast<double>(m.points.size());
            }
        }
        c.inradius = 1e300;
        for (const auto& f : m.faces) {
            const Point n = faceNormal(m, f);
            const double d = Dot(n, m.points[f[0]]);
            c.planes.push_back({n, d});
            c.inradius = std::min(c.inradius, d - Dot(n, c.centre));
        }
        for (const Point& p : m.points) {
            const Point v = Sub(p, c.centre);
            c.circumradius = std::max(c.circumradius, std::sqrt(Dot(v, v)));
        }
        return c;
    };
    const auto part = [&](const Mesh& m, const Convex& other) {
        double volume = 0.0;
        for (const auto& f : m.faces) {
            std::vector<Point> poly;
            bool allIn = true;
            for (std::uint32_t i : f) {
                poly.push_back(m.points[i]);
                const Point v = Sub(m.points[i], other.centre);
                allIn = allIn && std::sqrt(Dot(v, v)) < other.inradius * (1 - 1e-12);
            }
            const Point n = faceNormal(m, f);
            // The face's plane passes by the other's circumsphere.
            if (std::fabs(Dot(n, Sub(poly[0], other.centre))) > other.circumradius * (1 + 1e-12)) {
                continue;
            }
            if (!allIn) {
                for (const Plane& h : other.planes) {
                    std::vector<Point> kept;
                    for (std::size_t k = 0; k < poly.size() && !poly.empty(); ++k) {
                        const Point& p = poly[k];
                        const Point& q = poly[(k + 1) % poly.size()];
                        const double dp = Dot(h.n, p) - h.d, dq = Dot(h.n, q) - h.d;
                        if (dp <= 0) {
                            kept.push_back(p);
                        }
                        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
                            const double t = dp / (dp - dq);
                            kept.push_back({p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t,
                                            p[2] + (q[2] - p[2]) * t});
                        }
                    }
                    poly = std::move(kept);
                    if (poly.size() < 3) {
                        break;
                    }
                }
            }
            if (poly.size() < 3) {
                continue;
            }
            Point area{0, 0, 0};
            for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
                const Point c = Cross(Sub(poly[k], poly[0]), Sub(poly[k + 1], poly[0]));
                area = {area[0] + c[0], area[1] + c[1], area[2] + c[2]};
            }
            volume += Dot(n, poly[0]) * Dot(n, area) * 0.5 / 3.0;
        }
        return volume;
    };
    return part(a, convex(b)) + part(b, convex(a));
}

} // namespace testmeshes
