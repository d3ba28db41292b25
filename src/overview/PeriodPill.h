#pragma once

#include "insight/ChartBuckets.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace qf {

struct PeriodChoice
{
    Period period;
    QString shortLabel; // shown
    QString longLabel;  // tooltip and accessible name
};

// 1D, 7D, 30D and 12M, as the overview offers them.
const QList<PeriodChoice>& periodChoices();

// One choice of the pill: the short label on the pill's capsule when selected, in grey when not.
class PeriodSegment : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 44;
    static constexpr int sideMargin = 12;
    static constexpr int verticalMargin = 5;

    PeriodSegment(const PeriodChoice& choice, QWidget* parent = nullptr);

    Period period() const { return m_period; }
    qreal currentScale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh(int durationMs);

    Period m_period;
    bool m_hovered = false;
    bool m_focusRing = false; // focus that came from the keyboard
    qreal m_scale = 1.0;
    QVariantAnimation* m_animation;
};

// A segmented control that picks a period. The selection sits on a teal capsule that slides to
// a newly picked choice. It only signals the pick; the owner stores it and calls setSelection.
class PeriodPill : public QWidget
{
    Q_OBJECT

public:
    PeriodPill(QList<PeriodChoice> choices, std::optional<Period> selection, QWidget* parent = nullptr);

    std::optional<Period> selection() const { return m_selection; }
    // A period none of the choices has selects nothing and hides the capsule.
    void setSelection(std::optional<Period> selection);

    QList<PeriodSegment*> segments() const { return m_segments; }
    PeriodSegment* segment(Period period) const;
    // Where the capsule is drawn now, in the pill's coordinates; empty when none is.
    QRectF capsule() const;
    bool sliding() const;

signals:
    void picked(Period period);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF targetCapsule() const;

    QList<PeriodChoice> m_choices;
    QList<PeriodSegment*> m_segments;
    std::optional<Period> m_selection;
    QRectF m_from;
    qreal m_progress = 1.0;
    QVariantAnimation* m_slide;
};

} // namespace qf
