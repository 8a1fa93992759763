// View > Live Common Part: the pair clipped where it stands at every tick on a worker
// thread, shown inside the see-through pair, without touching the scene, its flags or the
// random sequence; Enter, reset and the mode's own switch stop the clip first.

#include <QAction>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/mainframe.h"
#include "geometry/random.h"
#include "gui_support.h"
#include "model/solid.h"

namespace {

// Light pairs (boxes and cubes), so that clips finish quickly even under the sanitizers.
constexpr unsigned kBoxPairSeed = 3u;
constexpr unsigned kBoxAndOctahedronSeed = 2u;

// What the scene shows and will do: every unit's placement, motion and flags, the result
// references, and the next values of the random sequence.
std::vector<double> SceneRecord() {
    std::vector<double> record = {double(g_ObjectList.size()), double(g_pResultRed != nullptr),
                                  double(g_pResultBlue != nullptr)};
    for (const CGLObject* unit : g_ObjectList) {
        const Vector_3D* vectors[] = {&unit->m_Position, &unit->m_Velocity, &unit->m_Spin};
        for (const Vector_3D* v : vectors) {
            record.insert(record.end(), {v->x, v->y, v->z});
        }
        record.insert(record.end(), std::begin(unit->m_Rotation), std::end(unit->m_Rotation));
        record.insert(record.end(), {double(unit->m_bTransparent), double(unit->m_ShapeCode),
                                     double(unit->m_pSolid->m_Faces.size())});
    }
    RandomState next = SaveRandom();
    for (int i = 0; i < 3; ++i) {
        record.push_back(next.Next());
    }
    return record;
}

} // namespace

class LiveTest : public QObject {
    Q_OBJECT

  private:
    RecordingView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;

    QString StatePane() const {
        return m_Frame->findChild<QLabel*>(QStringLiteral("statePane"))->text();
    }

    // The seeded pair, played `ticks` ticks with the mode on or off (waiting for the clip
    // now and then, so that many finish), then a reset; the records of every tick and of
    // the second pair.
    std::vector<std::vector<double>> PlayBetweenResets(bool live, int ticks) {
        std::vector<std::vector<double>> records;
        SeedRandom(kBoxPairSeed);
        m_View->OnResetScene();
        m_View->SetLiveCommonPart(live);
        const unsigned long finished = m_View->LiveClip().Finished();
        for (int tick = 0; tick < ticks; ++tick) {
            m_View->OnTimer();
            if (tick % 4 == 0) {
                m_View->LiveClip().Wait();
            }
            records.push_back(SceneRecord());
        }
        if (live) {
            records.push_back({double(m_View->LiveClip().Finished() > finished + 5)});
        }
        m_View->OnResetScene();
        records.push_back(SceneRecord());
        m_View->SetLiveCommonPart(false);
        return records;
    }

  private slots:
    void initTestCase() { QVERIFY(OpenTestFrame(m_Frame, m_View)); }

    void cleanupTestCase() {
        m_View->SetLiveCommonPart(false);
        ClearScene();
        m_Frame.reset();
    }

    void init() {
        m_View->SetLiveCommonPart(false);
        ClearScene();
        m_View->m_bPlaying = 1;
        m_View->setFocus();
    }

    void cleanup() { m_View->SetLiveCommonPart(false); }

    void liveTicksLeaveTheSceneAndTheSequenceAlone() {
        const std::vector<std::vector<double>> plain = PlayBetweenResets(false, 60);
        std::vector<std::vector<double>> live = PlayBetweenResets(true, 60);
        // More than five clips finished on the way.
        QCOMPARE(live[60], std::vector<double>{1.0});
        live.erase(live.begin() + 60);
        QCOMPARE(live.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            QCOMPARE(live[i], plain[i]);
        }
    }

