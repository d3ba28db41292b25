/*
 * Builds the widgets of an app's Suggestions tab from a SuggestionsPageModel, top to bottom in the
 * constructor: version group, to-do cards, results and the line for hidden suggestions. Clicks
 * don't change the page directly; they write to DashboardState or SyncController, and a
 * DraftCardRow follows openDraftCardsChanged to swap between its folded and full form. Cards past
 * the first screen are created without evidence and wait in m_waiting. NearViewWatch then leads to
 * buildInView, which measures, builds, lays out and scrolls in that order.
 */
#include "dashboard/suggestions/SuggestionsPage.h"

#include "dashboard/DashboardState.h"
#include "dashboard/nextversion/FlatRowButton.h"
#include "dashboard/nextversion/StatusGlyph.h"
#include "dashboard/suggestions/FixResultView.h"
#include "dashboard/suggestions/NearViewWatch.h"
#include "dashboard/suggestions/SuggestionCard.h"
#include "dashboard/suggestions/SuggestionsPageModel.h"
#include "insight/VersionStates.h"
#include "sync/SyncController.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <utility>

namespace qf {

namespace {

// The addressed suggestion in one line on a faint teal fill; a click anywhere opens it.
class FoldedDraftLabel : public FlatRowButton
{
public:
    explicit FoldedDraftLabel(const QString& title)
    {
        setObjectName(QStringLiteral("foldedDraftLabel"));
        setToolTip(QStringLiteral("Show this suggestion in full"));
        row()->setContentsMargins(16, 10, 16, 10);
        row()->setSpacing(8);
        addWidget(new SymbolIcon(Symbol::checkCircle, 14, PaletteColor::teal));
        auto* text = new PlainLabel(title, FontRole::text);
        text->setObjectName(QStringLiteral("foldedDraftTitle"));
        text->setColor(PaletteColor::teal);
        text->setMaxLines(1);
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        addWidget(text);
        auto* word = new PlainLabel(QStringLiteral("addressed"), FontRole::detail);
        word->setColor(PaletteColor::inkSecondary);
        addWidget(word);
        // Takes the spare width, so the caret sits at the trailing edge however short the title
        // is.
        row()->addStretch(1);
        addWidget(new SymbolIcon(Symbol::caretDown, 14, PaletteColor::teal));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the base class paints. Qt allows one active
            // painter on a widget at a time, so the base could not open its own while this one
            // lives.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), SuggestionCard::radius, SuggestionCard::radius);
            painter.fillPath(shape, ColorRef(PaletteColor::teal).resolve(0.08));
        }
        FlatRowButton::paintEvent(event);
    }
};

// A capsule track with the share of fixable suggestions the version addresses filled in teal.
class ProgressTrack : public QWidget
{
public:
    // The fill is a width in the track's own units, not a fraction: 120 fills half of the 240
    // track.
    explicit ProgressTrack(double fillWidth) : m_fill(fillWidth)
    {
        setObjectName(QStringLiteral("progressTrack"));
        setFixedSize(VersionGroupModel::trackWidth, 6);
    }

    double fillWidth() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A radius of 3 is half the height of 6, which makes the ends round. Change the height
        // here and in setFixedSize together.
        const auto capsule = [](qreal width) {
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, width, 6), 3, 3);
            return path;
        };
        painter.fillPath(capsule(width()), ColorRef(PaletteColor::inkSecondary).resolve(0.2));
        if (m_fill > 0)
            painter.fillPath(capsule(m_fill), ColorRef(PaletteColor::teal).resolve());
    }

private:
    double m_fill;
};

PlainLabel* groupHeader(const QString& text, const char* name)
{
    auto* header = new PlainLabel(text, FontRole::detail);
    header->setObjectName(QString::fromLatin1(name));
    // Works on a copy of the label's font, so size and family stay as the role set them; the copy
    // has no effect until setFont puts it back.
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    header->setFont(font);
    header->setColor(PaletteColor::inkSecondary);
    header->setWordWrap(true);
    return header;
}

// Makes an empty row for the helpers below to fill. It has no parent yet, so the caller must add
// it to a layout, which then takes it over. Its layout must remain a QHBoxLayout, as callers cast
// to that type without a check.
QWidget* hLine(const char* name, int spacing)
{
    auto* line = new QWidget;
    line->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return line;
}

QWidget* progressRow(const VersionGroupModel& group)
{
    QWidget* line = hLine("versionProgressRow", 10);
    line->layout()->addWidget(new ProgressTrack(group.fillWidth));
    auto* text = new PlainLabel(group.progressText, FontRole::text);
    text->setObjectName(QStringLiteral("versionProgressText"));
    text->setColor(PaletteColor::inkSecondary);
    text->setWordWrap(true);
    // QLayout's own addWidget takes no stretch, hence the cast. The stretch of 1 gives the text
    // all the width beside the fixed track, so it wraps only when that runs out.
    static_cast<QHBoxLayout*>(line->layout())->addWidget(text, 1);
    return line;
}

