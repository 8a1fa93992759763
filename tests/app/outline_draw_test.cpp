// A piece that is not convex is drawn as its outline: a cube face cut by the torus around
// its hole keeps the hole open on screen.

#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "clip3d/intersect_solids.h"
#include "gui_support.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

// A unit drawn from its faces, holding a copy of solid.
CGLObject* UnitOf(const CPlaneObject& solid) {
    auto* unit = new CGLObject;
    unit->m_Kind = "PLANE_OBJ";
    unit->m_pSolid = new CPlaneObject;
    unit->m_pSolid->m_pUnit = unit;
    unit->m_pSolid->AppendFaces(solid);
    return unit;
}

} // namespace

class OutlineDrawTest : public QObject {
    Q_OBJECT

  private:
    RecordingView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

  private slots:
    void initTestCase() {
        QVERIFY(OpenTestFrame(m_Frame, m_View));
        m_View->m_bPlaying = 0;
        m_View->m_RotX = m_View->m_RotY = m_View->m_RotZ = 0.0f;
    }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
    }

    // Solids are drawn in their own coordinates, which the view looks at down the z axis:
    // the torus's axis points at the viewer. A cube of edge 2 centred at z = -1.2 has its
    // face nearest the viewer in the plane z = -0.2, which the torus cuts into a square
    // with a round hole of radius about 0.54 about the axis. The cube's pieces inside the torus are
    // drawn alone: through the hole the background shows; around it the piece covers the square.
    void cubePieceAroundTheTorusHoleLeavesTheHoleOpen() {
        ClearScene();
        std::unique_ptr<CGLObject> torus(PlaceUnit(7, 0x0000FF, 0.0f, 0.0f, 0.0f));
        std::unique_ptr<CGLObject> cube(PlaceUnit(9, 0xFF0000, 0.0f, 0.0f, -1.2f));
        const std::unique_ptr<CPlaneObject> bakedTorus(torus->BakeToWorld());
        const std::unique_ptr<CPlaneObject> bakedCube(cube->BakeToWorld());
        const SolidsIntersection run = IntersectSolids(*bakedTorus, *bakedCube);
        QVERIFY(run.redPieces != nullptr);
        g_ObjectList.push_back(UnitOf(*run.redPieces));

        m_View->RenderScene();
        const QImage frame = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const PixelSet drawn = Collect(frame, [](QRgb p) { return !IsBackground(p); });
        ClearScene();
        QVERIFY(drawn.count > 1000);
        // The square spans 2 units across; its centre is the axis.
        const double perUnit = (drawn.maxX - drawn.minX) / 2.0;
        const double cx = drawn.CentreX();
        const double cy = drawn.CentreY();
        QVERIFY(perUnit > 20.0);
        int holeDrawn = 0;
        int ringMissing = 0;
        for (int k = 0; k < 16; ++k) {
            const double a = k * 3.14159265358979 / 8.0;
            for (const double r : {0.0, 0.2, 0.4}) {
                const int x = static_cast<int>(std::lround(cx + r * perUnit * std::cos(a)));
                const int y = static_cast<int>(std::lround(cy + r * perUnit * std::sin(a)));
                holeDrawn += IsBackground(frame.pixel(x, y)) ? 0 : 1;
            }
            for (const double r : {0.7, 0.85}) {
                const int x = static_cast<int>(std::lround(cx + r * perUnit * std::cos(a)));
                const int y = static_cast<int>(std::lround(cy + r * perUnit * std::sin(a)));
                ringMissing += IsBackground(frame.pixel(x, y)) ? 1 : 0;
            }
        }
        QCOMPARE(holeDrawn, 0);
        QCOMPARE(ringMissing, 0);
    }
};

QUILMORA_GUI_TEST_MAIN(OutlineDrawTest)
#include "outline_draw_test.moc"
