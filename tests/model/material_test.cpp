/*
 * Checks the colour block of a material as 17 floats in a fixed order, and the ways it gets
 * filled: by assignment, by random draws and by SetColor on a solid. The random tests replay the
 * generator: they seed it, predict the values with Shade, seed it again and let the real code
 * draw. The SetColor tests share a fixture whose solid and faces start with values unlike the
 * default, so that anything left over shows up. Comparisons are exact, without tolerances, since
 * both sides come from the same float operations.
 */
#include "geometry/random.h"
#include "model/material.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/face.h"
#include "model/solid.h"

namespace {

struct Rgba {
    float r, g, b, a;
};

void ExpectRgba(const float* c, Rgba want, const char* what) {
    EXPECT_EQ(c[0], want.r) << what << " red";
    EXPECT_EQ(c[1], want.g) << what << " green";
    EXPECT_EQ(c[2], want.b) << what << " blue";
    EXPECT_EQ(c[3], want.a) << what << " alpha";
}

// The defaults are written out here instead of being read from g_DefaultMaterial, so a change to
// that object makes the test fail.
void ExpectDefaultBlock(const CMaterialColors& m) {
    ExpectRgba(m.m_Ambient, {0.25f, 0.25f, 0.25f, 0.5f}, "ambient");
    ExpectRgba(m.m_Diffuse, {0.0f, 0.5f, 0.0f, 1.0f}, "diffuse");
    ExpectRgba(m.m_Specular, {0.0f, 0.0f, 0.0f, 1.0f}, "specular");
    ExpectRgba(m.m_Emission, {0.2f, 0.2f, 0.2f, 1.0f}, "emission");
    EXPECT_EQ(m.m_Shininess, 0.2f);
}

// Compares bytes, which relies on the block being 17 floats without padding. It is stricter than
// ==: 0.0f and -0.0f count as different.
bool SameColours(const CMaterialColors& a, const CMaterialColors& b) {
    return std::memcmp(&a, &b, sizeof(CMaterialColors)) == 0;
}

// Writes the 17 values base, base + 1, ... in block order.
void FillBlock(CMaterialColors& m, float base) {
    float values[17];
    for (int i = 0; i < 17; ++i) {
        values[i] = base + static_cast<float>(i);
    }
    std::memcpy(&m, values, sizeof values);
}

// Uses up one draw per call and mirrors the expression expected of Randomize, down to the float
// multiplication. A draw of 142 gives 42 * 0.0075, about 0.315.
float Shade() {
    return static_cast<float>(NextRandom() % 100) * 0.0075f;
}

TEST(Material, BlockIsSeventeenContiguousFloats) {
    static_assert(sizeof(CMaterialColors) == 17 * sizeof(float));
    CMaterial m;
    FillBlock(m, 1.0f);
    ExpectRgba(m.m_Ambient, {1, 2, 3, 4}, "ambient");
    ExpectRgba(m.m_Diffuse, {5, 6, 7, 8}, "diffuse");
    ExpectRgba(m.m_Specular, {9, 10, 11, 12}, "specular");
    ExpectRgba(m.m_Emission, {13, 14, 15, 16}, "emission");
    EXPECT_EQ(m.m_Shininess, 17.0f);
}

TEST(Material, AssigningColoursCopiesAllSeventeenValues) {
    CMaterial m;
    // Filled with 10 to 26 first, none of which is a default, so a value missed by the assignment
    // would stand out.
    FillBlock(m, 10.0f);
    m = g_DefaultMaterial;
    ExpectDefaultBlock(m);

    CMaterial other;
    FillBlock(other, -20.0f);
    m = other;
    EXPECT_TRUE(SameColours(m, other));
}

TEST(Material, RandomizeDrawsFifteenValuesInOrder) {
    for (unsigned seed : {1u, 7u, 12345u}) {
        SeedRandom(seed);
        float d[15];
        for (float& v : d) {
            v = Shade();
        }
        // The sixteenth draw. Getting it again right after Randomize proves that exactly fifteen
        // were consumed, neither more nor fewer.
        const int following = NextRandom();

        CMaterial m;
        // Randomize sets red, green and blue only. These distinct marks show that the four alphas
        // and the shininess survive it.
        m.m_Ambient[3] = 0.11f;
        m.m_Diffuse[3] = 0.22f;
        m.m_Specular[3] = 0.33f;
        m.m_Emission[3] = 0.44f;
        m.m_Shininess = 0.55f;
        SeedRandom(seed);
        m.Randomize();
        EXPECT_EQ(NextRandom(), following) << "seed " << seed;

        // Draws 0-2 go to emission and are overwritten by draws 12-14.
        ExpectRgba(m.m_Ambient, {d[3], d[4], d[5], 0.11f}, "ambient");
        ExpectRgba(m.m_Diffuse, {d[6], d[7], d[8], 0.22f}, "diffuse");
        ExpectRgba(m.m_Specular, {d[9], d[10], d[11], 0.33f}, "specular");
        ExpectRgba(m.m_Emission, {d[12], d[13], d[14], 0.44f}, "emission");
        EXPECT_EQ(m.m_Shininess, 0.55f);
    }
}

TEST(Material, RandomValuesAreFloatStepsOfPointZeroZeroSevenFive) {
    SeedRandom(99);
    for (int round = 0; round < 200; ++round) {
        CMaterial m;
        m.Randomize();
        const float* colours[] = {m.m_Ambient, m.m_Diffuse, m.m_Specular, m.m_Emission};
        for (const float* c : colours) {
            for (int i = 0; i < 3; ++i) {
                bool onStep = false;
                for (int k = 0; k < 100 && !onStep; ++k) {
                    // Exact equality works because k goes through the same conversion and
                    // multiplication as the drawn value. The largest step is 99 * 0.0075 = 0.7425.
                    onStep = c[i] == static_cast<float>(k) * 0.0075f;
                }
                EXPECT_TRUE(onStep) << c[i];
                EXPECT_LE(c[i], 0.7425f);
            }
        }
    }
}

TEST(Material, FaceConstructorRandomizesAfterTheDefault) {
    SeedRandom(4242);
    float d[15];
    for (float& v : d) {
        v = Shade();
    }
    // Seeded again so that the constructor sees the draws predicted above. Nothing may draw
    // between this line and the construction of the face.
    SeedRandom(4242);
    const CPlaneArea face;
    // The alphas and the shininess are those of the default block, which shows that the default
    // was assigned first and the random colours laid over it.
    ExpectRgba(face.m_Material.m_Ambient, {d[3], d[4], d[5], 0.5f}, "ambient");
    ExpectRgba(face.m_Material.m_Diffuse, {d[6], d[7], d[8], 1.0f}, "diffuse");
    ExpectRgba(face.m_Material.m_Specular, {d[9], d[10], d[11], 1.0f}, "specular");
    ExpectRgba(face.m_Material.m_Emission, {d[12], d[13], d[14], 1.0f}, "emission");
    EXPECT_EQ(face.m_Material.m_Shininess, 0.2f);
}

// A solid with three faces, the first of which carries one child face. The child hangs in that
// face's m_Children and is not listed in the solid's m_Faces.
class SetColorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            auto* f = new CPlaneArea;
            f->m_pOwner = &solid;
            // Neither value is a default, so SetColor has to replace the whole block and not just
            // the diffuse part.
            f->m_Material.m_Ambient[3] = 0.9f;
            f->m_Material.m_Shininess = 7.0f;
            solid.m_Faces.push_back(f);
        }
        child = new CPlaneArea;
        solid.m_Faces.front()->m_Children.push_back(child);
        // Taken before a test calls SetColor, to compare against afterwards.
        childColours = child->m_Material;
        solid.m_Material.m_Shininess = 3.0f;
        solid.m_Material.m_Emission[0] = 0.7f;
    }

    CPlaneObject solid;
    CPlaneArea* child = nullptr;
    CMaterial childColours;
};

