#include "clip3d/draws.h"

#include <cstdlib>

void OwedDraws::Settle() {
    // One call per value until the generator can step ahead by a count.
    for (std::uint64_t i = 0; i < m_Faces * kDrawsPerFace; ++i) {
        std::rand();
    }
    m_Faces = 0;
}
