/*
 * Welds the corners of the groups' faces into one indexed mesh, formats such a mesh as OBJ or OFF
 * text, and puts finished texts on disk as a set. BuildWelded walks the groups in order and sends
 * each corner it keeps through one Welder, which appends to the mesh's own point list, so indices
 * follow the order of first use. Plain faces become rings there, while faces with holes go through
 * AppendTriangles with the same Welder and so share indices with their neighbours. The text
 * functions only read the mesh, and WriteFilesAtomically takes any content, so building,
 * formatting and writing stay independent.
 */
#include "mesh/result_mesh.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "geometry/tolerance.h"
#include "mesh/welding.h"
#include "model/face.h"
#include "model/measure.h"
#include "model/triangulate.h"

namespace mesh {
namespace {

struct CellKey {
    long long x, y, z;
    bool operator==(const CellKey&) const = default;
};

// Equal keys must hash equally, and unsigned arithmetic lets negative cell numbers wrap without
// undefined behaviour. Collisions cost only time, since the map still compares whole keys.
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        std::size_t h = static_cast<std::size_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::size_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<std::size_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return h;
    }
};

// Points of one cell edge VEC_EPSILON: a near point lies in the same or a neighbouring cell.
//
// Not the solid's vertex set (CPlaneObject::AddVertex), on purpose: that one measures the
// distance in float and takes the first near point in list order, this one measures in
// double and takes the first near point in cell order (neighbour cells in x, y, z order,
// then insertion order within a cell), in time linear in the point count. Near the
// tolerance and where several points are near, the two can pick differently, so sharing
// either with the other would change the written files or the solids' vertex lists.
class Welder {
  public:
    // Keeps a reference, so the vector must outlive the Welder and only IndexOf should add to it:
    // points already there or added elsewhere are in no cell and would not be found.
    explicit Welder(std::vector<std::array<float, 3>>& points) : m_Points(points) {}

    // Returns the index of a stored point near v, or stores v as a new one. A stored point never
    // moves, and nearness is measured to it alone, so chains do not collapse: with points at 0,
    // 0.9 and 1.8 tolerances along a line, taken in that order, the second joins the first but the
    // third gets its own index.
    std::uint32_t IndexOf(const Vector_3D& v) {
        const CellKey key = Key(v);
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto found = m_Cells.find({key.x + dx, key.y + dy, key.z + dz});
                    if (found == m_Cells.end()) {
                        continue;
                    }
                    for (std::uint32_t index : found->second) {
                        if (IsNear(m_Points[index], v)) {
                            return index;
                        }
                    }
                }
            }
        }
        // Taken before the push, so it is the slot the new point is about to fill.
        const auto index = static_cast<std::uint32_t>(m_Points.size());
        m_Points.push_back({v.x, v.y, v.z});
        m_Cells[key].push_back(index);
        return index;
    }

  private:
    static CellKey Key(const Vector_3D& v) {
        return {detail::CellIndex(v.x, VEC_EPSILON_D), detail::CellIndex(v.y, VEC_EPSILON_D),
                detail::CellIndex(v.z, VEC_EPSILON_D)};
    }
    // Strictly less: a point exactly one tolerance away stays separate. The coordinates are
    // widened before subtracting, so the differences are not rounded to float.
    static bool IsNear(const std::array<float, 3>& p, const Vector_3D& v) {
        const double dx = static_cast<double>(p[0]) - v.x;
        const double dy = static_cast<double>(p[1]) - v.y;
        const double dz = static_cast<double>(p[2]) - v.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz) < VEC_EPSILON_D;
    }

    std::vector<std::array<float, 3>>& m_Points;
    std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash> m_Cells;
};

// Without a precision argument, to_chars gives the shortest text that reads back as the same
// float, and it ignores the locale, so the decimal mark is a point. If the conversion failed,
// nothing would be appended.
void AppendFloat(std::string& text, float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, ec == std::errc() ? end : buffer);
}

void AppendPoints(std::string& text, const IndexedMesh& mesh, const char* prefix) {
    for (const auto& p : mesh.points) {
        text += prefix;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                text += ' ';
            }
            AppendFloat(text, p[i]);
        }
        text += '\n';
    }
}

// write may accept only part of the data, so the loop advances by what was taken and repeats; an
// interrupted call is retried. On false, errno still holds the reason, which the caller reports.
bool WriteAll(int fd, const std::string& content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A face with holes as its triangles (the formats hold no holes), welded and oriented like
// rings; the rings' points are taken first, in ring order.
void AppendTriangles(IndexedMesh& mesh, Welder& welder, std::size_t group, std::uint32_t place,
                     const CPlaneArea& face, std::vector<const CPlaneArea*>* sources) {
    // The returned indices are dropped: these calls only fix the order in which new points are
    // numbered, whatever order the triangles come in.
    for (const Vector_3D* v : face.m_Vertices) {
        welder.IndexOf(*v);
    }
    for (const CPlaneArea* hole : face.m_Children) {
        for (const Vector_3D* v : hole->m_Vertices) {
            welder.IndexOf(*v);
        }
    }
    const bool reverse = measure::RingSign(face) < 0;
    for (const FaceTriangle& t : TriangulateFace(face)) {
        std::vector<std::uint32_t> ring = {welder.IndexOf(*t[0]), welder.IndexOf(*t[1]),
                                           welder.IndexOf(*t[2])};
        // Welding can bring two corners onto one index, which leaves no triangle.
        if (ring[0] == ring[1] || ring[1] == ring[2] || ring[2] == ring[0]) {
            continue;
        }
        if (reverse) {
            std::swap(ring[1], ring[2]);
        }
        mesh.faces.push_back({group, std::move(ring), place});
        if (sources != nullptr) {
            sources->push_back(&face);
        }
    }
}

} // namespace

