/*
 * Builds a submenu of checkable shape items for each side and keeps the check marks in step with
 * the scene's choices. Triggering a shape item hands its side and code to the view's ChooseShape.
 * The items keep no choice themselves: when the view emits ChoicesChanged, Update reads
 * g_RedChoice and g_BlueChoice again and checks the item that matches on each side.
 */
#include "shape_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "childview.h"
#include "scene/scene.h"

QString ShapeMenuText(int code) {
    // fromLatin1 turns a null pointer into an empty string, and the test below keeps name[0] from
    // being reached on one.
    QString name = QString::fromLatin1(ShapeName(code));
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name;
}

CShapeMenus::CShapeMenus(CChildView* view, QMenu* menu, QWidget* window)
    : QObject(window), m_pView(view) {
    m_Sides[0] = MakeMenu(0, menu, window);
    m_Sides[1] = MakeMenu(1, menu, window);
    connect(view, &CChildView::ChoicesChanged, this, &CShapeMenus::Update);
    Update();
}

CShapeMenus::Side CShapeMenus::MakeMenu(int side, QMenu* menu, QWidget* window) {
    const QString colour = side == 0 ? QStringLiteral("Red") : QStringLiteral("Blue");
    // The View menu's b is Step by Step's.
    QMenu* sub =
        menu->addMenu(side == 0 ? QStringLiteral("&Red Shape") : QStringLiteral("Bl&ue Shape"));
    sub->setObjectName(QStringLiteral("menu%1Shape").arg(colour));
    Side made;
    made.group = new QActionGroup(sub);
    made.group->setExclusive(true);
    const auto add = [&](const QString& name, const QString& text, int code) {
        auto* action = new QAction(text, sub);
        action->setObjectName(QStringLiteral("action%1Shape%2").arg(colour, name));
        action->setCheckable(true);
        made.group->addAction(action);
        sub->addAction(action);
        window->addAction(action);
        // The file item comes with code -1 and gets no handler, so triggering it leaves the solid
        // in place.
        if (code >= 0) {
            connect(action, &QAction::triggered, m_pView,
                    [this, side, code] { m_pView->ChooseShape(side, code); });
        }
        return action;
    };
    made.random = add(QStringLiteral("Random"), QStringLiteral("Random"), 0);
    made.random->setStatusTip(
        QStringLiteral("Draw the %1 shape at random at every reset").arg(colour.toLower()));
    sub->addSeparator();
    for (int i = 0; g_ShapeCodes[i] >= 0; ++i) {
        const int code = g_ShapeCodes[i];
        const QString text = ShapeMenuText(code);
        QAction* action = add(text, text, code);
        // Only the catalogue items carry data; Update tells them from Random and the file item by
        // that.
        action->setData(code);
    }
    // The opened solid: choosing it again keeps it; the other items drop it.
    sub->addSeparator();
    made.file = add(QStringLiteral("File"), QString(), -1);
    made.file->setVisible(false);
    return made;
}

// setChecked emits toggled but not triggered, so moving the checks here can't call ChooseShape
// again. The exclusive group clears the old check.
void CShapeMenus::Update() {
    for (int side = 0; side < 2; ++side) {
        const UnitChoice& choice = side == 0 ? g_RedChoice : g_BlueChoice;
        Side& s = m_Sides[side];
        const bool file = choice.solid != nullptr;
        s.file->setVisible(file);
        // An ampersand of the name is shown, not taken as a mnemonic.
        s.file->setText(file ? QString::fromStdString(choice.name)
                                   .replace(QLatin1Char('&'), QStringLiteral("&&"))
                             : QString());
        // An opened solid wins over whatever code the choice holds.
        if (file) {
            s.file->setChecked(true);
            continue;
        }
        if (choice.IsRandom()) {
            s.random->setChecked(true);
            continue;
        }
        for (QAction* action : s.group->actions()) {
            if (action->data().isValid() && action->data().toInt() == choice.code) {
                action->setChecked(true);
            }
        }
    }
}
