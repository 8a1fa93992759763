#include "clip3d/face_steps.h"

#include "model/solid.h"

// Placeholder until the recorder is in: no face is reported cut and no steps are made.
std::vector<int> CutFaces(const CPlaneObject&, const CPlaneObject&, FaceSide) {
    return {};
}

FaceSteps RecordFaceSteps(const CPlaneObject& blue, const CPlaneObject& red, FaceSide side,
                          int face) {
    FaceSteps steps;
    steps.side = side;
    steps.face = face;
    const CPlaneObject& solid = side == FaceSide::Red ? red : blue;
    const int count = static_cast<int>(solid.m_Faces.size());
    if (face < 0 || face >= count) {
        steps.error = "face " + std::to_string(face) + " is out of range (the solid has " +
                      std::to_string(count) + " faces)";
        return steps;
    }
    steps.valid = true;
    return steps;
}
