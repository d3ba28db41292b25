/*
 * Shows how each language's subtitle and keyword fields are filled, as bars with notes beside
 * them, under a shared legend. The model decides which rows appear and what they say; this view
 * only makes widgets from them. The legend and the toggle are built once, while the rows live in a
 * container of their own that showRows empties and fills again. A click on the toggle changes the
 * model first, then the button's text, then the rows.
 */
#include "dashboard/suggestions/SearchWordsView.h"

#include "dashboard/suggestions/ClampedText.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "setup/WrappingLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QBoxLayout>

namespace qf {
namespace {

// Fixed for both captions, so that the subtitle and keyword bars start at the same point one above
// the other.
constexpr int kCaptionWidth = 90;
constexpr int kBarsWidth = 420;

// A field with a limit of 0 gives an empty bar instead of a division by zero; 70 of 100 gives 0.7.
qreal fraction(qint64 part, int limit)
{
    return limit > 0 ? qreal(part) / qreal(limit) : 0.0;
}

// The name goes on the whole line, since the bar inside is called "bar" in each of them; to find
// one bar, find its line first. The caption reads like "Keywords (100)", with the field's limit in
// brackets.
QWidget* barLine(const QString& label, const FieldRoom& room, const QString& name, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* caption = new PlainLabel(QStringLiteral("%1 (%2)").arg(label).arg(room.limit), FontRole::detail, line);
    caption->setColor(PaletteColor::inkSecondary);
    caption->setFixedWidth(kCaptionWidth);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addWidget(fieldBar(room, line), 1, Qt::AlignVCenter);
    return line;
}

} // namespace

QWidget* fieldBar(const FieldRoom& room, QWidget* parent)
{
    auto* bar = new BarRun({{fraction(room.usedPart, room.limit), {neutralBarColor()}},
                            {fraction(room.wastedPart, room.limit), {PaletteColor::coral}}},
                           BarFill{}, true, parent);
    bar->setObjectName(QStringLiteral("bar"));
    return bar;
}

SearchWordsView::SearchWordsView(QList<Brain::SearchLanguage> languages, const icu::Locale& locale, QWidget* parent)
    : QWidget(parent), m_model(std::move(languages), locale)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("legend"));
    auto* items = new QHBoxLayout(legend);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);
    items->addWidget(legendItem({neutralBarColor()}, true, QStringLiteral("Used"), legend));
    items->addWidget(legendItem({PaletteColor::coral}, true,
                                QStringLiteral("Wasted: repeats your name or subtitle, listed twice, extra spaces"),
                                legend));
    items->addWidget(legendItem(BarFill{}, true, QStringLiteral("Empty"), legend));
    items->addStretch(1);
    column->addWidget(legend);

    // Keeps the rows apart from the legend and the toggle, so that clearing them leaves those two
    // alone.
    m_rows = new QWidget(this);
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rowColumn = new QVBoxLayout(m_rows);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(10);
    column->addWidget(m_rows);

    // With few enough languages there is no text, and no button is made.
    if (const std::optional<QString> text = m_model.buttonText()) {
        m_toggle = new HoverButton(*text, this);
        m_toggle->setObjectName(QStringLiteral("toggle"));
        m_toggle->setAnchor(ScaleAnchor::leading);
        m_toggle->setColor(PaletteColor::teal);
        m_toggle->setFontRole(FontRole::text);
        // The flag has to change before the next two steps, because both the text and the rows are
        // read from the model.
        connect(m_toggle, &HoverButton::clicked, this, [this] {
            // The list changes at once; the toggle has no animation to honour or skip.
            m_model.setExpanded(!m_model.expanded());
            m_toggle->setText(m_model.buttonText().value_or(QString()));
            showRows();
        });
        column->addWidget(m_toggle, 0, Qt::AlignLeft);
    }
    // Needs m_rowColumn, so it comes after the container has been set up.
    showRows();
}

