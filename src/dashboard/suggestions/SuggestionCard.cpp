/*
 * Builds a card as an icon, a body and actions inside a painted, tinted frame. The body comes
 * first, because it creates the evidence column that buildEvidence fills and the layout that
 * narrow actions are appended to. Evidence may wait: until it is built, its column only reserves a
 * height. When the detail width crosses kWideCardWidth the actions are made anew in their other
 * place, while m_copied carries their state across. The flash amount, from 0 to 1, drives both the
 * width and the colour of the border.
 */
#include "dashboard/suggestions/SuggestionCard.h"

#include "dashboard/DashboardState.h"
#include "dashboard/nextversion/StatusGlyph.h"
#include "dashboard/suggestions/CardActions.h"
#include "dashboard/suggestions/CardViewState.h"
#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/ListingChangeView.h"
#include "dashboard/suggestions/MarketsView.h"
#include "dashboard/suggestions/OptionsView.h"
#include "dashboard/suggestions/OverlapView.h"
#include "dashboard/suggestions/RatingGapView.h"
#include "dashboard/suggestions/ReviewsView.h"
#include "dashboard/suggestions/SearchWordsView.h"
#include "dashboard/suggestions/StepsView.h"
#include "dashboard/suggestions/StoresView.h"
#include "sync/SyncController.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace qf {

