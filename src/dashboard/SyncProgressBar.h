#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace qf {

// The fraction times 100, truncated to a whole number; 0 when absent or not a usable number.
long long wholePercentage(std::optional<double> fraction);

// The thin bar of a running sync's overall fraction: a teal capsule over a slate track. A
// sliver always shows, so a sync that has just started still reads as under way.
class SyncProgressBar : public QWidget
{
    Q_OBJECT

public:
    // `percent` is the fraction done, 0 to 1; nothing when there is no fraction yet.
    SyncProgressBar(std::optional<double> percent, int height, QWidget* parent = nullptr);

    std::optional<double> percent() const { return m_percent; }
    // Moves the fill to the new fraction, at once under reduce motion.
    void setPercent(std::optional<double> percent);

    // The fill's width in a bar `width` wide once it has settled.
    static qreal fillWidth(std::optional<double> percent, qreal width);
    // The fill's width as drawn now.
    qreal shownFillWidth() const;

    // "Sync progress" and the truncated whole percentage, "49 percent".
    static QString accessibleValue(std::optional<double> percent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The fill as a share of the width; 0 for a width that would not be finite.
    static qreal fillShare(std::optional<double> percent);

    std::optional<double> m_percent;
    qreal m_shownShare;
    QVariantAnimation* m_animation;
};

} // namespace qf
