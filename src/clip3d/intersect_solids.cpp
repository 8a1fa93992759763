/*
 * Combines two solids by intersection, union or difference, looking first for one lying inside the
 * other and cutting faces only when that does not settle the result. CombineSolids builds a
 * ClipperShape of each solid; the containment tests and the face passes both read these shapes, so
 * both must be complete before either begins. FindContainment names the containment,
 * ContainmentDecides says whether it ends the run, and PassRuleOf otherwise turns the operation
 * into a rule for each solid's pass. The caller gets either one solid or two sets of pieces, with
 * the source places of their faces.
 */
#include "clip3d/intersect_solids.h"

#include <atomic>
#include <numeric>
#include <optional>

#if QUILMORA_WITH_TBB
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#endif

#include "clip3d/classify.h"
#include "clip3d/clip_faces.h"
#include "clip3d/convexity.h"
#include "clip3d/surface_meeting.h"
#include "model/solid.h"

namespace {

#if QUILMORA_WITH_TBB
// Vertices a thread tests before it looks whether another found one outside.
constexpr std::size_t kVerticesPerRange = 16;
#endif

// Some vertex of vertices lies outside the solid. The tests draw nothing and share no
// answer (each thread remembers its own), so any order gives the same answer; the
// first vertex alone comes first, since where the solids are cut it is often outside.
bool SomeVertexOutside(const CVertexSet& vertices, const FaceIndex& solid) {
    // With no vertex there is none outside, so a solid without vertices passes this test as
    // inside.
    if (vertices.empty()) {
        return false;
    }
    if (!IsPointInSolid(solid, *vertices[0])) {
        return true;
    }
    const int threads = FaceThreadsFor(static_cast<int>(vertices.size()));
    if (threads == 1) {
        for (std::size_t i = 1; i < vertices.size(); ++i) {
            if (!IsPointInSolid(solid, *vertices[i])) {
                return true;
            }
        }
        return false;
    }
#if QUILMORA_WITH_TBB
    // The flag only goes from false to true and carries no other data, so relaxed access is
    // enough: a late read costs some extra tests, not a wrong answer.
    std::atomic<bool> outside{false};
    RunOnFaceThreads(threads, [&] {
        // Starts at 1 because vertex 0 was tested above.
        tbb::parallel_for(tbb::blocked_range<std::size_t>(1, vertices.size(), kVerticesPerRange),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                  if (outside.load(std::memory_order_relaxed)) {
                                      // Leaves this range only; the other ranges stop at their own
                                      // next look at the flag.
                                      return;
                                  }
                                  if (!IsPointInSolid(solid, *vertices[i])) {
                                      outside.store(true, std::memory_order_relaxed);
                                      return;
                                  }
                              }
                          });
    });
    return outside.load();
#else
    return false; // a serial build has one thread
#endif
}

} // namespace

bool AllVerticesInside(const CPlaneObject& inner, const ClipperShape& outer) {
    if (SomeVertexOutside(inner.m_Vertices, outer.Index())) {
        return false;
    }
    // A convex outer solid holds everything between points inside it, so the vertices settle the
    // matter. Otherwise a notch in outer may cut through the middle of an inner face whose corners
    // are all inside, and only the surface test shows it.
    return outer.IsConvex() || !SurfacesMeet(inner, outer.Index());
}

SolidsIntersection IntersectSolids(const CPlaneObject& blue, const CPlaneObject& red,
                                   FaceCandidates candidates) {
    return CombineSolids(blue, red, SolidOperation::Intersection, candidates);
}

PassRule PassRuleOf(SolidOperation operation, bool redFaces) {
    PassRule rule;
    rule.shared = redFaces ? SharedFaces::SecondPass : SharedFaces::FirstPass;
    // The solid a difference keeps gives its outside, the one it takes away its inside,
    // turned.
    const bool keeps =
        operation == (redFaces ? SolidOperation::RedMinusBlue : SolidOperation::BlueMinusRed);
    const bool takesAway =
        operation == (redFaces ? SolidOperation::BlueMinusRed : SolidOperation::RedMinusBlue);
    if (operation == SolidOperation::Union) {
        rule.part = FacePart::Outside;
    } else if (keeps) {
        // For red minus blue, red's pass comes here (outside part, Opposed, not turned) and blue's
        // takes the next branch (inside part, Neither, turned). An intersection enters no branch
        // and keeps the defaults, with FirstPass for blue and SecondPass for red.
        rule.part = FacePart::Outside;
        rule.shared = SharedFaces::Opposed;
    } else if (takesAway) {
        rule.turned = true;
        rule.shared = SharedFaces::Neither;
    }
    return rule;
}