namespace {

constexpr int kSmallIcon = 14;

// A status text on a capsule of its own colour.
class BadgeCapsule : public QWidget
{
public:
    explicit BadgeCapsule(const StatusBadge& badge) : m_color(badge.color)
    {
        setObjectName(QStringLiteral("statusBadge"));
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(8, 2, 8, 2);
        auto* text = new PlainLabel(badge.text, FontRole::detail);
        text->setObjectName(QStringLiteral("statusBadgeText"));
        QFont font = text->font();
        font.setWeight(QFont::DemiBold);
        text->setFont(font);
        text->setColor(badge.color);
        box->addWidget(text);
        // Fixed in both directions, the badge keeps the size of its text and padding when the row
        // has room to spare.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF area = rect();
        // A radius of half the height makes the ends semicircles: a capsule 20 high gets a radius
        // of 10.
        capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
        painter.fillPath(capsule, ColorRef(m_color).resolve(0.12));
    }

private:
    PaletteColor m_color;
};

// The label has no parent yet; the layout it is added to gives it one. The same holds for the
// other widgets these helpers return.
PlainLabel* wrappingLabel(const QString& text, FontRole role, const char* name)
{
    auto* label = new PlainLabel(text, role);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

// The glyph holds either a Symbol or an EvidenceIcon. Both kinds end up in the same 24 by 24
// square, so the bodies of different cards start at the same distance from the edge.
QWidget* kindIcon(const KindGlyph& glyph, PaletteColor tint)
{
    QWidget* icon = nullptr;
    if (const Symbol* symbol = std::get_if<Symbol>(&glyph))
        icon = new SymbolIcon(*symbol, 24, tint);
    else
        icon = new EvidenceIconView(std::get<EvidenceIcon>(glyph), 24, tint);
    icon->setObjectName(QStringLiteral("kindIcon"));
    icon->setFixedSize(24, 24);
    return icon;
}

// An icon at the top of a row beside a text that may wrap.
QWidget* iconLine(QWidget* icon, QWidget* text, const char* name)
{
    auto* line = new QWidget;
    line->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return line;
}

// Something in the row must take the spare width: the best-practice note if there is one, which
// also gives it room to wrap, else an empty stretch. Either way the badge stays at the leading
// edge.
QWidget* badgeRow(const SuggestionCardModel& model)
{
    auto* badges = new QWidget;
    badges->setObjectName(QStringLiteral("badgeRow"));
    auto* row = new QHBoxLayout(badges);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (model.badge)
        row->addWidget(new BadgeCapsule(*model.badge), 0, Qt::AlignVCenter);
    if (model.bestPractice) {
        auto* note = wrappingLabel(QString::fromUtf8(SuggestionCardModel::bestPracticeText), FontRole::detail,
                                   "bestPractice");
        note->setColor(PaletteColor::inkSecondary);
        row->addWidget(note, 1, Qt::AlignVCenter);
    } else {
        row->addStretch(1);
    }
    return badges;
}

// The state shows in the shape of the icon and the weight of the text as well as in the colour, so
// it can be told without seeing colour.
QWidget* addressedLineView(const AddressedLine& line)
{
    auto* text = wrappingLabel(line.text, FontRole::text, "addressedText");
    QWidget* icon = nullptr;
    if (line.addressed) {
        QFont font = text->font();
        font.setWeight(QFont::DemiBold);
        text->setFont(font);
        text->setColor(PaletteColor::teal);
        icon = new SymbolIcon(Symbol::checkCircle, kSmallIcon, PaletteColor::teal);
    } else {
        text->setColor(PaletteColor::inkSecondary);
        icon = new StatusGlyph(StatusGlyph::Kind::dashedCircle, kSmallIcon, PaletteColor::inkSecondary);
    }
    icon->setObjectName(QStringLiteral("draftStatusIcon"));
    return iconLine(icon, text, "addressedLine");
}

// The label keeps its own width and the value gets the rest, so a long value wraps beneath itself
// and not beneath the label. The icon sits outside this inner row, at the top.
QWidget* factRow(const Brain::Fact& fact)
{
    auto* texts = new QWidget;
    auto* row = new QHBoxLayout(texts);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* label = new PlainLabel(fact.label + QStringLiteral(": "), FontRole::text);
    label->setObjectName(QStringLiteral("factLabel"));
    label->setColor(PaletteColor::inkSecondary);
    row->addWidget(label, 0, Qt::AlignTop);
    auto* value = wrappingLabel(fact.value, FontRole::text, "factValue");
    value->setColor(PaletteColor::ink);
    row->addWidget(value, 1);
    auto* icon = new SymbolIcon(fact.ok ? Symbol::checkCircle : Symbol::exclamationCircle, kSmallIcon,
                                fact.ok ? PaletteColor::teal : PaletteColor::coral);
    icon->setObjectName(QStringLiteral("factIcon"));
    return iconLine(icon, texts, "factRow");
}

QWidget* factsView(const QList<Brain::Fact>& facts)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("facts"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const Brain::Fact& fact : facts)
        column->addWidget(factRow(fact));
    return block;
}

// Each case except the facts dereferences its field of the suggestion without a check, so the
// model may list an item only when the suggestion carries its data. The facts come from the model
// instead.
QWidget* evidenceView(EvidenceItem item, const Suggestion& s, const SuggestionCardModel& model,
                      CardViewState* views)
{
    switch (item) {
    case EvidenceItem::search: {
        auto* view = new SearchWordsView(*s.search);
        if (views) {
            // The choice is stored under the card key, so a card made again for the same
            // suggestion opens as it was left. The lambda holds a plain pointer, so views must
            // outlive this view; the connection itself ends with the view.
            view->setExpanded(views->allLanguages(model.cardKey));
            QObject::connect(view, &SearchWordsView::expandedChanged, view,
                             [views, key = model.cardKey](bool all) { views->setAllLanguages(key, all); });
        }
        return view;
    }
    case EvidenceItem::change:
        return new ListingChangeView(*s.change);
    case EvidenceItem::markets:
        return new MarketsView(*s.markets);
    case EvidenceItem::reviews:
        return new ReviewsView(*s.reviews);
    case EvidenceItem::overlaps:
        return new OverlapView(*s.overlaps);
    case EvidenceItem::ratingGap:
        return new RatingGapView(*s.ratingGap);
    case EvidenceItem::stores:
        return new StoresView(*s.stores);
    case EvidenceItem::facts:
        return factsView(model.facts);
    case EvidenceItem::options:
        return new OptionsView(*s.options);
    case EvidenceItem::comparison:
        return new ComparisonView(*s.comparison);
    }
    return nullptr;
}

// A rough height of an evidence item at the usual detail widths, for the place an item holds
// before it is made.
int estimatedItemHeight(EvidenceItem item, const Suggestion& s)
{
    switch (item) {
    case EvidenceItem::search:
        // At most 6 languages count, as a folded list shows no more: 3 languages give 60 + 156 =
        // 216, and 6 or more give 372.
        return 60 + 52 * int(std::min<qsizetype>(s.search->size(), 6));
    case EvidenceItem::change:
        return 150 + 40 * int(s.change->languages.size());
    case EvidenceItem::markets:
        return 30 + 24 * int(s.markets->size());
    case EvidenceItem::reviews:
        return ReviewsView::estimatedReviewHeight * int(s.reviews->size());
    case EvidenceItem::overlaps:
        return 60 + 50 * int(s.overlaps->size());
    case EvidenceItem::ratingGap:
        return 90;
    case EvidenceItem::stores:
        return 40 + 30 * int(s.stores->size());
    case EvidenceItem::facts:
        return 24 * int(s.facts->size());
    case EvidenceItem::options:
        return 70 + 60 * int(s.options->options.size());
    case EvidenceItem::comparison:
        return 40 + 30 * int(s.comparison->metrics.size());
    }
    return 0;
}

} // namespace

