#pragma once

// The live common part: the red/blue pair clipped where it stands, tick after tick, on a
// worker thread, while the scene goes on. Nothing here touches the scene's state: no unit
// is added to g_ObjectList, g_pResultRed / g_pResultBlue and the transparency flags stay
// as they are, and the program's random sequence is left alone (the worker draws from its
// own thread's state, see geometry/random.h).
//
// Threads. A request copies the two units' placements on the calling thread and borrows
// their solids, which the worker only reads (BakeToWorld as Start Clipping bakes them).
// Whoever deletes or edits the pair's solids (a reset, Start Clipping, the end of the
// program) stops the clipper first: Stop waits for the clip that is running.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "clip3d/intersect_solids.h" // ClipOutcome

class CGLObject;

// One clip of the pair: its outcome, the common part as one unit at the world origin
// (the blue pieces, then the red ones, or the inner solid's faces after a containment),
// and the wall time of baking both units and clipping them.
struct LiveCommonPart {
    ClipOutcome outcome = ClipOutcome::CutWithoutRedPieces;
    SolidOperation operation = SolidOperation::Intersection; // the result is that operation's
    std::unique_ptr<CGLObject> unit;                         // null when the run failed
    std::size_t faces = 0;
    double milliseconds = 0.0;
};

// Bakes red and blue where they stand and clips them (CombineSolids with the operation,
// blue first as Start Clipping passes them), on the calling thread, drawing from its random
// state; the unit holds the result's faces, those blue gives first. Null when a unit has
// no solid. For the intersection, where boxes round the two placed solids do not meet, the
// answer is the run's for solids apart (CutWithoutRedPieces, no faces) at once: nothing
// is baked or clipped, and nothing is drawn (the other operations keep whole solids there,
// which are baked and cut as usual).
std::unique_ptr<LiveCommonPart>
ClipPairWhereItStands(const CGLObject& red, const CGLObject& blue,
                      SolidOperation operation = SolidOperation::Intersection);

class LiveClipper {
  public:
    LiveClipper();
    LiveClipper(const LiveClipper&) = delete;
    LiveClipper& operator=(const LiveClipper&) = delete;
    ~LiveClipper(); // Stop

    // Starts a clip of red and blue as they stand now, unless a clip is still running
    // (the tick is skipped) or a unit has no solid or sits inside another unit. True when
    // the clip was started.
    bool Request(const CGLObject& red, const CGLObject& blue,
                 SolidOperation operation = SolidOperation::Intersection);
    // The latest finished clip, or null before the first one (and after Stop).
    std::shared_ptr<const LiveCommonPart> Latest() const;
    // How many clips have finished since the clipper was made: a new value means a new
    // result to draw.
    unsigned long Finished() const;
    bool Running() const;
    // Waits until no clip is running.
    void Wait();
    // Waits for the running clip, ends the worker thread and forgets the latest result.
    void Stop();

  private:
    struct Job;
    void Work();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake; // a job is waiting, or the worker is to end
    std::condition_variable m_Idle; // the running job has finished
    std::thread m_Thread;
    std::unique_ptr<Job> m_pJob; // handed to the worker
    bool m_bRunning = false;     // a job is waiting or being clipped
    bool m_bEnd = false;
    std::shared_ptr<const LiveCommonPart> m_pLatest;
    unsigned long m_Finished = 0;
};
