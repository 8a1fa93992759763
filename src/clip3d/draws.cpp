/*
 * Turns the count of owed faces into one skip of the random sequence.
 */
#include "clip3d/draws.h"

#include "geometry/random.h"

void OwedDraws::Settle() {
    SkipRandom(m_Faces * kDrawsPerFace);
    // Without this the destructor's own call would skip the same draws again.
    m_Faces = 0;
}