// Makes all rows anew rather than adding or hiding some, so a pointer to a row must not be kept
// across a toggle. The old ones are cleared first, or the new ones would follow below them.
void SearchWordsView::showRows()
{
    retireLayoutContents(m_rowColumn);
    const QList<SearchWordsRow> rows = m_model.shownRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].headingAbove) {
            auto* heading = new PlainLabel(SearchWordsModel::headingText(), m_rows);
            heading->setObjectName(QStringLiteral("heading"));
            heading->setFont(weightedFont(FontRole::text, QFont::DemiBold));
            // Adds 6 to the column's spacing of 10, which sets the small top-ups off from the rows
            // above; a heading at the very top needs no such gap.
            heading->setContentsMargins(0, rows[i].spaceAboveHeading ? 6 : 0, 0, 0);
            m_rowColumn->addWidget(heading);
        }
        QWidget* line = languageRow(rows[i], m_rows);
        // Numbered by position among the shown rows, without counting the heading.
        line->setObjectName(QStringLiteral("language%1").arg(i));
        m_rowColumn->addWidget(line);
    }
    // Tells the surrounding layout that the size hint may have changed with the number of rows.
    updateGeometry();
}

QWidget* SearchWordsView::languageRow(const SearchWordsRow& row, QWidget* parent)
{
    auto* block = new EvidenceBlock(parent);
    // The model hands over the fields' raw text, so it goes through plainToolTip before it is set.
    block->setToolTip(plainToolTip(row.toolTip));
    block->setAccessibleName(row.accessibleLabel);
    auto* line = new QHBoxLayout(block);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);

    FramedColumn* names = nameColumn(row.name, row.placeText, QStringLiteral("place"), 2, block);
    // Relies on nameColumn making a QLabel called "name"; the result is used directly, so the two
    // must keep the same name.
    names->findChild<QLabel*>(QStringLiteral("name"))->setFont(weightedFont(FontRole::text, QFont::Medium));
    line->addWidget(names, 0, Qt::AlignVCenter);

    // As wide as allowed while there is room, so that the bars of all rows line up.
    auto* bars = new FramedColumn(kCaptionWidth + 8 + 40, kBarsWidth, block);
    // The least width given above, 138, is the caption's 90, the gap of 8 that barLine sets and 40
    // for the bar itself; a change to that gap belongs there too.
    bars->setObjectName(QStringLiteral("bars"));
    auto* barColumn = new QVBoxLayout(bars);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(4);
    if (row.subtitle)
        barColumn->addWidget(barLine(QStringLiteral("Subtitle"), *row.subtitle, QStringLiteral("subtitle"), bars));
    barColumn->addWidget(barLine(QStringLiteral("Keywords"), row.keywords, QStringLiteral("keywords"), bars));
    line->addWidget(bars, 0, Qt::AlignVCenter);

    // With neither text the whole column is left out, so it takes no width from the row.
    if (row.roomText || row.problemText) {
        auto* details = new QWidget(block);
        // Narrow rows give way in the bars first, so the texts keep a readable measure.
        details->setMinimumWidth(130);
        auto* detailColumn = new QVBoxLayout(details);
        detailColumn->setContentsMargins(0, 0, 0, 0);
        detailColumn->setSpacing(2);
        if (row.roomText) {
            auto* room = new WrappingLabel(*row.roomText, FontRole::detail, details);
            room->setObjectName(QStringLiteral("room"));
            room->setFont(Fonts::tabular(FontRole::detail));
            room->setColor(PaletteColor::inkSecondary);
            detailColumn->addWidget(room);
        }
        if (row.problemText) {
            // The model gives at most three lines, one for each kind of problem, so a limit of
            // four leaves room for one of them to wrap.
            auto* problems = new ClampedText(*row.problemText, FontRole::detail, 4, details);
            problems->setObjectName(QStringLiteral("problems"));
            problems->setColor(PaletteColor::coral);
            detailColumn->addWidget(problems);
        }
        line->addWidget(details, 0, Qt::AlignVCenter);
    }
    // Takes the width that is left, so names, bars and details stay together at the leading edge.
    line->addStretch(1);
    return block;
}

} // namespace qf