HoverButton* linkButton(const QString& text, const char* name)
{
    auto* button = new HoverButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAnchor(ScaleAnchor::leading);
    button->setColor(PaletteColor::teal);
    button->setFontRole(FontRole::text);
    return button;
}

QWidget* versionDiffLink(DashboardState& state, const QString& label)
{
    QWidget* line = hLine("versionDiffLink", 6);
    auto* row = static_cast<QHBoxLayout*>(line->layout());
    auto* glyph = new StatusGlyph(StatusGlyph::Kind::diff, 14, PaletteColor::teal);
    // The glyph takes no mouse events of its own; the button beside it is what acts.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    HoverButton* button = linkButton(label, "versionDiffLinkButton");
    button->setToolTip(QStringLiteral("Open the Next version tab"));
    // Another tab replaces this page, so the switch waits for the click to finish.
    QObject::connect(button, &QAbstractButton::clicked, &state, [&state] { state.setTab(AppTab::nextVersion); },
                     Qt::QueuedConnection);
    row->addWidget(button, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

QWidget* hiddenLine(SyncController& sync, const QString& appleID, const QString& text)
{
    QWidget* line = hLine("hiddenSuggestionsLine", 6);
    auto* row = static_cast<QHBoxLayout*>(line->layout());
    auto* count = new PlainLabel(text, FontRole::text);
    count->setObjectName(QStringLiteral("hiddenCount"));
    count->setColor(PaletteColor::inkSecondary);
    row->addWidget(count, 0, Qt::AlignVCenter);
    HoverButton* again = linkButton(QStringLiteral("Show again"), "showAgain");
    // The dismissed set is read at the click, not when the page was built, so entries added since
    // are kept. The ID is captured by value because the parameter is a reference that may not
    // outlive this call. The queued connection lets the click finish before the change can replace
    // the page, and this button with it.
    QObject::connect(again, &QAbstractButton::clicked, &sync,
                     [&sync, appleID] { sync.setDismissed(dropAppKeys(sync.d().dismissed, appleID)); },
                     Qt::QueuedConnection);
    row->addWidget(again, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

} // namespace

// The key is computed from the members, not the parameters, which have been moved from by then.
// That relies on m_suggestion and m_appleID being declared before m_cardKey.
DraftCardRow::DraftCardRow(DashboardState& state, Suggestion suggestion, QString appleID, CardViewState* views,
                           QWidget* parent)
    : QWidget(parent), m_state(state), m_suggestion(std::move(suggestion)), m_appleID(std::move(appleID)),
      m_cardKey(suggestionKey(m_appleID, m_suggestion.key)), m_views(views), m_box(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("draftCardRow"));
    m_box->setContentsMargins(0, 0, 0, 0);
    // Builds the first content directly, as no signal announces the state a new row starts in.
    refresh();
    connect(&state, &DashboardState::openDraftCardsChanged, this, &DraftCardRow::refresh);
}

void DraftCardRow::refresh()
{
    const bool open = m_state.openDraftCards().contains(m_cardKey);
    // The signal covers the whole set of open cards, so rows whose own state is unchanged stop
    // here and keep their widget. The content test is for the first call: m_open starts false, and
    // a folded row would otherwise never get its label.
    if (open == m_open && m_content)
        return;
    m_open = open;
    retireWidget(m_content);
    // The lambdas below hold the dashboard state and a copy of the key rather than this row, so
    // they need nothing from the row whose content they cause to be replaced.
    DashboardState& state = m_state;
    const QString key = m_cardKey;
    if (open) {
        // Folding takes the key out of a copy of the current set and writes the set back, which
        // leaves other open cards alone; the row itself changes in refresh. The evidence is made
        // at once because this card never joins the page's waiting list.
        m_content = new SuggestionCard(state, m_suggestion, m_appleID, PaletteColor::teal, [&state, key] {
            QSet<QString> cards = state.openDraftCards();
            cards.remove(key);
            state.setOpenDraftCards(cards);
        }, SuggestionCard::Evidence::now, m_views);
    } else {
        auto* label = new FoldedDraftLabel(m_suggestion.title);
        // Unfolding replaces this label, so it waits for the click to finish.
        connect(
            label, &QAbstractButton::clicked, this,
            [&state, key] {
                // Read at the click, so cards opened since this label was made stay open.
                QSet<QString> cards = state.openDraftCards();
                cards.insert(key);
                state.setOpenDraftCards(cards);
            },
            Qt::QueuedConnection);
        m_content = label;
    }
    m_box->addWidget(m_content);
}

SuggestionsPage::SuggestionsPage(DashboardState& state, const QString& appleID, const std::optional<Finding>& finding,
                                 RegisterCard registerCard, CardViewState* views, QWidget* parent)
    : QWidget(parent), m_state(state), m_appleID(appleID), m_registerCard(std::move(registerCard))
{
    setObjectName(QStringLiteral("tabPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    SyncController& sync = state.sync();
    const Derived& d = sync.d();
    // The model decides every text and which groups exist; the code below only turns its fields
    // into widgets in the same order.
    const SuggestionsPageModel model(finding, appleID, d, sync.dismissedSuggestions(appleID),
                                     listingSuggestionKeys());
    if (model.emptyState) {
        auto* empty = new EmptyState(QStringLiteral("Nothing needs a look"), Symbol::checkCircle,
                                     QStringLiteral("Suggestions appear here when Quillfen finds a change worth "
                                                    "checking."));
        empty->setObjectName(QStringLiteral("suggestionsEmptyState"));
        column->addWidget(empty);
        // Nothing else applies to an empty page: m_rows stays empty, so rowFor gives null, and no
        // watch is created.
        return;
    }

    if (model.version) {
        column->addWidget(groupHeader(model.version->header, "versionGroupHeader"));
        if (model.version->progress)
            column->addWidget(progressRow(*model.version));
        for (const Suggestion& suggestion : model.addressed)
            addRow(suggestion.key, new DraftCardRow(state, suggestion, appleID, views));
        if (model.version->link)
            column->addWidget(versionDiffLink(state, *model.version->link));
    }
    if (model.toDoHeader) {
        column->addSpacing(model.toDoSpaceAbove);
        column->addWidget(groupHeader(*model.toDoHeader, "toDoHeader"));
        // Cards that fill the first screen are made whole; the rest wait until they near the view.
        const QScreen* screen = QGuiApplication::primaryScreen();
        // A height budget that each card draws down by its estimate. What stands above the to-do
        // list isn't deducted, so the guess leans towards making more cards whole. Without a
        // screen 1200 stands in.
        int firstScreen = screen ? screen->availableGeometry().height() : 1200;
        for (const Suggestion& suggestion : model.toDo) {
            // Tested before the card's height is taken off, so the card crossing the lower edge is
            // still made whole. With 1000 available and estimates of 400 the budget runs 1000,
            // 600, 200, -200: three cards are built and the fourth waits.
            const bool now = firstScreen > 0;
            auto* card = new SuggestionCard(state, suggestion, appleID, PaletteColor::coral, {},
                                            now ? SuggestionCard::Evidence::now : SuggestionCard::Evidence::onDemand,
                                            views);
            firstScreen -= card->estimatedHeight();
            // Asks the card rather than the flag, so one that already has its evidence isn't
            // queued.
            if (!card->evidenceBuilt())
                m_waiting.append(card);
            addRow(suggestion.key, card);
        }
    }
    if (!model.results.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(groupHeader(QStringLiteral("RESULTS"), "resultsHeader"));
        for (const Brain::FixResult& result : model.results)
            column->addWidget(new FixResultView(result));
    }
    if (model.hiddenLine)
        column->addWidget(hiddenLine(sync, appleID, *model.hiddenLine));
    if (!m_waiting.isEmpty()) {
        m_near = new NearViewWatch(this, [this] { buildInView(); }, [this] {
            // Shown whole, so every card is on screen.
            for (SuggestionCard* card : std::exchange(m_waiting, {})) {
                // The exchange emptied m_waiting before the loop, so a call to buildInView
                // meanwhile finds nothing to build twice. A card destroyed in the meantime reads
                // as null here.
                if (card)
                    card->buildEvidence();
            }
        });
    }
}

void SuggestionsPage::buildInView()
{
    const QRect near = m_near->reach();
    // Every place is taken before any card grows, as a growing card moves those below it.
    QList<std::pair<QPointer<SuggestionCard>, int>> made, above;
    // The index moves on only past a card that stays. Removing one shifts the next into the same
    // place, so advancing then would skip it.
    for (qsizetype i = 0; i < m_waiting.size();) {
        SuggestionCard* card = m_waiting[i];
        // A destroyed card gets an empty place, fails the test below and leaves the list without
        // being built.
        const QRect place = card ? m_near->place(card) : QRect();
        if (card && !place.intersects(near)) {
            ++i;
            continue;
        }
        m_waiting.removeAt(i);
        // A card starting above the view's top edge, at a negative top, is kept apart with its
        // height before growth. The rest only push down what lies below their own top.
        if (card)
            (place.top() < 0 ? above : made).append({card, card->height()});
    }
    for (const auto& [card, height] : made + above) {
        // Checked again, because building one card could have destroyed another.
        if (card)
            card->buildEvidence();
    }
    if (above.isEmpty())
        return;
    // Heights don't follow new content until the layout has run; without this the loop below could
    // read the old ones and find no growth.
    m_near->layOutNow();
    int grown = 0;
    for (const auto& [card, before] : std::as_const(above)) {
        // Cards going from 120 to 300 and from 100 to 150 add up to 180 + 50 = 230, the distance
        // the content in view was pushed down.
        if (card)
            grown += card->height() - before;
    }
    // Scrolling by the same amount puts that content back where the user was looking.
    m_near->scrollBy(grown);
}

// Both groups add their rows through here, so rowFor and the callback know them alike. The layout
// makes the page the row's parent before the callback sees it; m_rows holds guarded pointers, so a
// row destroyed early reads as null.
void SuggestionsPage::addRow(const QString& ruleKey, QWidget* row)
{
    layout()->addWidget(row);
    m_rows.insert(ruleKey, row);
    if (m_registerCard)
        m_registerCard(ruleKey, row);
}

} // namespace qf
