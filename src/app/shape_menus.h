#pragma once

// View > Red Shape and View > Blue Shape: "Random" (the design's draw) and the ten
// catalogue shapes by name, one checked; while a solid opened from a file is on that
// side, one more item names the file and is checked. Choosing builds the pair anew.

#include <QObject>

class CChildView;
class QAction;
class QActionGroup;
class QMenu;

class CShapeMenus : public QObject {
    Q_OBJECT

  public:
    // Adds both submenus to menu; the items' actions are the window's too.
    CShapeMenus(CChildView* view, QMenu* menu, QWidget* window);

    // The checks follow the scene's choices (after a file was opened, settings were read).
    void Update();

  private:
    struct Side {
        QActionGroup* group = nullptr;
        QAction* random = nullptr;
        QAction* file = nullptr;
    };
    Side MakeMenu(int side, QMenu* menu, QWidget* window);

    CChildView* m_pView = nullptr;
    Side m_Sides[2];
};

// "Box", "Sphere", ...: the catalogue name of a code, capitalised for a menu.
QString ShapeMenuText(int code);