std::optional<ClipOutcome> FindContainment(const CPlaneObject& blue, const CPlaneObject& red,
                                           const ClipperShape& blueShape,
                                           const ClipperShape& redShape, SolidOperation operation) {
    // Blue minus red is empty when blue lies inside red, whatever the other test says
    // (two equal solids lie inside each other).
    if (operation == SolidOperation::BlueMinusRed && AllVerticesInside(blue, redShape)) {
        // For equal solids, testing red first would name RedInsideBlue, which does not decide blue
        // minus red, and the faces would be cut instead of the result being empty.
        return ClipOutcome::BlueInsideRed;
    }
    if (AllVerticesInside(red, blueShape)) {
        return ClipOutcome::RedInsideBlue;
    }
    // Blue minus red has already failed this test above, so it is not run twice.
    if (operation != SolidOperation::BlueMinusRed && AllVerticesInside(blue, redShape)) {
        return ClipOutcome::BlueInsideRed;
    }
    return std::nullopt;
}

bool ContainmentDecides(ClipOutcome containment, SolidOperation operation) {
    switch (operation) {
    case SolidOperation::Intersection:
    case SolidOperation::Union:
        return true;
    case SolidOperation::RedMinusBlue:
        return containment == ClipOutcome::RedInsideBlue;
    case SolidOperation::BlueMinusRed:
        return containment == ClipOutcome::BlueInsideRed;
    }
    return true;
}

SolidsIntersection CombineSolids(const CPlaneObject& blue, const CPlaneObject& red,
                                 SolidOperation operation, FaceCandidates candidates) {
    SolidsIntersection run;
    // The two indexes are built side by side where the run is large enough for threads.
    std::optional<ClipperShape> blueShape, redShape;
    const int threads = FaceThreadsFor(static_cast<int>(blue.m_Faces.size() + red.m_Faces.size()));
    // Without TBB there is no other branch, so the count must be 1 there: otherwise both shapes
    // would stay empty and be dereferenced below.
    if (threads == 1) {
        blueShape.emplace(blue, candidates);
        redShape.emplace(red, candidates);
    }
#if QUILMORA_WITH_TBB
    else {
        RunOnFaceThreads(threads, [&] {
            // Each task fills its own optional, so the two need no lock.
            tbb::parallel_invoke([&] { blueShape.emplace(blue, candidates); },
                                 [&] { redShape.emplace(red, candidates); });
        });
    }
#endif
    const auto copyOf = [&run](const CPlaneObject& solid, bool isRed) {
        run.inner = std::make_unique<CPlaneObject>();
        run.inner->AppendFaces(solid);
        run.innerSources.resize(solid.m_Faces.size());
        // Face i of the copy is taken to come from face i of the solid, so six faces give the
        // sources 0 to 5.
        std::iota(run.innerSources.begin(), run.innerSources.end(), 0);
        run.innerIsRed = isRed;
    };
    const std::optional<ClipOutcome> containment =
        FindContainment(blue, red, *blueShape, *redShape, operation);
    if (containment) {
        // Set before the decision, so a difference that still has to be cut keeps the containment
        // as its outcome.
        run.outcome = *containment;
        const bool redInBlue = *containment == ClipOutcome::RedInsideBlue;
        if (ContainmentDecides(*containment, operation)) {
            switch (operation) {
            case SolidOperation::Intersection:
                copyOf(redInBlue ? red : blue, redInBlue);
                break;
            case SolidOperation::Union:
                // The union copies the outer solid, so the colour flag is the reverse of the
                // intersection's: red inside blue copies blue.
                copyOf(redInBlue ? blue : red, !redInBlue);
                break;
            case SolidOperation::RedMinusBlue:
            case SolidOperation::BlueMinusRed:
                // Nothing is left of the inner solid.
                run.inner = std::make_unique<CPlaneObject>();
                run.innerIsRed = redInBlue;
                break;
            }
            return run;
        }
    }
    // Both are made even if they end up without faces, since null tells the caller that nothing
    // was cut.
    run.bluePieces = std::make_unique<CPlaneObject>();
    run.redPieces = std::make_unique<CPlaneObject>();
    const auto passOf = [&](const CPlaneObject& source, const ClipperShape& clipper,
                            CPlaneObject& destination, std::vector<int>* sources, bool isRed) {
        const PassRule rule = PassRuleOf(operation, isRed);
        FacePass pass{source, clipper, destination, rule.shared, sources};
        pass.part = rule.part;
        pass.turned = rule.turned;
        return pass;
    };
    const FacePass bluePass = passOf(blue, *redShape, *run.bluePieces, &run.blueSources, false);
    const FacePass redPass = passOf(red, *blueShape, *run.redPieces, &run.redSources, true);
    // Blue must stay first, as PassRuleOf gives it the first pass's overlap rule.
    const FacePass passes[] = {bluePass, redPass};
    run.droppedChains = ClipFacesBySolid(passes);
    if (!containment) {
        // Only red's pieces are looked at: CutWithoutRedPieces says nothing about whether blue
        // left any.
        run.outcome = run.redPieces->m_Faces.empty() ? ClipOutcome::CutWithoutRedPieces
                                                     : ClipOutcome::CutWithRedPieces;
    }
    return run;
}
