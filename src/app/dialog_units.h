#pragma once

// Dialog units of the old dialog templates, turned into pixels of the dialog's font:
// one horizontal unit is a quarter of the average character width, one vertical unit
// an eighth of the line height.

#include <QFontMetrics>
#include <QRect>
#include <QWidget>
#include <QtMath>

class DialogUnits {
  public:
    explicit DialogUnits(const QWidget* dialog) {
        const QFontMetrics metrics(dialog->font());
        m_X = metrics.averageCharWidth() / 4.0;
        m_Y = metrics.height() / 8.0;
    }

    int X(int units) const { return qRound(units * m_X); }
    int Y(int units) const { return qRound(units * m_Y); }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

  private:
    double m_X = 1.0;
    double m_Y = 1.0;
};
