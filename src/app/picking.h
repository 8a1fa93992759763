#pragma once

// Picking a face of the latest cut run in the 3D view.
//
// Matrices are column-major 4 x 4 doubles, as glGetDoublev hands them out; window points
// are GL's (device pixels, y up from the bottom of the viewport). The ray runs from the
// near plane (parameter 0) to the far plane (parameter 1) through the window point; the
// parameter of a point on it is the same in every unit's own coordinates, since each
// unit's placement is affine, so hits in different units compare by it.
//
// What can be hit: the faces of the units drawn (the pair while it is shown, the result
// units, the merged unit), whole rings less their holes, front or back, transparent or
// not. The pair is drawn as the run baked it while faces are picked (step_overlay.h), so
// its faces are the run's baked faces at the default placement. A result piece maps to its source
// face by plane and containment: a piece keeps its source face's plane and lies inside that face,
// so its source is the first face of the baked solid on its side (blue pieces are blue faces cut by
// red) with the same oriented plane (normals within 1e-3, constants within 1e-3) that holds the hit
// point; failing that, the first face of that plane nearest the hit point. The merged unit's faces
// are looked up in the blue solid, then the red.

#include <array>
#include <optional>

#include "clip3d/face_steps.h"

class CGLObject;
class CPlaneArea;
class CPlaneObject;
struct CutRun;

using GLMatrix4 = std::array<double, 16>;
using Point3 = std::array<double, 3>;

struct PickRay {
    Point3 from{}; // on the near plane
    Point3 to{};   // on the far plane
};

// The ray through a window point in the coordinates that modelview maps to the eye; none
// when projection times modelview cannot be inverted.
std::optional<PickRay> RayThroughWindowPoint(const GLMatrix4& modelview,
                                             const GLMatrix4& projection,
                                             const std::array<int, 4>& viewport, double winX,
                                             double winY);

// The camera's modelview followed by the placement DrawUnit gives the unit.
GLMatrix4 UnitModelview(const GLMatrix4& camera, const CGLObject& unit);

// The ray parameter of the nearest point where the ray meets the face; none when it
// misses or the face bounds nothing.
std::optional<double> HitFace(const PickRay& ray, const CPlaneArea& face);

// The face of the baked solid that the piece came from, by the rule above, for the
// piece's point at (a piece turned by a difference has its face's plane reversed); -1 when no face
// has the piece's plane, or (nearestIfNoneHolds false) when none of those holds the point.
int SourceFaceOfPiece(const CPlaneObject& solid, const CPlaneArea& piece, const Point3& at,
                      bool nearestIfNoneHolds = true);

struct PickedFace {
    FaceSide side = FaceSide::Red;
    int face = -1; // index in the baked solid's face list
};

// The run's face under the window point, from the units of g_ObjectList as drawn with
// the camera's modelview; the pair only when pairShown. None when nothing is hit.
std::optional<PickedFace> PickRunFace(const CutRun& run, const GLMatrix4& camera,
                                      const GLMatrix4& projection,
                                      const std::array<int, 4>& viewport, double winX, double winY,
                                      bool pairShown);
