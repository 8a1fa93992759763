#pragma once

// The generator draws of the scratch faces a clipping run makes for their rings alone.
//
// Every face the model makes draws 15 values for its random colours (CPlaneArea()), and
// the number of draws a run makes decides every later scene. The sections and their
// chords are made without colours; what their colours would have drawn is counted here
// and the program's sequence stepped ahead by that count at one place, once per clipper
// of a run (SkipRandom, without drawing each value). No drawn value is ever read (every
// piece takes its source face's material), so only the count matters, not where the
// draws fall among the run's other draws.

#include <cstdint>

// The draws of one face made as the model makes faces.
inline constexpr std::uint64_t kDrawsPerFace = 15;

// Faces owed, drawn by Settle or at the latest when this goes.
class OwedDraws {
  public:
    OwedDraws() = default;
    OwedDraws(const OwedDraws&) = delete;
    OwedDraws& operator=(const OwedDraws&) = delete;
    ~OwedDraws() { Settle(); }

    void AddFaces(std::uint64_t faces) { m_Faces += faces; }
    std::uint64_t Faces() const { return m_Faces; }
    // The faces owed, none owed after: to hand a worker's count to the calling thread.
    std::uint64_t Take() {
        const std::uint64_t faces = m_Faces;
        m_Faces = 0;
        return faces;
    }
    // Steps the sequence ahead by kDrawsPerFace values for every face owed; none are
    // owed after.
    void Settle();

  private:
    std::uint64_t m_Faces = 0;
};
