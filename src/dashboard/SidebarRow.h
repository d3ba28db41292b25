#pragma once

#include "ui/theme/Fonts.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace qf {

class FittedLabel;
class ScaleEffect;

// A row of a sidebar list: an icon and a one-line title over a rounded highlight that reaches
// 6 beyond the content left and right and 3 above and below. The chosen row is washed in teal,
// a hovered one in ink; a hovered row that isn't chosen grows its icon. A click anywhere on the
// row clicks it.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT

public:
    // The row takes the icon widget as its child.
    SidebarRow(const QString& title, bool selected, QWidget* icon, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    void setFontRole(FontRole role);
    QWidget* icon() const { return m_icon; }
    // Puts a widget, such as a count badge, at the row's trailing end; the row takes it.
    void addTrailing(QWidget* widget);

    bool hovered() const { return m_hovered; }
    // Where the hover fade stands, from 0 (at rest) to 1 (hovered).
    qreal hoverAmount() const { return m_hoverAmount; }
    // The icon's scale as drawn now.
    qreal iconScale() const;
    // The highlight's colour as drawn now; transparent at rest.
    QColor highlightColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void settle(int durationMs);

    QWidget* m_icon;
    FittedLabel* m_title;
    ScaleEffect* m_effect;
    bool m_selected;
    bool m_hovered = false;
    qreal m_hoverAmount = 0;
    QVariantAnimation* m_animation;
};

} // namespace qf
