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
float Shade(int draw) {
    return static_cast<float>(draw % 100) * 0.0075f;
}

void SetRgb(float* rgba, const int* draws) {
    rgba[0] = Shade(draws[0]);
    rgba[1] = Shade(draws[1]);
    rgba[2] = Shade(draws[2]);
}
} // namespace

void CMaterial::Randomize() {
    // Drawn in one go; they are used in the order they were drawn: red, green, blue of
    // each colour in turn.
    int draws[15];
    NextRandoms(draws, 15);
    SetRgb(m_Emission, draws);
    SetRgb(m_Ambient, draws + 3);
    SetRgb(m_Diffuse, draws + 6);
    SetRgb(m_Specular, draws + 9);
    SetRgb(m_Emission, draws + 12);
}
