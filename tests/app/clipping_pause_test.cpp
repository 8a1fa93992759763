// What the X server shows while a clipping run blocks the window thread: the frame with
// the transparent blue solid and the busy cursor, for the whole 500 ms pause. The window
// thread cannot look while it sleeps, so a second thread with its own X connection reads
// the screen (XGetImage) and the cursor (XFixesGetCursorImage) about 100 ms and 400 ms
// into every pause. Each run presses Enter right after a timer frame was presented: that
// is where Qt turns an immediate repaint into a later one, which would come only after
// the run.

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
// Xlib's names that collide with Qt's.
#undef CursorShape

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/childview.h"
#include "app/mainframe.h"
#include "geometry/random.h"
#include "gui_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The same scene in every run: this seed's pair, one animation step on.
constexpr unsigned kSeed = 20261222;
constexpr int kSamplesWanted = 50;
constexpr int kMaxRuns = 80;
const milliseconds kSampleOffsets[2] = {milliseconds(100), milliseconds(400)};

// The cursor the X server shows. The test runs with the server's core cursors (no theme
// is looked up, see main): a theme's busy cursor is animated and changes its image from
// frame to frame, a core cursor is one fixed image.
struct PointerImage {
    int width = 0;
    int height = 0;
    int xhot = 0;
    int yhot = 0;
    std::vector<unsigned long> pixels;

    bool IsValid() const { return width > 0 && height > 0; }
    bool operator==(const PointerImage&) const = default;
};

struct Sample {
    Clock::time_point begin; // before the request went out
    Clock::time_point end;   // after the answer came back
    QImage screen;
    PointerImage cursor;
};

// A second client of the same X server, used from one thread at a time.
class ScreenReader {
  public:
    ScreenReader() : m_Display(XOpenDisplay(nullptr)) {
        int event = 0;
        int error = 0;
        m_HasFixes = m_Display != nullptr && XFixesQueryExtension(m_Display, &event, &error);
    }
    ~ScreenReader() {
        if (m_Display != nullptr) {
            XCloseDisplay(m_Display);
        }
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool IsOpen() const { return m_Display != nullptr && m_HasFixes; }

    void MovePointer(QPoint to) {
        std::lock_guard lock(m_Mutex);
        XWarpPointer(m_Display, None, DefaultRootWindow(m_Display), 0, 0, 0, 0, to.x(), to.y());
        XSync(m_Display, False);
    }

    // What the screen shows in a rectangle of root coordinates.
    QImage Screen(const QRect& area) {
        std::lock_guard lock(m_Mutex);
        XImage* image = XGetImage(m_Display, DefaultRootWindow(m_Display), area.x(), area.y(),
                                  static_cast<unsigned>(area.width()),
                                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return QImage();
        }
        QImage out(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < area.width(); ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                line[x] = qRgb(Channel(p, image->red_mask), Channel(p, image->green_mask),
                               Channel(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
        return out;
    }

    PointerImage PointerNow() {
        std::lock_guard lock(m_Mutex);
        PointerImage shape;
        if (XFixesCursorImage* image = XFixesGetCursorImage(m_Display)) {
            shape.width = image->width;
            shape.height = image->height;
            shape.xhot = image->xhot;
            shape.yhot = image->yhot;
            shape.pixels.assign(image->pixels, image->pixels + image->width * image->height);
            XFree(image);
        }
        return shape;
    }

    Sample Take(const QRect& area) {
        Sample sample;
        sample.begin = Clock::now();
        sample.screen = Screen(area);
        sample.cursor = PointerNow();
        sample.end = Clock::now();
        return sample;
    }

  private:
    static int Channel(unsigned long pixel, unsigned long mask) {
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0) {
            ++shift;
        }
        const unsigned long top = mask >> shift;
        return static_cast<int>(((pixel & mask) >> shift) * 255UL / top);
    }

    Display* m_Display;
    bool m_HasFixes = false;
    std::mutex m_Mutex;
};

// The thread that watches one pause at a time: told when a pause began, it takes its
// samples at the fixed offsets from that moment.
class PauseWatcher {
  public:
    PauseWatcher(ScreenReader& reader, QRect area) : m_Reader(reader), m_Area(area) {
        m_Thread = std::thread([this] { Run(); });
    }
    ~PauseWatcher() {
        {
            std::lock_guard lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    PauseWatcher(const PauseWatcher&) = delete;
    PauseWatcher& operator=(const PauseWatcher&) = delete;

    // Called on the window thread as the pause begins.
    void PauseBegan(Clock::time_point at) {
        {
            std::lock_guard lock(m_Mutex);
            m_Began = at;
            m_Samples.clear();
        }
        m_Wake.notify_all();
    }

    // The samples of the last pause, once all are taken, each handed out once; fewer if
    // no pause began or the watcher never got there.
    std::vector<Sample> Samples() {
        std::unique_lock lock(m_Mutex);
        m_Done.wait_for(lock, std::chrono::seconds(20), [this] {
            return !m_Began && m_Samples.size() == std::size(kSampleOffsets);
        });
        std::vector<Sample> samples = std::move(m_Samples);
        m_Samples.clear();
        return samples;
    }

  private:
    void Run() {
        std::unique_lock lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_Quit || m_Began; });
            if (m_Quit) {
                return;
            }
            const Clock::time_point began = *m_Began;
            std::vector<Sample> samples;
            lock.unlock();
            for (const milliseconds offset : kSampleOffsets) {
                std::this_thread::sleep_until(began + offset);
                samples.push_back(m_Reader.Take(m_Area));
            }
            lock.lock();
            m_Samples = std::move(samples);
            m_Began.reset();
            m_Done.notify_all();
        }
    }

    ScreenReader& m_Reader;
    const QRect m_Area;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::optional<Clock::time_point> m_Began;
    std::vector<Sample> m_Samples;
    bool m_Quit = false;
};

// The real view (its frames and its 500 ms wait), telling the test when a timer frame has
// been presented and when the pause begins and ends.
class WatchedView : public CChildView {
  public:
    void RenderScene() override {
        CChildView::RenderScene();
        // Start Clipping clears m_bPlaying before it draws: with the flag set this is a
        // timer frame.
        if (m_bPlaying && afterTimerFrame) {
            auto next = std::move(afterTimerFrame);
            afterTimerFrame = nullptr;
            next();
        }
    }
    void PauseBeforeClipping() override {
        pauseBegin = Clock::now();
        if (watcher != nullptr) {
            watcher->PauseBegan(pauseBegin);
        }
        CChildView::PauseBeforeClipping();
        pauseEnd = Clock::now();
    }

    std::function<void()> afterTimerFrame;
    PauseWatcher* watcher = nullptr;
    Clock::time_point pauseBegin;
    Clock::time_point pauseEnd;
};

// Pixels that differ by more than a rounding step in any channel.
int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height() + b.width() * b.height();
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (std::abs(qRed(p[col]) - qRed(q[col])) > 3 ||
                std::abs(qGreen(p[col]) - qGreen(q[col])) > 3 ||
                std::abs(qBlue(p[col]) - qBlue(q[col])) > 3) {
                ++count;
            }
        }
    }
    return count;
}

