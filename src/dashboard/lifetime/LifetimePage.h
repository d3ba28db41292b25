#pragma once

#include "dashboard/lifetime/LifetimeModel.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace qf {

class DashboardState;
class DeferredSections;
class HoverKey;

// The Lifetime tab of one app: the opening sentences, the next-version panel, the key-figure
// cards and the sections below them, or an empty state before the app's first day in the daily
// sales. The dashboard builds a new page for a new derived value; the page itself rebuilds in
// place when the stored apps or reviews it reads change (out of sight, once it shows again).
class LifetimePage : public QWidget
{
    Q_OBJECT

public:
    // `topFirst` makes the sections below the first screen after the page has shown its top
    // (a page opened by a click); `whole` makes every section at once. A page rebuilt in place is
    // made whole, so that a scrolled view keeps its place.
    enum class Build { whole, topFirst };

    LifetimePage(DashboardState& state, const QString& appleID, const QList<ReleaseEvent>& events,
                 const icu::Locale& locale = userLocale(), QWidget* parent = nullptr, Build build = Build::whole);

    const LifetimeModel& model() const { return m_model; }
    // Every section is made.
    bool complete() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rowsChanged();
    void rebuild(Build build);
    void addSections(const LifetimeModel& model, Build build);

    DashboardState& m_state;
    QString m_appleID;
    QList<ReleaseEvent> m_events;
    icu::Locale m_locale;
    LifetimeModel m_model;
    QVBoxLayout* m_column;
    HoverKey* m_hovered; // the slice pointed at on any card of the page
    DeferredSections* m_later;
    bool m_rowsChangedInRead = false; // rows handed over by a read still going on
    bool m_stale = false; // rows changed while out of sight
};

// The two opening sentences, one under the other.
QWidget* lifetimeHeadlineView(const LifetimeHeadline& headline, QWidget* parent = nullptr);

} // namespace qf
