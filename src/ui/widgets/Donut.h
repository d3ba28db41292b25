#pragma once

#include "platform/Locale.h"
#include "ui/theme/Palette.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <unicode/locid.h>

class QVariantAnimation;

namespace qf {

class HoverKey;

struct DonutSlice
{
    QString key; // also its identity: unique within one donut
    double value = 0; // only values above 0 are drawn
    ColorRef color = PaletteColor::teal;
};

// A share as the donut, its legend and its accessibility text show it: "<1%" above 0 and
// below half a percent, else the whole percent.
QString donutShareText(double share, const icu::Locale& locale = userLocale());

// The slice under a point of a donut drawn in a size × size square: none inside the hole
// (0.3 × size from the centre) or when nothing is drawn; otherwise by angle alone, so the
// square's corners select too. A point exactly on a boundary takes the earlier slice.
std::optional<QString> donutKeyAt(QPointF point, qreal size, const std::vector<DonutSlice>& slices);

// A ring chart of how a whole splits into named parts, clockwise from the top. Pointing at a
// slice sets the shared hover key; the slice with that key grows and the others fade, and its
// share shows in the hole. Without a highlight the hole shows the centre text. A click taps the
// slice under it (pressed and released on the same slice).
class Donut : public QWidget
{
    Q_OBJECT

public:
    using Slice = DonutSlice;

    Donut(std::vector<Slice> slices, int size, HoverKey* hovered, std::optional<QString> center,
          std::optional<QString> centerFull, std::optional<QString> label,
          std::function<void(const QString&)> onTap, QWidget* parent = nullptr);

    void setSlices(std::vector<Slice> slices);
    const std::vector<Slice>& slices() const { return m_slices; }

    // The first drawn slice whose key is the hovered one.
    std::optional<QString> highlighted() const;

    // What the hole shows now: the highlighted share, else the centre text (empty for none).
    QString centerText() const;
    QFont centerFont() const;

    // "<label>: <centerFull>. <key> <share>, …", or "none" in place of the list.
    QString accessibleText() const;

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Look
    {
        qreal outer = 0.92; // of the radius
        qreal opacity = 1.0;
    };

    double total() const;
    Look targetLook(const QString& key) const;
    Look currentLook(const QString& key) const;
    void hoverChanged();
    void refreshAccessibleText();

    std::vector<Slice> m_slices;
    int m_size;
    QPointer<HoverKey> m_hovered;
    std::optional<QString> m_center;
    std::optional<QString> m_centerFull;
    std::optional<QString> m_label;
    std::function<void(const QString&)> m_onTap;
    // The slice under the left button's press, which its release opens when it is still under it.
    std::optional<QString> m_pressedKey;
    // The highlight eases from the looks at its last change to the new ones.
    QHash<QString, Look> m_from;
    QHash<QString, Look> m_to;
    qreal m_progress = 1.0;
    QVariantAnimation* m_animation;
};

} // namespace qf
