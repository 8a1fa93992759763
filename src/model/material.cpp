#include "material.h"

#include "geometry/random.h"

const CMaterialColors g_DefaultMaterial = {
    {0.25f, 0.25f, 0.25f, 0.5f},
    {0.0f, 0.5f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.2f, 0.2f, 0.2f, 1.0f},
    0.2f,
};

CMaterial::CMaterial() : CMaterialColors(g_DefaultMaterial) {}

CMaterial& CMaterial::operator=(const CMaterialColors& colors) {
    static_cast<CMaterialColors&>(*this) = colors;
    return *this;
}

namespace {
float RandomShade() {
    return static_cast<float>(NextRandom() % 100) * 0.0075f;
}

void RandomRgb(float* rgba) {
    // Separate statements: the draws must happen in red, green, blue order.
    rgba[0] = RandomShade();
    rgba[1] = RandomShade();
    rgba[2] = RandomShade();
}
} // namespace

void CMaterial::Randomize() {
    RandomRgb(m_Emission);
    RandomRgb(m_Ambient);
    RandomRgb(m_Diffuse);
    RandomRgb(m_Specular);
    RandomRgb(m_Emission);
}