// The evidence items of a card. Made on demand, it holds their place until then: at the height
// they had when last made at this width, else at an estimate the first layout corrects.
class EvidenceColumn : public QWidget
{
public:
    EvidenceColumn(const QString& cardKey, int estimate) : m_cardKey(cardKey), m_estimate(estimate)
    {
        setObjectName(QStringLiteral("evidence"));
    }

    bool built() const { return m_built; }
    int estimate() const { return m_estimate; }

    // Fills the column on the first call; later calls return at once, so no item appears twice.
    // The items keep the order of the model.
    void build(const Suggestion& s, const SuggestionCardModel& model, CardViewState* views)
    {
        if (m_built)
            return;
        // From here on the size functions answer from the layout made below and no longer from the
        // reserved height.
        m_built = true;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        for (const EvidenceItem item : model.evidence) {
            QWidget* view = evidenceView(item, s, model, views);
            // Padded items get a wrapper with 4 above and 4 below. These are the 8 that buildBody
            // adds to its estimate, so the two must change together.
            if (!evidenceItemPadded(item)) {
                column->addWidget(view);
                continue;
            }
            auto* padded = new QWidget;
            padded->setObjectName(QStringLiteral("paddedEvidence"));
            auto* box = new QVBoxLayout(padded);
            box->setContentsMargins(0, 4, 0, 4);
            box->addWidget(view);
            column->addWidget(padded);
        }
        // Shown now rather than on the next turn of the event loop, so that a layout right away
        // gives the card its full height.
        if (isVisible()) {
            // Direct children are enough, since showing a widget also shows those inside it that
            // were not hidden explicitly.
            for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                child->show();
        }
        updateGeometry();
    }

    // An empty column claims a height for its width too, since otherwise layouts would not ask
    // heightForWidth, where the remembered height is looked up.
    bool hasHeightForWidth() const override { return !m_built || QWidget::hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        if (m_built)
            return QWidget::heightForWidth(width);
        // A remembered height counts only at the very width it was measured at, as wrapped text
        // changes height with width. With 600 by 240 on record, width 600 gives 240 and width 599
        // gives the estimate.
        const auto known = lastHeights().constFind(m_cardKey);
        return known != lastHeights().cend() && known->first == width ? known->second : m_estimate;
    }
    // The width of 0 keeps a column without content from asking for any room sideways.
    QSize sizeHint() const override { return m_built ? QWidget::sizeHint() : QSize(0, m_estimate); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Only built evidence is recorded; otherwise a reserved height would later pass for a
        // measured one. A list that expands resizes the column and so replaces its entry.
        if (m_built)
            lastHeights().insert(m_cardKey, {width(), height()});
        QWidget::resizeEvent(event);
    }

private:
    // Per card key, the width and height the evidence last had, so that a page rebuilt for
    // new data holds the same places before its cards are made again.
    static QHash<QString, std::pair<int, int>>& lastHeights()
    {
        // Shared by all columns and alive until the program ends, so an entry outlasts the card
        // that wrote it.
        static QHash<QString, std::pair<int, int>> heights;
        return heights;
    }

