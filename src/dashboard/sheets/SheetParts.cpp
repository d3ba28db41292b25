/*
 * Supplies the pieces that filter sheets are built from: texts for territories and counts, a title
 * that elides in the middle, a placeholder for empty results and the dialog frame itself. The
 * frame's constructor lays out the header and creates the "Done" button without placing it. A
 * subclass then adds its rows through column(), its list through addContent and last the button's
 * row through addDoneRow, since the column keeps the order of these calls.
 */
#include "dashboard/sheets/SheetParts.h"

#include "insight/Formatters.h"
#include "insight/TerritoryFlag.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CloseShortcuts.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/ScreenRoom.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace qf {

namespace {

const QString kNoResults = QStringLiteral("No Results");

} // namespace

// Only the flag lookup gets the code in upper case; regionName receives it as given.
QString territoryText(const QString& code, const icu::Locale& locale)
{
    const std::vector<char32_t> flag = territoryFlag(code.toUpper());
    return QString::fromUcs4(flag.data(), qsizetype(flag.size())) + QLatin1Char(' ') + regionName(code, locale);
}

QString shownOfTotal(qint64 shown, qint64 total, const icu::Locale& locale)
{
    return groupedWholeNumber(shown, locale) + QStringLiteral(" of ") + groupedWholeNumber(total, locale);
}

// The tooltip is left to the first resizeEvent, because whether the text fits depends on a width
// the label doesn't have yet. The font is set on the widget so that fontMetrics() measures with
// it.
MiddleElidedLabel::MiddleElidedLabel(const QString& text, const QFont& font, QWidget* parent)
    : QWidget(parent), m_text(text)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// The size hint follows the text, so the layout is told as well as the painter. The tooltip is
// worked out again here because a new text need not bring a resize.
void MiddleElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    updateToolTip();
    update();
}

// Worked out afresh from the current width at each call, so painting and the tooltip agree on
// whether the text is cut.
QString MiddleElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width());
}

QSize MiddleElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

// Four ellipses wide whatever the text, which lets a long title shrink and elide instead of
// forcing its sheet wider.
QSize MiddleElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, fontMetrics().height()};
}

void MiddleElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Palette::ink());
    p.drawText(rect(), int(Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextSingleLine, shownText());
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

// An empty tooltip removes the earlier one once the whole text fits again.
void MiddleElidedLabel::updateToolTip()
{
    setToolTip(shownText() == m_text ? QString() : plainToolTip(m_text));
}

SearchPlaceholder::SearchPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("searchPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* state = new EmptyState(kNoResults, Symbol::magnifyingGlass,
                                 QStringLiteral("Check the spelling or try a new search."), this);
    column->addWidget(state);
    // Found by object name inside EmptyState and used without a null check, so that name and the
    // PlainLabel type must stay as they are there.
    m_title = state->findChild<PlainLabel*>(QStringLiteral("emptyStateTitle"));
}

void SearchPlaceholder::setSearch(const QString& search)
{
    // Typographic quotes around the search, as typed.
    m_title->setText(search.isEmpty() ? kNoResults
                                      : kNoResults + QStringLiteral(" for \u201C") + search + QStringLiteral("\u201D"));
}

QString SearchPlaceholder::title() const
{
    return m_title->text();
}

FilterSheet::FilterSheet(QSize size, QWidget* parent) : QDialog(parent)
{
    // Blocks the window it opens over, not the application's other windows.
    setWindowModality(Qt::WindowModal);
    // No taller or wider than the screen of the window it opens over: the list inside scrolls.
    setFixedSize(size.boundedTo(screenRoom(parent ? *parent->window() : *this)));
    // Installed as the dialog's own layout, so a subclass extends this column and must not set
    // another.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_title = new MiddleElidedLabel(QString(), Fonts::titleBold(), this);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    header->addWidget(m_title, 1);
    auto* count = new PlainLabel(QString(), this);
    count->setObjectName(QStringLiteral("shownCount"));
    count->setFont(Fonts::tabular(FontRole::text));
    count->setColor(PaletteColor::inkSecondary);
    m_count = count;
    header->addWidget(count, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    // Created here so that doneButton() works at once, but it joins the layout only in addDoneRow.
    // As the default button it also answers Enter pressed in a field of the sheet.
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    addCloseShortcuts(this);
}

// The stretch of 1 gives this row the height the others leave over.
void FilterSheet::addContent(QWidget* content, SearchPlaceholder* placeholder)
{
    // Both in one cell: the placeholder lies over the content, centring its own texts.
    auto* cell = new QGridLayout;
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(content, 0, 0);
    cell->addWidget(placeholder, 0, 0);
    // Clicks and wheel turns over the placeholder reach the content beneath. Raising it keeps it
    // on top whichever of the two was created first.
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->raise();
    m_column->addLayout(cell, 1);
}

void FilterSheet::addDoneRow()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_done);
    m_column->addLayout(row);
}

void FilterSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background());
}

} // namespace qf