void SeededScene() {
    ClearScene();
    SeedRandom(kSeed);
    ResetScene();
}

} // namespace

class ClippingPauseTest : public QObject {
    Q_OBJECT

  private:
    WatchedView* m_View = nullptr;
    std::unique_ptr<CMainFrame> m_Frame;
    std::unique_ptr<ScreenReader> m_Reader;
    QRect m_Area; // the view, in root coordinates

    QImage m_Opaque;      // the timer frame: the pair one step on, blue opaque
    QImage m_Transparent; // the same with the blue solid transparent
    PointerImage m_Idle;
    PointerImage m_Wait;

    int m_Runs = 0;
    // Samples taken wholly inside a pause, per offset.
    std::vector<Sample> m_InPause[2];

    // Lets the window thread run for a while without any frame of ours.
    static void Settle() { QTest::qWait(120); }

    PointerImage PointerWith(Qt::CursorShape shape) {
        m_View->setCursor(shape);
        Settle();
        const PointerImage seen = m_Reader->PointerNow();
        m_View->unsetCursor();
        return seen;
    }

  private slots:
    void initTestCase() {
        m_View = new WatchedView();
        m_View->m_bPlaying = 0;
        m_Frame = std::make_unique<CMainFrame>(m_View);
        m_Frame->resize(800, 640);
        m_Frame->show();
        m_Frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_Frame.get()));
        QVERIFY(QTest::qWaitFor([this] { return m_View->IsGLReady(); }));

        m_Reader = std::make_unique<ScreenReader>();
        QVERIFY2(m_Reader->IsOpen(), "a second connection to the X server, with XFixes");
        m_Area = QRect(m_View->mapToGlobal(QPoint(0, 0)), m_View->size());
        m_Reader->MovePointer(m_Area.center());

        // The two frames a pause can show, drawn off screen from the state of the runs.
        SeededScene();
        TimerStep();
        m_Opaque = m_View->grabFramebuffer();
        g_pBlueUnit->m_bTransparent = 1;
        m_Transparent = m_View->grabFramebuffer();
        ClearScene();
        QVERIFY2(DifferingPixels(m_Opaque, m_Transparent) > 2000,
                 "the seed's blue solid must look clearly different when transparent");

        m_Idle = PointerWith(Qt::ArrowCursor);
        m_Wait = PointerWith(Qt::WaitCursor);
        QVERIFY(m_Idle.IsValid() && m_Wait.IsValid());
        QVERIFY2(!(m_Idle == m_Wait), "the busy cursor must look different from the arrow");
        Settle();
        QVERIFY(m_Reader->PointerNow() == m_Idle);

        // The screen reading itself: the opaque timer frame, read back from the screen.
        SeededScene();
        m_View->m_bPlaying = 1;
        bool framed = false;
        m_View->afterTimerFrame = [this, &framed] {
            m_View->m_bPlaying = 0;
            framed = true;
        };
        QVERIFY(QTest::qWaitFor([&framed] { return framed; }));
        Settle();
        QVERIFY2(DifferingPixels(m_Reader->Screen(m_Area), m_Opaque) < 200,
                 "a settled frame on the screen matches the frame drawn off screen");

        PauseWatcher watcher(*m_Reader, m_Area);
        m_View->watcher = &watcher;
        while (m_Runs < kMaxRuns && (int(m_InPause[0].size()) < kSamplesWanted ||
                                     int(m_InPause[1].size()) < kSamplesWanted)) {
            ++m_Runs;
            SeededScene();
            Settle();
            bool ran = false;
            m_View->m_bPlaying = 1;
            // Enter as soon as the timer frame is out: the next pass of the event loop.
            m_View->afterTimerFrame = [this, &ran] {
                QTimer::singleShot(0, m_Frame.get(), [this, &ran] {
                    QTest::keyClick(m_Frame.get(), Qt::Key_Return);
                    ran = true;
                });
            };
            QVERIFY(QTest::qWaitFor([&ran] { return ran; }));
            const std::vector<Sample> samples = watcher.Samples();
            QCOMPARE(int(samples.size()), int(std::size(kSampleOffsets)));
            for (std::size_t i = 0; i < samples.size(); ++i) {
                if (samples[i].begin >= m_View->pauseBegin && samples[i].end <= m_View->pauseEnd) {
                    m_InPause[i].push_back(samples[i]);
                }
            }
            m_View->m_bPlaying = 0;
        }
        m_View->watcher = nullptr;
        ClearScene();
        qInfo("%d runs", m_Runs);
    }

    void cleanupTestCase() {
        ClearScene();
        m_Frame.reset();
        m_Reader.reset();
    }

    void transparentFrameOnScreenThroughPause() {
        const int apart = DifferingPixels(m_Opaque, m_Transparent);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(int(m_InPause[i].size()) >= kSamplesWanted,
                     qPrintable(QStringLiteral("only %1 samples at %2 ms fell inside a pause")
                                    .arg(m_InPause[i].size())
                                    .arg(kSampleOffsets[i].count())));
            int wrong = 0;
            for (const Sample& sample : m_InPause[i]) {
                // Far closer to the transparent frame than the two frames are to each other.
                if (DifferingPixels(sample.screen, m_Transparent) * 10 > apart) {
                    ++wrong;
                }
            }
            QVERIFY2(wrong == 0,
                     qPrintable(QStringLiteral("at %1 ms into the pause the screen did not show "
                                               "the transparent blue solid in %2 of %3 runs")
                                    .arg(kSampleOffsets[i].count())
                                    .arg(wrong)
                                    .arg(m_InPause[i].size())));
        }
    }

    void busyCursorThroughPause() {
        for (int i = 0; i < 2; ++i) {
            QVERIFY(int(m_InPause[i].size()) >= kSamplesWanted);
            int wrong = 0;
            for (const Sample& sample : m_InPause[i]) {
                if (!(sample.cursor == m_Wait)) {
                    ++wrong;
                }
            }
            QVERIFY2(wrong == 0,
                     qPrintable(QStringLiteral("at %1 ms into the pause the cursor was not the "
                                               "busy one in %2 of %3 runs")
                                    .arg(kSampleOffsets[i].count())
                                    .arg(wrong)
                                    .arg(m_InPause[i].size())));
        }
    }

    // The arrow comes back after a run and after Enter outside the pair state.
    void cursorRestoredAfterwards_data() {
        QTest::addColumn<int>("units");
        QTest::newRow("after a run") << 2;
        QTest::newRow("one unit, nothing to run") << 1;
        QTest::newRow("three units, nothing to run") << 3;
    }
    void cursorRestoredAfterwards() {
        QFETCH(int, units);
        if (units == 1) {
            ClearScene();
            g_ObjectList.push_back(MakeUnitForCode(9));
        } else {
            SeededScene();
            if (units == 3) {
                g_ObjectList.push_back(MakeUnitForCode(9));
            }
        }
        m_View->m_bPlaying = 0;
        QTest::keyClick(m_Frame.get(), Qt::Key_Return);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        Settle();
        QVERIFY(m_Reader->PointerNow() == m_Idle);
        ClearScene();
    }
};

int main(int argc, char* argv[]) {
    // No cursor theme: Qt falls back to the X server's core cursors.
    qputenv("XCURSOR_PATH", "/nonexistent");
    qunsetenv("XCURSOR_THEME");
    SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    SetApplicationIdentity();
    int status = 0;
    {
        ClippingPauseTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    ClearScene();
    PinGLDriver();
    return status;
}
#include "clipping_pause_test.moc"
