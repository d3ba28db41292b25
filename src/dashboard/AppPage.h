#pragma once

#include "dashboard/suggestions/CardViewState.h"
#include "insight/ChartBuckets.h"
#include "insight/InsightTypes.h"
#include "insight/Navigation.h"
#include "insight/Suggestion.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QPixmap;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace qf {

class DashboardState;

// One app's page: the analytics banner where it applies and the page of the chosen tab, in a
// scroll area. It belongs to one app; another app gets a new page.
class AppPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int flashMs = 1200;

    AppPage(DashboardState& state, const QString& appleID, QWidget* parent = nullptr);
    ~AppPage() override;

    const QString& appleID() const { return m_appleID; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // What the page is made from, as it stands now.
    QList<ReleaseEvent> events() const;
    std::optional<Finding> finding() const;
    // The release named by the app's `picked` entry, else its first, else none.
    std::optional<ReleaseEvent> pickedEvent() const;

    // Forgets the pages of tabs kept hidden since they showed: what they were made from no
    // longer holds. Their widgets hear nothing more from the state.
    void dropKeptPages();

    // Suggestion cards by rule key, as the Suggestions page lists them.
    void registerCard(const QString& ruleKey, QWidget* card);
    QWidget* cardFor(const QString& ruleKey) const;

private:
    // Another tab: its kept page shows again where the inputs are unchanged, else it is built.
    void switchTab();
    // The inputs changed: kept pages go and the shown tab is built anew.
    void rebuildForNewInputs();
    // `keepLeaving`: the page of the tab left is kept, unless new inputs are on their way.
    void rebuild(bool keepLeaving = false);
    // Puts the content in the scroll area; the content it replaces is kept when it is a kept
    // tab's page (`keep`), else retired.
    void showContent(QWidget* content, std::optional<AppTab> keep);
    // One build for however many values are published before the event loop turns again.
    void scheduleRebuild();
    // Builds the page in a later turn, once the rows being read are in.
    void queueRebuild();
    void layOut();
    // What the page shows now, for a fade to the next look; null when there is nothing to fade.
    QPixmap pictureForFade() const;
    std::optional<Period> chosenPeriod() const;
    void startFlash();
    // Clears what the running flash set, where nothing newer replaced it.
    void endFlash();

    DashboardState& m_state;
    QString m_appleID;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_content;
    std::optional<AppTab> m_shownTab;
    std::optional<Period> m_period;
    QHash<QString, QPointer<QWidget>> m_cards;
    // The pages of tabs shown since the inputs last changed, hidden until their tab shows again.
    QHash<AppTab, QPointer<QWidget>> m_kept;
    CardViewState m_cardViews;
    bool m_rebuildScheduled = false;
    bool m_rebuildAfterRows = false;
    int m_scrollAtSchedule = 0;
    QTimer* m_flashTimer;
    struct Flash
    {
        QString focus;
        QString flash;
    };
    std::optional<Flash> m_flash;
};

} // namespace qf
