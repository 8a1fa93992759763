/*
 * Turns an indexed mesh into the bytes of a binary STL file. The mesh is cut into triangles first,
 * then header, triangle count and one record per triangle are appended in that order to one
 * string. Numbers go out low byte first, whatever the host's byte order.
 */
#include <cmath>

#include "geometry/float_text.h"
#include "mesh/result_mesh.h"

namespace mesh {
namespace {

void AppendU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void AppendU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void AppendF32(std::string& out, float value) {
    AppendU32(out, FloatBits(value));
}

std::array<float, 3> UnitNormal(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                const std::array<float, 3>& c) {
    const double ux = static_cast<double>(b[0]) - a[0];
    const double uy = static_cast<double>(b[1]) - a[1];
    const double uz = static_cast<double>(b[2]) - a[2];
    const double vx = static_cast<double>(c[0]) - a[0];
    const double vy = static_cast<double>(c[1]) - a[1];
    const double vz = static_cast<double>(c[2]) - a[2];
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The negated test also catches NaN; a triangle without a usable direction gets a zero normal
    // instead of a division by zero.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {static_cast<float>(nx / length), static_cast<float>(ny / length),
            static_cast<float>(nz / length)};
}

} // namespace

std::string StlText(const IndexedMesh& mesh, const std::string& header) {
    const IndexedMesh triangles = Triangulated(mesh);
    // Many readers take a file that begins with "solid" for text STL, hence the leading space.
    std::string text = header.rfind("solid", 0) == 0 ? " " + header : header;
    // Cuts or zero-pads the header to size, as the count must start at byte 80.
    text.resize(80, '\0');
    AppendU32(text, static_cast<std::uint32_t>(triangles.faces.size()));
    for (const IndexedMesh::Face& face : triangles.faces) {
        const auto& a = triangles.points[face.ring[0]];
        const auto& b = triangles.points[face.ring[1]];
        const auto& c = triangles.points[face.ring[2]];
        for (float n : UnitNormal(a, b, c)) {
            AppendF32(text, n);
        }
        for (const auto* corner : {&a, &b, &c}) {
            for (float coordinate : *corner) {
                AppendF32(text, coordinate);
            }
        }
        // The attribute byte count, zero: 12 floats and these 2 bytes make a 50-byte record.
        AppendU16(text, 0);
    }
    return text;
}

} // namespace mesh
