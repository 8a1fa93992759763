/*
 * Checks the bytes mesh::StlText returns for small hand-made meshes, as binary STL: an 80-byte
 * header, a triangle count, then 50-byte records. The helpers decode numbers and whole records
 * straight from the string, so the layout is spelled out here independently of the writer. They do
 * no bounds checks, so each test asserts the total size before it decodes anything.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "mesh/result_mesh.h"
#include "mesh_builder.h"

using meshtest::MeshBuilder;

namespace {

// Builds the value from the highest byte down, so the bytes 03 00 00 00 give 3 on a host of either
// byte order.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k) {
        // Without the unsigned char cast, a byte of 0x80 or more could sign-extend and set all the
        // bits above it.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    }
    return value;
}

float F32At(const std::string& bytes, std::size_t at) {
    return std::bit_cast<float>(U32At(bytes, at));
}

// One record: normal, three corners, attribute; 50 bytes each after the 84 of the head.
struct Record {
    std::array<float, 3> normal;
    std::array<std::array<float, 3>, 3> corners;
    std::uint16_t attribute;
};

// Record k starts at 84 + 50k. For k = 1 that is 134, and z of its last corner (c = 2, i = 2) is
// at 134 + 12 + 24 + 8 = 178.
Record RecordAt(const std::string& bytes, std::size_t k) {
    const std::size_t at = 84 + 50 * k;
    Record r{};
    for (int i = 0; i < 3; ++i) {
        r.normal[i] = F32At(bytes, at + 4 * i);
        for (int c = 0; c < 3; ++c) {
            r.corners[c][i] = F32At(bytes, at + 12 + 12 * c + 4 * i);
        }
    }
    r.attribute = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at + 48]) |
                                             static_cast<unsigned char>(bytes[at + 49]) << 8);
    return r;
}

} // namespace

TEST(StlText, WritesTheHeadAndOneRecordPerTriangle) {
    MeshBuilder b;
    b.Ring({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    b.Ring({{0, 0, 1}, {0, 0, 3}, {1.5f, 0, 3}, {1.5f, 0, 1}}); // in y = 0, normal +y
    const std::string stl = mesh::StlText(b.Mesh(), "a header");
    // Three records: one for the triangle and two for the quad.
    ASSERT_EQ(stl.size(), 84u + 3u * 50u);
    EXPECT_EQ(stl.substr(0, 8), "a header");
    EXPECT_EQ(stl.substr(8, 72), std::string(72, '\0'));
    EXPECT_EQ(U32At(stl, 80), 3u);

    const Record first = RecordAt(stl, 0);
    // The edges (2, 0, 0) and (0, 1, 0) have the cross product (0, 0, 2), so this also shows that
    // the normal is scaled to unit length.
    EXPECT_EQ(first.normal, (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(first.corners[0], (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(first.corners[1], (std::array<float, 3>{2, 0, 0}));
    EXPECT_EQ(first.corners[2], (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(first.attribute, 0);
    // The quad as the fan from its first corner.
    const Record second = RecordAt(stl, 1);
    const Record third = RecordAt(stl, 2);
    EXPECT_EQ(second.normal, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(third.normal, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(second.corners[0], (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(second.corners[2], (std::array<float, 3>{1.5f, 0, 3}));
    EXPECT_EQ(third.corners[0], (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(third.corners[1], (std::array<float, 3>{1.5f, 0, 3}));
    EXPECT_EQ(third.corners[2], (std::array<float, 3>{1.5f, 0, 1}));
    EXPECT_EQ(third.attribute, 0);
}

TEST(StlText, HeadersAreCutOrPaddedToEightyBytes) {
    struct Case {
        std::string header;
        std::string written; // before the padding
    };
    const std::string long100(100, 'x');
    // Readers commonly take a file that begins with "solid" for text STL, hence the leading space;
    // the word further in is harmless and stays as it is.
    for (const Case& c : std::vector<Case>{{"", ""},
                                           {long100, long100.substr(0, 80)},
                                           {"solid name", " solid name"},
                                           {"a solid", "a solid"}}) {
        // An empty mesh leaves just the head: 80 header bytes and a zero count.
        const std::string stl = mesh::StlText(mesh::IndexedMesh{}, c.header);
        ASSERT_EQ(stl.size(), 84u) << c.header;
        std::string expected = c.written;
        expected.resize(80, '\0');
        EXPECT_EQ(stl.substr(0, 80), expected) << c.header;
        EXPECT_EQ(U32At(stl, 80), 0u);
    }
}

// A triangle of zero area (its corners on one line) has no direction: a zero normal.
TEST(StlText, ATriangleOfZeroAreaGetsAZeroNormal) {
    MeshBuilder b;
    b.Ring({{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}});
    const std::string stl = mesh::StlText(b.Mesh(), "");
    // The degenerate triangle still gets its record, 84 + 50 bytes, which keeps the count and the
    // records in step.
    ASSERT_EQ(stl.size(), 134u);
    // Normalizing the zero cross product would divide 0 by 0, and a NaN would fail this
    // comparison.
    EXPECT_EQ(RecordAt(stl, 0).normal, (std::array<float, 3>{0, 0, 0}));
}
