#pragma once

class CPlaneObject;

// Appends to destination the piece of each face of source that lies inside clipper,
// each with its source face's plane and material.
void ClipFacesBySolid(CPlaneObject& source, CPlaneObject& clipper, CPlaneObject& destination);
