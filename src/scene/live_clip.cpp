#include "live_clip.h"

#include <chrono>
#include <exception>

#include "model/solid.h"
#include "unit.h"

namespace {

// What a clip needs of a unit: its placement as it was when the clip was asked for, and
// its solid, borrowed.
struct Placement {
    double rotation[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    Vector_3D position{0.0f, 0.0f, 0.0f};
    CPlaneObject* solid = nullptr;

    explicit Placement(const CGLObject& unit) : position(unit.m_Position), solid(unit.m_pSolid) {
        for (int i = 0; i < 3; ++i) {
            rotation[i] = unit.m_Rotation[i];
            scale[i] = unit.m_Scale[i];
        }
    }
};

// A unit of the worker's own at the placement, lending the solid for the time it lives.
class Stand {
  public:
    explicit Stand(const Placement& p) {
        for (int i = 0; i < 3; ++i) {
            m_Unit.m_Rotation[i] = p.rotation[i];
            m_Unit.m_Scale[i] = p.scale[i];
        }
        m_Unit.m_Position = p.position;
        m_Unit.m_pSolid = p.solid;
    }
    Stand(const Stand&) = delete;
    Stand& operator=(const Stand&) = delete;
    ~Stand() { m_Unit.m_pSolid = nullptr; } // borrowed: not the unit's to release

    const CGLObject& Unit() const { return m_Unit; }

  private:
    CGLObject m_Unit;
};

} // namespace

struct LiveClipper::Job {
    Placement red;
    Placement blue;
    SolidOperation operation = SolidOperation::Intersection;
};

std::unique_ptr<LiveCommonPart> ClipPairWhereItStands(const CGLObject& red, const CGLObject& blue,
                                                      SolidOperation operation) {
    if (red.m_pSolid == nullptr || blue.m_pSolid == nullptr) {
        return nullptr;
    }
    const auto start = std::chrono::steady_clock::now();
    if (operation == SolidOperation::Intersection && !PlacedBox(red).Intersects(PlacedBox(blue))) {
        // Apart: what the run would say (no piece either way, an empty common part),
        // without baking and clipping them.
        auto part = std::make_unique<LiveCommonPart>();
        part->outcome = ClipOutcome::CutWithoutRedPieces;
        part->unit = std::make_unique<CGLObject>();
        part->unit->m_Kind = "PLANE_OBJ";
        part->unit->m_pSolid = new CPlaneObject;
        part->unit->m_pSolid->m_pUnit = part->unit.get();
        part->milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        return part;
    }
    const std::unique_ptr<CPlaneObject> bakedRed(red.BakeToWorld());
    const std::unique_ptr<CPlaneObject> bakedBlue(blue.BakeToWorld());
    SolidsIntersection run = CombineSolids(*bakedBlue, *bakedRed, operation);
    auto part = std::make_unique<LiveCommonPart>();
    part->operation = operation;
    part->milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    part->outcome = run.outcome;
    part->unit = std::make_unique<CGLObject>();
    part->unit->m_Kind = "PLANE_OBJ";
    // The run's first solid becomes the unit's and the later one is moved onto its ends:
    // the same faces and vertices in the same order as moving all into a new solid, with
    // only the later one's vertices indexed again.
    CPlaneObject* solid = nullptr;
    for (std::unique_ptr<CPlaneObject>* pieces : {&run.inner, &run.bluePieces, &run.redPieces}) {
        if (*pieces == nullptr) {
            continue;
        }
        if (solid == nullptr) {
            solid = pieces->release();
        } else {
            solid->TakeOver(**pieces);
        }
    }
    if (solid == nullptr) {
        solid = new CPlaneObject;
    }
    part->unit->m_pSolid = solid;
    solid->m_pUnit = part->unit.get();
    part->faces = solid->m_Faces.size();
    return part;
}

LiveClipper::LiveClipper() = default;

LiveClipper::~LiveClipper() {
    Stop();
}

bool LiveClipper::Request(const CGLObject& red, const CGLObject& blue, SolidOperation operation) {
    if (red.m_pSolid == nullptr || blue.m_pSolid == nullptr || red.m_pParent != nullptr ||
        blue.m_pParent != nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_bRunning) {
        return false;
    }
    m_pJob = std::make_unique<Job>(Job{Placement(red), Placement(blue), operation});
    m_bRunning = true;
    if (!m_Thread.joinable()) {
        m_bEnd = false;
        m_Thread = std::thread(&LiveClipper::Work, this);
    }
    m_Wake.notify_one();
    return true;
}

void LiveClipper::Work() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_bEnd || m_pJob != nullptr; });
        if (m_bEnd) {
            return; // a clip not yet begun is dropped
        }
        const std::unique_ptr<Job> job = std::move(m_pJob);
        lock.unlock();
        std::shared_ptr<LiveCommonPart> part;
        try {
            const Stand red(job->red);
            const Stand blue(job->blue);
            part = ClipPairWhereItStands(red.Unit(), blue.Unit(), job->operation);
        } catch (const std::exception&) {
            // A run that gives up leaves an empty result rather than ending the program.
            part = std::make_shared<LiveCommonPart>();
        }
        lock.lock();
        std::shared_ptr<const LiveCommonPart> replaced = std::move(m_pLatest);
        m_pLatest = std::move(part);
        ++m_Finished;
        m_bRunning = false;
        m_Idle.notify_all();
        // The result it replaces is released without the lock, so that the window's
        // Latest(), Finished() and Running() never wait for a large solid to be freed.
        lock.unlock();
        replaced.reset();
        lock.lock();
    }
}

std::shared_ptr<const LiveCommonPart> LiveClipper::Latest() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pLatest;
}

unsigned long LiveClipper::Finished() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Finished;
}

bool LiveClipper::Running() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bRunning;
}

void LiveClipper::Wait() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock, [this] { return !m_bRunning; });
}

void LiveClipper::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bEnd = true;
    }
    m_Wake.notify_one();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bEnd = false;
    m_bRunning = false;
    m_pJob.reset();
    m_pLatest.reset();
}
