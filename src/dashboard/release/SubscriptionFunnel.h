#pragma once

#include "dashboard/lifetime/LifetimeModel.h"
#include "dashboard/release/SubscriptionModel.h"
#include "platform/Locale.h"

#include <QList>
#include <QWidget>

#include <unicode/locid.h>

// The Get them column: downloads, trials and new paid subscriptions as steps with bars.

namespace qf {

// A before capsule in slate over an after capsule in teal, 2 apart, 14 high over the width.
class FunnelBars : public QWidget
{
    Q_OBJECT

public:
    FunnelBars(double before, double scale, double after, QWidget* parent = nullptr);

    // The before and after capsules' widths at a bar width.
    double beforeWidth(double width) const { return funnelBarWidth(width, m_before, m_scale); }
    double afterWidth(double width) const { return funnelBarWidth(width, m_after, m_scale); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_before;
    double m_scale;
    double m_after;
};

// The rate line above a step when it has one, then the step's label, values and bars.
QWidget* funnelStep(const SubscriptionFunnelStep& step, double scale, const MoneyFormat& money,
                    const icu::Locale& locale = userLocale());

// "GET THEM" over the group's count rows as steps.
QWidget* subscriptionFunnel(const QList<SubscriptionRow>& groupRows, const MoneyFormat& money,
                            const icu::Locale& locale = userLocale());

} // namespace qf