    QString m_cardKey;
    int m_estimate;
    bool m_built = false;
};

// The card keeps its own copy of the suggestion, because evidence and actions may be made long
// after the constructor returns. It holds the state by reference and views by pointer, so both
// must outlive it.
SuggestionCard::SuggestionCard(DashboardState& state, const Suggestion& suggestion, const QString& appleID,
                               PaletteColor tint, std::function<void()> fold, Evidence evidence,
                               CardViewState* views, QWidget* parent)
    : QWidget(parent), m_state(state), m_suggestion(suggestion), m_appleID(appleID), m_tint(tint),
      m_fold(std::move(fold)), m_views(views), m_model(suggestion, appleID, state.sync().d()), m_frame(new QHBoxLayout(this)),
      m_body(new QVBoxLayout), m_flashFade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("suggestionCard"));
    // Read before placeActions runs, which hands the value to the new actions.
    m_copied = m_views && m_views->copied(m_model.cardKey);
    m_frame->setContentsMargins(16, 16, 16, 16);
    m_frame->setSpacing(14);
    m_frame->addWidget(kindIcon(m_model.glyph, tint), 0, Qt::AlignTop);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("cardBody"));
    body->setLayout(m_body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(6);
    m_frame->addWidget(body, 1);
    buildBody(suggestion);
    // Built before the actions exist, this evidence already comes first in the tab order. A card
    // whose model lists no evidence has no column to fill.
    if (m_evidence && evidence == Evidence::now)
        buildEvidence();
    placeActions();

    // A card created while its key is flashed starts with the full highlight, as no change signal
    // will come for it.
    m_flashAmount = flashed() ? 1 : 0;
    m_flashFade->setDuration(Animation::fadeOutMs);
    m_flashFade->setEasingCurve(Animation::curve());
    connect(m_flashFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_flashAmount = value.toReal();
        update();
    });
    connect(&state, &DashboardState::flashCardChanged, this, &SuggestionCard::flashChanged);
    // Only crossing the threshold replaces the actions. Other width changes leave the buttons, and
    // any focus on them, in place.
    connect(&state, &DashboardState::detailWidthChanged, this, [this] {
        if ((m_state.detailWidth() >= kWideCardWidth) != m_wide)
            placeActions();
    });
}

bool SuggestionCard::flashed() const
{
    return m_state.flashCard() == m_model.cardKey;
}

void SuggestionCard::flashChanged()
{
    // A fade still running would go on overwriting the amount set below, so it stops first.
    m_flashFade->stop();
    const qreal target = flashed() ? 1 : 0;
    // The highlight comes at once and fades when it ends.
    if (target > 0 || Motion::reduced() || !isVisible()) {
        m_flashAmount = target;
        update();
        return;
    }
    // The signal reaches every card, and those without a highlight have nothing to fade.
    if (m_flashAmount <= 0)
        return;
    // The fade starts from what is showing now: one that was stopped at 0.4 goes on from 0.4
    // without a jump.
    m_flashFade->setStartValue(m_flashAmount);
    m_flashFade->setEndValue(0.0);
    m_flashFade->start();
}

