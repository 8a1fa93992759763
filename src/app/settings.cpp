/*
 * Carries the shapes, the operation, the folders and the window's geometry from one run to the
 * next through QSettings. Shapes and operations are stored by name, ShapeKey and CodeOfKey being
 * the two directions for shapes. The settings objects take no arguments, so the application's
 * identity must be set before these functions are called.
 */
#include "settings.h"

#include <QMainWindow>
#include <QSettings>

#include "childview.h"
#include "scene/scene.h"
#include "state_pane.h"

namespace {

// These keys are the stored form: changing one makes the values saved under it unreachable.
const char kRedShape[] = "shapes/red";
const char kBlueShape[] = "shapes/blue";
const char kOperation[] = "clipping/operation";
const char kOpenFolder[] = "folders/open";
const char kExportFolder[] = "folders/export";
const char kGeometry[] = "window/geometry";

QString ShapeKey(const UnitChoice& choice) {
    const char* name = ShapeName(choice.code);
    // A code without a name is stored under this word.
    return name != nullptr ? QString::fromLatin1(name) : QStringLiteral("random");
}

int CodeOfKey(const QString& key) {
    // The table of codes ends at its first negative entry. A name not found in it, or an empty one
    // from a first run, gives code 0.
    for (int i = 0; g_ShapeCodes[i] >= 0; ++i) {
        if (key == QLatin1String(ShapeName(g_ShapeCodes[i]))) {
            return g_ShapeCodes[i];
        }
    }
    return 0;
}

} // namespace

void RestoreChoices(CChildView& view) {
    const QSettings settings;
    // Starts from a fresh choice, so nothing but the code read below survives from an earlier one.
    g_RedChoice = UnitChoice();
    g_RedChoice.code = CodeOfKey(settings.value(kRedShape).toString());
    g_BlueChoice = UnitChoice();
    g_BlueChoice.code = CodeOfKey(settings.value(kBlueShape).toString());
    // An unknown or missing name leaves the intersection, the first choice.
    const QString operation = settings.value(kOperation).toString();
    SolidOperation chosen = SolidOperation::Intersection;
    for (const SolidOperation known : kOperations) {
        if (operation == QLatin1String(OperationKey(known))) {
            chosen = known;
        }
    }
    view.SetOperation(chosen);
    view.SetOpenFolder(settings.value(kOpenFolder).toString());
    view.SetExportFolder(settings.value(kExportFolder).toString());
}

void RememberChoices(const CChildView& view) {
    QSettings settings;
    // A solid from a file leaves its side's remembered shape as it was.
    if (g_RedChoice.solid == nullptr) {
        settings.setValue(kRedShape, ShapeKey(g_RedChoice));
    }
    if (g_BlueChoice.solid == nullptr) {
        settings.setValue(kBlueShape, ShapeKey(g_BlueChoice));
    }
    settings.setValue(kOperation, QLatin1String(OperationKey(view.Operation())));
    settings.setValue(kOpenFolder, view.OpenFolder());
    settings.setValue(kExportFolder, view.ExportFolder());
}

bool RestoreWindowGeometry(QMainWindow& window) {
    const QByteArray geometry = QSettings().value(kGeometry).toByteArray();
    // False means that nothing was saved or that Qt refused the data, and the caller has to place
    // the window itself.
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void RememberWindowGeometry(const QMainWindow& window) {
    QSettings().setValue(kGeometry, window.saveGeometry());
}