TEST_F(SetColorTest, GivesTheDefaultBlockWithTheCodeAsDiffuse) {
    struct Case {
        unsigned long code;
        Rgba diffuse;
    };
    // The lowest byte of the code is red, the next green, the third blue. So 0x804020 means red 32
    // / 255, green 64 / 255 and blue 128 / 255, with alpha fixed at 1.
    const Case cases[] = {
        {0x0000FFul, {1, 0, 0, 1}},
        {0x00FF00ul, {0, 1, 0, 1}},
        {0xFF0000ul, {0, 0, 1, 1}},
        {0x000000ul, {0, 0, 0, 1}},
        {0x804020ul,
         {static_cast<float>(0x20 / 255.0), static_cast<float>(0x40 / 255.0),
          static_cast<float>(0x80 / 255.0), 1}},
        // Bits above 23 are ignored, including the upper half of a 64-bit long.
        {0xFF0000FFul, {1, 0, 0, 1}},
        {0xFFFFFFFF00000000ul | 0x00FF00ul, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        solid.SetColor(c.code);
        ExpectRgba(solid.m_Material.m_Diffuse, c.diffuse, "solid diffuse");
        ExpectRgba(solid.m_Material.m_Ambient, {0.25f, 0.25f, 0.25f, 0.5f}, "solid ambient");
        ExpectRgba(solid.m_Material.m_Specular, {0, 0, 0, 1}, "solid specular");
        ExpectRgba(solid.m_Material.m_Emission, {0.2f, 0.2f, 0.2f, 1}, "solid emission");
        EXPECT_EQ(solid.m_Material.m_Shininess, 0.2f);
        for (const CPlaneArea* f : solid.m_Faces) {
            EXPECT_TRUE(SameColours(f->m_Material, solid.m_Material));
        }
    }
}

TEST_F(SetColorTest, EveryChannelStepIsTheDoubleQuotientStoredAsFloat) {
    for (unsigned long k = 0; k < 256; ++k) {
        // Puts the same byte into the three channels: k = 1 gives 0x010101, k = 255 gives white.
        solid.SetColor(k | (k << 8) | (k << 16));
        const float want = static_cast<float>(static_cast<double>(k) / 255.0);
        ASSERT_EQ(solid.m_Material.m_Diffuse[0], want) << k;
        ASSERT_EQ(solid.m_Material.m_Diffuse[1], want) << k;
        ASSERT_EQ(solid.m_Material.m_Diffuse[2], want) << k;
    }
}

TEST_F(SetColorTest, ChildFacesAreNotVisited) {
    solid.SetColor(0x0000FF);
    EXPECT_TRUE(SameColours(child->m_Material, childColours));
}

TEST(SetColor, OnASolidWithoutFacesChangesOnlyItsMaterial) {
    CPlaneObject solid;
    solid.SetColor(0xFF0000);
    ExpectRgba(solid.m_Material.m_Diffuse, {0, 0, 1, 1}, "diffuse");
    EXPECT_TRUE(solid.m_Faces.empty());
    EXPECT_TRUE(solid.m_Vertices.empty());
}

} // namespace
