// `quilmora --seed N`, then Ctrl+P, shows the pair that `quilmora-clip --scene N` clips:
// the command line is read as main() reads it, then the window is made.

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <memory>

#include "app/options.h"
#include "geometry/random.h"
#include "gui_support.h"
#include "model/solid.h"

namespace {

// Runs the clip tool to its end and parses its standard output as one JSON object. A tool that
// does not start, runs over 60 seconds, exits with a non-zero code or prints no JSON object gives
// an empty object, so callers test isEmpty() before they read a key.
QJsonObject RunTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(QUILMORA_CLIP_PATH), args);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        return {};
    }
    return QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
}

// Reads exactly three doubles from v and joins them with commas, the form the tool's --red-rot and
// --blue-rot options take here: {10, 20.5, 0} gives "10,20.5,0".
QString Triple(const double* v) {
    return QStringLiteral("%1,%2,%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

} // namespace

class SeedTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each data row, also after one that a failed check ended early. The
    // fixed seed is static, so without the reset one row's seed would still be set when the next
    // begins.
    void cleanup() {
        ClearScene();
        CChildView::s_FixedSeed.reset();
    }

    // Qt Test pairs this with the test of the same name without _data. The last seed is above
    // 2147483647, so a path that passed the seed through a signed 32-bit int would change it.
    void seededProgramShowsTheToolsPair_data() {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed : {5u, 23u, 4000000000u}) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void seededProgramShowsTheToolsPair() {
        QFETCH(unsigned, seed);
        const QByteArray seedText = QByteArray::number(seed);
        QByteArray program("quilmora");
        QByteArray option("--seed");
        QByteArray value = seedText;
        // Like main()'s argv, this holds writable strings and ends with a null pointer that the
        // count of 3 leaves out. The byte arrays own the text and must outlive the call.
        char* argv[] = {program.data(), option.data(), value.data(), nullptr};
        QCOMPARE(ApplyCommandLine(3, argv), -1);

        // The clock would give another pair: the seed must reach the view.
        SeedRandom(static_cast<unsigned>(seed + 1));
        auto frame = std::make_unique<CMainFrame>();
        frame->resize(800, 640);
        frame->show();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QTRY_VERIFY(frame->View()->IsGLReady());
        frame->View()->setFocus();
        QTest::keyClick(frame->View(), Qt::Key_P, Qt::ControlModifier);
        // Both unit pointers are dereferenced below, so the test stops here unless the key press
        // has already made the pair.
        QCOMPARE(int(g_ObjectList.size()), 2);

        const QJsonObject scene =
            RunTool({QStringLiteral("--scene"), QString::fromLatin1(seedText)});
        QVERIFY(!scene.isEmpty());
        const struct {
            const char* key;
            CGLObject* unit;
        } units[] = {{"red", g_pRedUnit}, {"blue", g_pBlueUnit}};
        for (const auto& u : units) {
            const QJsonObject json = scene[QLatin1String(u.key)].toObject();
            const QJsonArray rotation = json[QLatin1String("rotation")].toArray();
            for (int i = 0; i < 3; ++i) {
                // QCOMPARE on doubles allows a tiny relative difference, which absorbs the
                // rounding of a trip through JSON text.
                QCOMPARE(u.unit->m_Rotation[i], rotation[i].toDouble());
            }
            QCOMPARE(qsizetype(u.unit->m_pSolid->m_Faces.size()),
                     qsizetype(json[QLatin1String("faces")].toInt()));
            QCOMPARE(qsizetype(u.unit->m_pSolid->m_Vertices.size()),
                     qsizetype(json[QLatin1String("vertices")].toInt()));
        }

        // The pane names the two shapes; the tool builds those shapes into the same solids.
        const QString red = QString::fromLatin1(ShapeName(g_pRedUnit->m_ShapeCode));
        const QString blue = QString::fromLatin1(ShapeName(g_pBlueUnit->m_ShapeCode));
        const QString pane = frame->findChild<QLabel*>(QStringLiteral("statePane"))->text();
        // And the seed: this is the seed's first pair, the one the tool's --scene clips.
        QCOMPARE(pane, QStringLiteral("Playing | red %1, blue %2 | seed %3")
                           .arg(red, blue, QString::fromLatin1(seedText)));
        // The second run gets no seed: shape codes, rotations and positions are spelled out from
        // the window's units. Equal measures then tie the seed's scene to the very pair on screen.
        const QJsonObject pair = RunTool({
            QStringLiteral("--red"),
            QString::number(g_pRedUnit->m_ShapeCode),
            QStringLiteral("--blue"),
            QString::number(g_pBlueUnit->m_ShapeCode),
            QStringLiteral("--red-rot"),
            Triple(g_pRedUnit->m_Rotation),
            QStringLiteral("--blue-rot"),
            Triple(g_pBlueUnit->m_Rotation),
            QStringLiteral("--red-pos"),
            QStringLiteral("0,-3,0"),
            QStringLiteral("--blue-pos"),
            QStringLiteral("0,3,0"),
        });
        QVERIFY(!pair.isEmpty());
        for (const char* key : {"red", "blue"}) {
            const QJsonObject a = scene[QLatin1String(key)].toObject();
            const QJsonObject b = pair[QLatin1String(key)].toObject();
            for (const char* measure : {"faces", "vertices", "surface_area", "volume"}) {
                QCOMPARE(a[QLatin1String(measure)].toDouble(),
                         b[QLatin1String(measure)].toDouble());
            }
        }
        frame.reset();
    }
};

QUILMORA_GUI_TEST_MAIN(SeedTest)
#include "seed_test.moc"