// Adds the parts in reading order. The evidence gets only its empty column here, between the
// detail and the steps, so filling it later needs no insertion.
void SuggestionCard::buildBody(const Suggestion& s)
{
    if (m_model.badgeRow)
        m_body->addWidget(badgeRow(m_model));
    m_body->addWidget(wrappingLabel(s.title, FontRole::sectionTitle, "cardTitle"));
    if (m_model.addressed)
        m_body->addWidget(addressedLineView(*m_model.addressed));
    auto* detail = wrappingLabel(s.detail, FontRole::text, "cardDetail");
    detail->setColor(PaletteColor::inkSecondary);
    m_body->addWidget(detail);
    if (!m_model.evidence.isEmpty()) {
        // The 6 is the spacing of the evidence column, which has one gap fewer than items. Two
        // items estimated at 216 and 90, the second padded, give 6 + 216 + 98 = 320.
        int estimate = 6 * int(m_model.evidence.size() - 1);
        for (const EvidenceItem item : m_model.evidence)
            estimate += estimatedItemHeight(item, s) + (evidenceItemPadded(item) ? 8 : 0);
        m_evidence = new EvidenceColumn(m_model.cardKey, estimate);
        m_body->addWidget(m_evidence);
    }
    // Steps and the single next line exclude each other. The model must ask for steps only when
    // the suggestion has them, as they are dereferenced unchecked.
    if (m_model.showsSteps) {
        m_body->addWidget(new StepsView(*s.steps, s.alternative));
    } else {
        auto* next = wrappingLabel(s.next, FontRole::text, "cardNext");
        QFont font = next->font();
        font.setWeight(QFont::Medium);
        next->setFont(font);
        next->setColor(PaletteColor::teal);
        m_body->addWidget(next);
    }
}

// A card without evidence counts as built, so callers need not treat it apart.
bool SuggestionCard::evidenceBuilt() const
{
    return !m_evidence || m_evidence->built();
}

void SuggestionCard::buildEvidence()
{
    if (!m_evidence || m_evidence->built())
        return;
    m_evidence->build(m_suggestion, m_model, m_views);
    // The layouts holding the evidence learn of its new height at once, so that a page laying
    // out right away sees it.
    m_evidence->parentWidget()->updateGeometry();
    updateGeometry();
    // Actions already in place mean that the evidence came late, so its tab stops have to be
    // moved.
    if (m_actionsHost)
        keepTabOrder();
}

