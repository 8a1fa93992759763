#include <chrono>
#include <memory>
#include <thread>

#include "clipping.h"
#include "model/solid.h"
#include "scene.h"
#include "unit.h"

namespace {

std::unique_ptr<CutRun> s_LatestCutRun;
// Counts stored runs only and survives ForgetCutRun, so the first stored run is number 1 and the
// next one 2.
unsigned s_CutRuns = 0;

} // namespace

// The pointer is borrowed and dies with the next ForgetCutRun.
const CutRun* LatestCutRun() {
    return s_LatestCutRun.get();
}

void ForgetCutRun() {
    s_LatestCutRun.reset();
}

void CSceneView::PauseBeforeClipping() {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

std::optional<ClipRunReport> StartClipping(CSceneView* view, SolidOperation operation) {
    if (g_ObjectList.size() != 2 || g_pRedUnit == nullptr || g_pBlueUnit == nullptr) {
        return std::nullopt;
    }
    ForgetCutRun();
    g_pBlueUnit->m_bTransparent = 1;

    // The transparent blue solid is shown before the (blocking) run starts.
    const int wasPlaying = view != nullptr ? view->m_bPlaying : 0;
    if (view != nullptr) {
        view->m_bPlaying = 0;
        view->RenderScene();
        view->PauseBeforeClipping();
    }

    const auto placementOf = [](const CGLObject& unit) {
        CutRun::Placement placement;
        placement.position = unit.m_Position;
        for (int k = 0; k < 3; ++k) {
            placement.rotation[k] = unit.m_Rotation[k];
            placement.scale[k] = unit.m_Scale[k];
        }
        return placement;
    };
    const CutRun::Placement redPlacement = placementOf(*g_pRedUnit);
    const CutRun::Placement bluePlacement = placementOf(*g_pBlueUnit);

    const auto start = std::chrono::steady_clock::now();
    BakedPair baked = BakePairToWorld(*g_pRedUnit, *g_pBlueUnit);
    std::unique_ptr<CPlaneObject> red = std::move(baked.red);
    std::unique_ptr<CPlaneObject> blue = std::move(baked.blue);
    CPlaneObject out;
    std::optional<ClipRunReport> report;
    if (red != nullptr && blue != nullptr) {
        report = ClipRunReport{ClipSolids(*blue, *red, out, operation), 0.0, operation};
        report->milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    } else {
        g_pResultRed = g_pResultBlue = nullptr;
    }

    if (g_pResultRed != nullptr && g_pResultBlue != nullptr) {
        g_pResultRed->m_Name = g_pRedUnit->m_Name;
        g_pResultBlue->m_Name = g_pBlueUnit->m_Name;
        g_pResultRed->m_Velocity = g_pRedUnit->m_Velocity;
        g_pResultRed->m_Spin = g_pRedUnit->m_Spin;
        g_pResultBlue->m_Velocity = g_pBlueUnit->m_Velocity;
        g_pResultBlue->m_Spin = g_pBlueUnit->m_Spin;
        g_TargetRed = g_pResultRed->m_Position;
        g_TargetBlue = g_pResultBlue->m_Position;
        // One step ahead, so that the merge test fails until the result comes back.
        g_pResultRed->m_Position = g_pResultRed->m_Position + g_pResultRed->m_Velocity;
        g_pResultBlue->m_Position = g_pResultBlue->m_Position + g_pResultBlue->m_Velocity;
        const Vector_3D zero(0.0f, 0.0f, 0.0f);
        g_pRedUnit->m_Velocity = g_pRedUnit->m_Spin = zero;
        g_pBlueUnit->m_Velocity = g_pBlueUnit->m_Spin = zero;
    }

    const bool cut = report && (report->outcome == ClipOutcome::CutWithRedPieces ||
                                report->outcome == ClipOutcome::CutWithoutRedPieces ||
                                !ContainmentDecides(report->outcome, operation));
    if (cut) {
        // The pair's units may be deleted (a merge) while the solids are kept.
        red->m_pUnit = blue->m_pUnit = nullptr;
        s_LatestCutRun = std::make_unique<CutRun>(CutRun{
            std::move(red), std::move(blue), redPlacement, bluePlacement, ++s_CutRuns, operation});
    }

    if (view != nullptr) {
        view->m_bPlaying = wasPlaying;
    }
    return report;
}
