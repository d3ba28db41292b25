#pragma once

#include "dashboard/suggestions/SuggestionCardModel.h"
#include "insight/Suggestion.h"
#include "ui/theme/Palette.h"

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace qf {

class CardActions;
class CardViewState;
class DashboardState;
class EvidenceColumn;

// One suggestion of one app in its tinted frame: the kind icon, the body with its evidence, and
// the actions, in a column at the trailing edge in a wide detail area, else in a row under the
// body. Opened addressed suggestions have a Fold button beside the actions.
class SuggestionCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int radius = 14;

    // A card far down a long page makes its evidence only once it is about to come into view.
    enum class Evidence { now, onDemand };

    // views: the page's card state that outlives this card, or null.
    SuggestionCard(DashboardState& state, const Suggestion& suggestion, const QString& appleID, PaletteColor tint,
                   std::function<void()> fold = {}, Evidence evidence = Evidence::now,
                   CardViewState* views = nullptr, QWidget* parent = nullptr);

    const QString& cardKey() const { return m_model.cardKey; }
    const SuggestionCardModel& model() const { return m_model; }
    // Drawn with the 2-point teal border of the card being brought into view.
    bool flashed() const;
    // How much of that border shows: 1 while flashed, fading to 0 once the flash ends.
    qreal flashAmount() const { return m_flashAmount; }
    QVariantAnimation* flashFade() const { return m_flashFade; }
    CardActions* actions() const { return m_actions; }
    bool evidenceBuilt() const;
    void buildEvidence();
    // About how tall the card is, judged from what it shows without laying it out.
    int estimatedHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildBody(const Suggestion& suggestion);
    void keepTabOrder();
    // Puts new actions where the current detail width wants them.
    void placeActions();
    void flashChanged();

    DashboardState& m_state;
    Suggestion m_suggestion;
    QString m_appleID;
    PaletteColor m_tint;
    std::function<void()> m_fold;
    CardViewState* m_views;
    SuggestionCardModel m_model;
    QHBoxLayout* m_frame;
    QVBoxLayout* m_body;
    EvidenceColumn* m_evidence = nullptr;
    QWidget* m_actionsHost = nullptr;
    CardActions* m_actions = nullptr;
    bool m_wide = false;
    // The prompt was copied: the actions in the row and in the column show it alike.
    bool m_copied = false;
    qreal m_flashAmount = 0;
    QVariantAnimation* m_flashFade;
};

} // namespace qf
