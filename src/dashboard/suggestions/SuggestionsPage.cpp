#include "dashboard/suggestions/SuggestionsPage.h"

#include "dashboard/DashboardState.h"
#include "dashboard/nextversion/FlatRowButton.h"
#include "dashboard/nextversion/StatusGlyph.h"
#include "dashboard/suggestions/FixResultView.h"
#include "dashboard/suggestions/SuggestionCard.h"
#include "dashboard/suggestions/SuggestionsPageModel.h"
#include "insight/VersionStates.h"
#include "sync/SyncController.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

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
        row()->addStretch(1);
        addWidget(new SymbolIcon(Symbol::caretDown, 14, PaletteColor::teal));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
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
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    header->setFont(font);
    header->setColor(PaletteColor::inkSecondary);
    header->setWordWrap(true);
    return header;
}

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
    QObject::connect(again, &QAbstractButton::clicked, &sync,
                     [&sync, appleID] { sync.setDismissed(dropAppKeys(sync.d().dismissed, appleID)); },
                     Qt::QueuedConnection);
    row->addWidget(again, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

} // namespace

DraftCardRow::DraftCardRow(DashboardState& state, Suggestion suggestion, QString appleID, QWidget* parent)
    : QWidget(parent), m_state(state), m_suggestion(std::move(suggestion)), m_appleID(std::move(appleID)),
      m_cardKey(suggestionKey(m_appleID, m_suggestion.key)), m_box(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("draftCardRow"));
    m_box->setContentsMargins(0, 0, 0, 0);
    refresh();
    connect(&state, &DashboardState::openDraftCardsChanged, this, &DraftCardRow::refresh);
}

void DraftCardRow::refresh()
{
    const bool open = m_state.openDraftCards().contains(m_cardKey);
    if (open == m_open && m_content)
        return;
    m_open = open;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    DashboardState& state = m_state;
    const QString key = m_cardKey;
    if (open) {
        m_content = new SuggestionCard(state, m_suggestion, m_appleID, PaletteColor::teal, [&state, key] {
            QSet<QString> cards = state.openDraftCards();
            cards.remove(key);
            state.setOpenDraftCards(cards);
        });
    } else {
        auto* label = new FoldedDraftLabel(m_suggestion.title);
        connect(label, &QAbstractButton::clicked, this, [&state, key] {
            QSet<QString> cards = state.openDraftCards();
            cards.insert(key);
            state.setOpenDraftCards(cards);
        });
        m_content = label;
    }
    m_box->addWidget(m_content);
}

SuggestionsPage::SuggestionsPage(DashboardState& state, const QString& appleID, const std::optional<Finding>& finding,
                                 RegisterCard registerCard, QWidget* parent)
    : QWidget(parent), m_state(state), m_appleID(appleID), m_registerCard(std::move(registerCard))
{
    setObjectName(QStringLiteral("tabPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    SyncController& sync = state.sync();
    const Derived& d = sync.d();
    const SuggestionsPageModel model(finding, appleID, d, sync.dismissedSuggestions(appleID),
                                     listingSuggestionKeys());
    if (model.emptyState) {
        auto* empty = new EmptyState(QStringLiteral("Nothing needs a look"), Symbol::checkCircle,
                                     QStringLiteral("Suggestions appear here when Quillfen finds a change worth "
                                                    "checking."));
        empty->setObjectName(QStringLiteral("suggestionsEmptyState"));
        column->addWidget(empty);
        return;
    }

    if (model.version) {
        column->addWidget(groupHeader(model.version->header, "versionGroupHeader"));
        if (model.version->progress)
            column->addWidget(progressRow(*model.version));
        for (const Suggestion& suggestion : model.addressed)
            addRow(suggestion.key, new DraftCardRow(state, suggestion, appleID));
        if (model.version->link)
            column->addWidget(versionDiffLink(state, *model.version->link));
    }
    if (model.toDoHeader) {
        column->addSpacing(model.toDoSpaceAbove);
        column->addWidget(groupHeader(*model.toDoHeader, "toDoHeader"));
        for (const Suggestion& suggestion : model.toDo)
            addRow(suggestion.key, new SuggestionCard(state, suggestion, appleID, PaletteColor::coral));
    }
    if (!model.results.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(groupHeader(QStringLiteral("RESULTS"), "resultsHeader"));
        for (const Brain::FixResult& result : model.results)
            column->addWidget(new FixResultView(result));
    }
    if (model.hiddenLine)
        column->addWidget(hiddenLine(sync, appleID, *model.hiddenLine));
}

void SuggestionsPage::addRow(const QString& ruleKey, QWidget* row)
{
    layout()->addWidget(row);
    m_rows.insert(ruleKey, row);
    if (m_registerCard)
        m_registerCard(ruleKey, row);
}

} // namespace qf