IndexedMesh BuildIndexedMesh(const std::vector<MeshGroup>& groups) {
    return detail::BuildWelded(groups, nullptr);
}

namespace detail {

// When sources is given, it gets one entry per face pushed to the mesh, in the same order, so
// sources[f] is the face behind mesh.faces[f]; each push to one needs a push to the other.
IndexedMesh BuildWelded(const std::vector<MeshGroup>& groups,
                        std::vector<const CPlaneArea*>* sources) {
    IndexedMesh mesh;
    Welder welder(mesh.points);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        mesh.groups.push_back(groups[g].name);
        std::uint32_t place = 0;
        for (const CPlaneArea* face : *groups[g].faces) {
            // Counted before any skip, so it stays the position in the group's list even when
            // earlier faces are left out.
            const std::uint32_t source = place++;
            if (!measure::IsProperFace(*face)) {
                continue;
            }
            if (HasHoles(*face)) {
                AppendTriangles(mesh, welder, g, source, *face, sources);
                continue;
            }
            std::vector<std::uint32_t> ring;
            for (const Vector_3D* v : face->m_Vertices) {
                const std::uint32_t index = welder.IndexOf(*v);
                if (ring.empty() || ring.back() != index) {
                    ring.push_back(index);
                }
            }
            // The loop above compares only neighbours; this handles the wrap. Indices 5, 5, 7, 8,
            // 5 become 5, 7, 8, 5 there and 5, 7, 8 here.
            while (ring.size() > 1 && ring.back() == ring.front()) {
                ring.pop_back();
            }
            if (ring.size() < 3) {
                continue;
            }
            if (measure::RingSign(*face) < 0) {
                // Keeps the first corner in place: 0, 1, 2, 3 becomes 0, 3, 2, 1.
                std::reverse(ring.begin() + 1, ring.end());
            }
            mesh.faces.push_back({g, std::move(ring), source});
            if (sources != nullptr) {
                sources->push_back(face);
            }
        }
    }
    return mesh;
}

} // namespace detail

std::string ObjText(const IndexedMesh& mesh, const std::string& comment) {
    std::string text = "# " + comment + "\n";
    AppendPoints(text, mesh, "v ");
    for (std::size_t g = 0; g < mesh.groups.size(); ++g) {
        text += "g " + mesh.groups[g] + "\n";
        for (const IndexedMesh::Face& face : mesh.faces) {
            if (face.group != g) {
                continue;
            }
            text += 'f';
            for (std::uint32_t index : face.ring) {
                text += ' ' + std::to_string(index + 1);
            }
            text += '\n';
        }
    }
    return text;
}

std::string OffText(const IndexedMesh& mesh) {
    std::string text = "OFF\n";
    // The third count is the number of edges, which OFF readers ignore.
    text += std::to_string(mesh.points.size()) + ' ' + std::to_string(mesh.faces.size()) + " 0\n";
    AppendPoints(text, mesh, "");
    for (const IndexedMesh::Face& face : mesh.faces) {
        text += std::to_string(face.ring.size());
        for (std::uint32_t index : face.ring) {
            text += ' ' + std::to_string(index);
        }
        text += '\n';
    }
    return text;
}

std::string WriteFilesAtomically(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> temporaries;
    std::string problem;
    for (const auto& [path, content] : files) {
        // Created in the target's directory, because rename cannot cross file systems.
        std::string temporary = path + ".tmp-XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0) {
            problem = "cannot create a file beside '" + path + "': " + std::strerror(errno);
            break;
        }
        temporaries.push_back(temporary);
        // mkstemp makes the file private; outputs get the usual permissions.
        const bool written = fchmod(fd, 0644) == 0 && WriteAll(fd, content);
        // Saved because close may overwrite errno; close runs in either case, so the descriptor is
        // released even after a failed write.
        const int savedErrno = errno;
        if (close(fd) != 0 || !written) {
            problem = "cannot write '" + path + "': " + std::strerror(written ? errno : savedErrno);
            break;
        }
    }
    std::size_t renamed = 0;
    // No target is touched until every content has been written and closed, and then temporaries
    // and files match index by index.
    if (problem.empty()) {
        for (; renamed < files.size(); ++renamed) {
            if (std::rename(temporaries[renamed].c_str(), files[renamed].first.c_str()) != 0) {
                problem =
                    "cannot rename into '" + files[renamed].first + "': " + std::strerror(errno);
                break;
            }
        }
    }
    if (!problem.empty()) {
        for (std::size_t i = 0; i < temporaries.size(); ++i) {
            // If the second of three renames fails, renamed is 1: the first target is removed,
            // along with the second and third temporaries.
            unlink(i < renamed ? files[i].first.c_str() : temporaries[i].c_str());
        }
    }
    return problem;
}

} // namespace mesh