    void enterWorksAsBeforeWhileLive() {
        std::vector<double> outcomes[2];
        for (const bool live : {false, true}) {
            SeedRandom(kBoxAndOctahedronSeed);
            m_View->OnResetScene();
            g_pRedUnit->m_Position = Vector_3D(0.0f, -0.25f, 0.0f);
            g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.25f, 0.0f);
            m_View->SetLiveCommonPart(live);
            m_View->OnTimer();
            m_View->OnTimer(); // most likely while the first clip runs
            const int pauses = m_View->pauses;
            QTest::keyClick(m_View, Qt::Key_Return);
            QCOMPARE(m_View->pauses, pauses + 1);
            QVERIFY(m_View->blueTransparentAtPause);
            QVERIFY(!m_View->LiveClip().Running());
            QVERIFY(m_View->LiveClip().Latest() == nullptr);
            QCOMPARE(int(g_ObjectList.size()), 4);
            QVERIFY(!m_View->ShowsLiveCommonPart());
            outcomes[live] = SceneRecord();
            outcomes[live].push_back(double(g_pResultRed->m_pSolid->m_Faces.size()));
            outcomes[live].push_back(double(g_pResultBlue->m_pSolid->m_Faces.size()));
            // The clipped scene plays on as before: no clip is asked for.
            m_View->OnTimer();
            QVERIFY(!m_View->LiveClip().Running());
        }
        QCOMPARE(outcomes[1], outcomes[0]);
    }

    void resetAndSwitchingOffStopTheClip() {
        SeedRandom(kBoxPairSeed);
        m_View->OnResetScene();
        g_pBlueUnit->m_Position = g_pRedUnit->m_Position;
        m_View->SetLiveCommonPart(true);
        m_View->OnTimer();
        // The pair the clip borrowed is deleted only after the clip ended.
        m_View->OnResetScene();
        QVERIFY(!m_View->LiveClip().Running());
        QVERIFY(m_View->LiveClip().Latest() == nullptr);
        QVERIFY(m_View->IsLiveCommonPart());

        g_pBlueUnit->m_Position = g_pRedUnit->m_Position;
        m_View->OnTimer();
        m_View->SetLiveCommonPart(false);
        QVERIFY(!m_View->LiveClip().Running());
        QVERIFY(m_View->LiveClip().Latest() == nullptr);
        QVERIFY(!m_Frame->findChild<QAction*>(QStringLiteral("actionLiveCommonPart"))->isChecked());
    }

    // Paused, the scene is drawn as without the mode and no clip is asked for.
    void onlyWhilePlaying() {
        SeedRandom(kBoxPairSeed);
        m_View->OnResetScene();
        QTest::keyClick(m_View, Qt::Key_L);
        QVERIFY(m_View->IsLiveCommonPart());
        QVERIFY(m_Frame->findChild<QAction*>(QStringLiteral("actionLiveCommonPart"))->isChecked());
        QVERIFY(m_View->ShowsLiveCommonPart());
        QTest::keyClick(m_View, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!m_View->ShowsLiveCommonPart());
        const unsigned long finished = m_View->LiveClip().Finished();
        QTest::keyClick(m_View, Qt::Key_Right);
        QVERIFY(!m_View->LiveClip().Running());
        QCOMPARE(m_View->LiveClip().Finished(), finished);
        QTest::keyClick(m_View, Qt::Key_L);
        QVERIFY(!m_View->IsLiveCommonPart());
    }

    // The finished clip is drawn into the next frame, and the pane gives its time.
    void showsTheLatestCommonPartAndItsTime() {
        SeedRandom(kBoxPairSeed);
        m_View->OnResetScene();
        g_pRedUnit->m_Position = Vector_3D(0.0f, -0.3f, 0.0f);
        g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.3f, 0.0f);
        g_pRedUnit->m_Spin = g_pBlueUnit->m_Spin = Vector_3D(0.0f, 0.0f, 0.0f);
        g_pRedUnit->m_Velocity = g_pBlueUnit->m_Velocity = Vector_3D(0.0f, 0.0f, 0.0f);
        m_View->SetLiveCommonPart(true);
        m_View->LiveClip().Wait();
        const QImage without = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!StatePane().contains(QStringLiteral("live")));

        m_View->OnTimer();
        m_View->LiveClip().Wait();
        m_View->RenderScene();
        const std::shared_ptr<const LiveCommonPart> part = m_View->LiveClip().Latest();
        QVERIFY(part != nullptr);
        QVERIFY(part->faces > 0);
        const QImage with = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        int changed = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                changed += with.pixel(x, y) != without.pixel(x, y);
            }
        }
        QVERIFY2(changed > 200, qPrintable(QString::number(changed)));
        // The pair's own flags are untouched: only the drawing sees through it.
        QCOMPARE(g_pRedUnit->m_bTransparent, 0);
        QCOMPARE(g_pBlueUnit->m_bTransparent, 0);

        m_View->OnTimer(); // the pane follows each tick
        QVERIFY2(
            StatePane().contains(QStringLiteral("live common part: %1 faces").arg(part->faces)),
            qPrintable(StatePane()));
    }

    // The live frame shows the common part as it looks alone (opaque, lit, the colours
    // of its pieces), over the pair drawn faint: close to the clear colour where the pair
    // alone covers the view.
    void liveFrameShowsTheCommonPartOverAFaintPair() {
        SeedRandom(kBoxAndOctahedronSeed);
        m_View->OnResetScene();
        g_pRedUnit->m_Position = Vector_3D(0.0f, -0.4f, 0.0f);
        g_pBlueUnit->m_Position = Vector_3D(0.0f, 0.4f, 0.0f);
        g_pRedUnit->m_Spin = g_pBlueUnit->m_Spin = Vector_3D(0.0f, 0.0f, 0.0f);
        g_pRedUnit->m_Velocity = g_pBlueUnit->m_Velocity = Vector_3D(0.0f, 0.0f, 0.0f);
        m_View->SetLiveCommonPart(true);
        m_View->OnTimer();
        m_View->LiveClip().Wait();
        m_View->RenderScene();
        QVERIFY(m_View->LiveClip().Latest() != nullptr);
        QVERIFY(m_View->LiveClip().Latest()->faces > 0);
        const QImage live = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        m_View->SetLiveCommonPart(false);
        // The pair drawn see-through as the live frame draws it, without the wash.
        const QImage pair = m_View->grabFramebuffer().convertToFormat(QImage::Format_RGB32);

        // The same clip, drawn alone (the scene owns it, the pair goes).
        std::unique_ptr<LiveCommonPart> part = ClipPairWhereItStands(*g_pRedUnit, *g_pBlueUnit);
        QVERIFY(part != nullptr && part->unit != nullptr);
        const UnitFrame alone = RenderUnitAlone(m_View, part->unit.release());
        int partPixels = 0, same = 0, pairPixels = 0, faint = 0;
        for (int y = 0; y < live.height(); ++y) {
            for (int x = 0; x < live.width(); ++x) {
                const QRgb a = alone.image.pixel(x, y);
                const QRgb l = live.pixel(x, y);
                if (!IsBackground(a)) {
                    ++partPixels;
                    same += l == a;
                } else if (!IsBackground(pair.pixel(x, y))) {
                    ++pairPixels;
                    const int d = std::max({std::abs(qRed(l) - 255), std::abs(qGreen(l) - 245),
                                            std::abs(qBlue(l) - 221)});
                    faint += d <= 110;
                }
            }
        }
        QVERIFY2(partPixels > 500 && same >= partPixels * 95 / 100,
                 qPrintable(QStringLiteral("%1 of %2").arg(same).arg(partPixels)));
        QVERIFY2(pairPixels > 500 && faint == pairPixels,
                 qPrintable(QStringLiteral("%1 of %2").arg(faint).arg(pairPixels)));
    }
};

QUILMORA_GUI_TEST_MAIN(LiveTest)
#include "live_test.moc"
