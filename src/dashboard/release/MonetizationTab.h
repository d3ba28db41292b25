#pragma once

#include "dashboard/release/MonetizationModel.h"
#include "platform/Locale.h"

#include <QList>
#include <QWidget>

#include <unicode/locid.h>

class QVBoxLayout;

namespace qf {

class DashboardState;
class HoverKey;

// The Monetization tab of a release: how the app's money moved between the window before the
// release and the window after it, or a single empty state for an app that sells nothing. The
// dashboard builds a new tab for a new derived value or another release; the tab itself rebuilds
// in place when the stored apps change, since they decide whether the app sells anything.
class MonetizationTab : public QWidget
{
    Q_OBJECT

public:
    MonetizationTab(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale = userLocale(),
                    QWidget* parent = nullptr);

private:
    void rebuild();

    DashboardState& m_state;
    ReleaseEvent m_event;
    icu::Locale m_locale;
    QVBoxLayout* m_column;
    HoverKey* m_hovered; // the channel pointed at
};

QWidget* monetizationTab(DashboardState& state, const ReleaseEvent& event, const icu::Locale& locale = userLocale(),
                         QWidget* parent = nullptr);

// "Free app · nothing on sale" and why, 48 below the strip.
QWidget* freeAppState(QWidget* parent = nullptr);

// The sections in their order, each only when it has something to show.
QList<QWidget*> monetizationSections(DashboardState& state, const ReleaseEvent& event, HoverKey* hovered,
                                     const icu::Locale& locale = userLocale());

// The card grid's views: the money cards, then revenue per install.
QList<QWidget*> monetizationCards(const ReleaseEvent& event, const QString& base,
                                  const icu::Locale& locale = userLocale());

} // namespace qf