// Finds the tab stop just before the first action and threads the evidence in after it. With A
// before the card, the action X and the late stops E1 and E2, the order A, X, E1, E2 becomes A,
// E1, E2, X.
void SuggestionCard::keepTabOrder()
{
    // Evidence made after the actions would come last in the window's tab order; it goes back
    // before them, where the reading order has it.
    const auto tabStops = [](const QWidget* in) {
        QList<QWidget*> stops;
        for (QWidget* widget : in->findChildren<QWidget*>()) {
            if (widget->focusPolicy() & Qt::TabFocus)
                stops.append(widget);
        }
        return stops;
    };
    const QList<QWidget*> evidence = tabStops(m_evidence);
    const QList<QWidget*> actions = tabStops(m_actionsHost);
    if (evidence.isEmpty() || actions.isEmpty())
        return;
    // Tab order joins tab stops only.
    QWidget* previous = actions.first()->previousInFocusChain();
    // The focus chain is a ring, so the walk ends at the first action at the latest.
    while (previous != actions.first() && !(previous->focusPolicy() & Qt::TabFocus))
        previous = previous->previousInFocusChain();
    if (previous == actions.first())
        return;
    // Each stop becomes the anchor of the next, which keeps the evidence in its own order.
    for (QWidget* stop : evidence) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

// The 32 is the frame's margin of 16 above and below. An evidence estimate of 320 gives 472 in
// all, no evidence 152. The estimate is used even after the evidence is built, so the result
// doesn't change.
int SuggestionCard::estimatedHeight() const
{
    // The frame's padding and the title, detail and actions beside the evidence.
    return 32 + 120 + (m_evidence ? m_evidence->estimate() : 0);
}

// Retires the current actions and makes new ones for the present width. The first call, from the
// constructor, finds no host yet.
void SuggestionCard::placeActions()
{
    retireWidget(m_actionsHost);
    // Set before the rest, which reads it for the layout, the margins and the place. The width
    // handler later compares against it to notice a crossing.
    m_wide = m_state.detailWidth() >= kWideCardWidth;
    m_actionsHost = new QWidget;
    m_actionsHost->setObjectName(m_wide ? QStringLiteral("actionsColumn") : QStringLiteral("actionsRow"));
    // The cast gives both branches one pointer type; two different layout classes would not
    // compile in one conditional.
    QBoxLayout* box = m_wide ? static_cast<QBoxLayout*>(new QVBoxLayout(m_actionsHost))
                             : new QHBoxLayout(m_actionsHost);
    box->setContentsMargins(0, m_wide ? 0 : 4, 0, 0);
    box->setSpacing(m_wide ? 6 : 16);
    const Qt::Alignment anchor = m_wide ? Qt::AlignRight : Qt::AlignLeft | Qt::AlignVCenter;
    // An empty fold function means that the card can't be folded, and it gets no button.
    if (m_fold) {
        auto* fold = new HoverButton(Symbol::caretUp, QStringLiteral("Fold"));
        fold->setObjectName(QStringLiteral("foldButton"));
        fold->setAnchor(m_wide ? ScaleAnchor::trailing : ScaleAnchor::leading);
        fold->setFontRole(FontRole::detail);
        fold->setColor(PaletteColor::teal);
        // Folding replaces this card, so it waits for the click to finish.
        connect(fold, &QAbstractButton::clicked, this, [this] { m_fold(); }, Qt::QueuedConnection);
        box->addWidget(fold, 0, anchor);
    }
    m_actions = new CardActions(m_state.sync(), m_suggestion, m_appleID, !m_wide, m_copied);
    // The member keeps the copied state for the next change of place, the page's state for the
    // next card with this key.
    connect(m_actions, &CardActions::promptCopied, this, [this] {
        m_copied = true;
        if (m_views)
            m_views->setCopied(m_model.cardKey, true);
    });
    box->addWidget(m_actions, m_wide ? 0 : 1, anchor);
    if (m_wide) {
        box->addStretch(1);
        // The column becomes the third part of the frame, after the icon and the body. The row
        // instead goes last in the body, under the steps or the next line.
        m_frame->addWidget(m_actionsHost, 0, Qt::AlignTop);
    } else {
        m_body->addWidget(m_actionsHost);
    }
}

void SuggestionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal flash = m_flashAmount;
    // The border is 1 wide at rest and 2 at full highlight.
    const qreal line = 1 + flash;
    // A pen draws half its width on each side of the path, so the path moves in by that half to
    // keep the border inside the widget. At full highlight the inset is 1, and a card 300 wide
    // gets a path 298 wide.
    const QRectF area = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    painter.fillPath(shape, ColorRef(m_tint).resolve(0.08));
    // The teal of the highlight blends into the card's own border as it fades.
    const QColor rest = ColorRef(m_tint).resolve(0.35);
    const QColor teal = ColorRef(PaletteColor::teal).resolve();
    // Blends one channel in proportion to the flash: from 0.2 to 0.6 at a flash of 0.5 gives 0.4.
    // Alpha is blended as well, so the border's strength changes along with its hue.
    const auto mix = [flash](float from, float to) { return from + (to - from) * float(flash); };
    const QColor border = flash >= 1 ? teal
                                     : QColor::fromRgbF(mix(rest.redF(), teal.redF()), mix(rest.greenF(), teal.greenF()),
                                                        mix(rest.blueF(), teal.blueF()),
                                                        mix(rest.alphaF(), teal.alphaF()));
    // Drawn after the fill, since the inner half of the line lies over it.
    painter.strokePath(shape, QPen(border, line));
}

} // namespace qf
