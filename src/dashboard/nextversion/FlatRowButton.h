#pragma once

#include "ui/theme/ButtonLook.h"

#include <QAbstractButton>

class QHBoxLayout;
class QVariantAnimation;

namespace qf {

class ScaleEffect;

// A flat button whose label is a row of ordinary widgets: icons and texts in their own fonts
// and colours. The widgets only show; the button takes every click.
class FlatRowButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FlatRowButton(QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    // Adds a widget of the label, letting clicks pass through it to the button.
    void addWidget(QWidget* widget, int stretch = 0);

    // Grows the whole row from the anchor while hovered and shrinks it while pressed, as the kit's
    // hover buttons do; off unless asked for.
    void setHoverGrowth(ScaleAnchor anchor);
    // The scale drawn now; 1 without growth.
    qreal currentScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void settle(int durationMs);

    QHBoxLayout* m_row;
    ScaleEffect* m_growth = nullptr;
    QVariantAnimation* m_animation = nullptr;
    bool m_hovered = false;
};

} // namespace qf
