#pragma once

// Lighting material: ambient, diffuse, specular and emission RGBA and shininess,
// 17 floats always copied as one block.

struct CMaterialColors {
    float m_Ambient[4];
    float m_Diffuse[4];
    float m_Specular[4];
    float m_Emission[4];
    float m_Shininess;
};

extern const CMaterialColors g_DefaultMaterial;

class CMaterial : public CMaterialColors {
  public:
    CMaterial(); // the default block
    CMaterial(const CMaterial&) = default;
    CMaterial& operator=(const CMaterial&) = default;
    CMaterial& operator=(const CMaterialColors& colors); // copies all 17 values

    // Fifteen draws of (rand() % 100) * 0.0075f, in the order emission rgb, ambient rgb,
    // diffuse rgb, specular rgb, emission rgb again. Alphas and shininess stay.
    void Randomize();
};
