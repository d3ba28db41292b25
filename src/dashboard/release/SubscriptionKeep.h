#pragma once

#include "dashboard/lifetime/LifetimeModel.h"
#include "dashboard/release/SubscriptionModel.h"
#include "platform/Locale.h"

#include <QList>
#include <QWidget>

#include <vector>

#include <unicode/locid.h>

class QGridLayout;

// The Keep them column: churn, cancellations a day split by reason before and after, and the
// remaining keep rows.

namespace qf {

// One side's cancellations as segments in the reasons' colours, 8 high, inside a capsule.
class ReasonBar : public QWidget
{
    Q_OBJECT

public:
    ReasonBar(QList<SubscriptionRow> reasons, bool after, double scale, QWidget* parent = nullptr);

    // The segments at a bar width.
    std::vector<ReasonSegment> segments(double width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<SubscriptionRow> m_reasons;
    bool m_after;
    double m_scale;
};

// A 7-point dot in the reason's colour and, 6 after it, the reason's name.
QWidget* reasonSwatch(int index, const SubscriptionRow& reason);

// The swatch, then the reason's before → after at the trailing edge.
void reasonLegendRow(QGridLayout* grid, int index, const SubscriptionRow& reason, const MoneyFormat& money,
                     const icu::Locale& locale = userLocale());

QWidget* subscriptionKeep(const QList<SubscriptionRow>& groupRows, const MoneyFormat& money,
                          const icu::Locale& locale = userLocale());

} // namespace qf
