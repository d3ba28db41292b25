/*
 * Builds a card with a clickable header and a body that folds away. Widgets aren't updated in
 * place: a new diff or a toggle retires the old ones and builds new ones from m_rows, m_open and
 * m_openRows, so those members must be set before the build methods run. Clicks arrive through
 * queued connections, because the handler retires the very button that sent the click and must not
 * do so while that button is still emitting. The body is a four-column grid in which addRow gives
 * each diff row one to three grid rows.
 */
#include "dashboard/nextversion/VersionDiffView.h"

#include "dashboard/nextversion/FlatRowButton.h"
#include "dashboard/nextversion/StatusGlyph.h"
#include "dashboard/nextversion/StyledTextLabel.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/SymbolIcon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kIcon = 14;

PlainLabel* label(const QString& text, FontRole role, PaletteColor color, QFont::Weight weight = QFont::Normal)
{
    auto* label = new PlainLabel(text, role);
    label->setColor(color);
    if (weight != QFont::Normal) {
        // The weight is changed on a copy of the label's font, so its size and family stay as they
        // were.
        QFont font = label->font();
        font.setWeight(weight);
        label->setFont(font);
    }
    return label;
}

// A hairline across the grid that never asks for width of its own.
QWidget* divider()
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("diffDivider"));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // A plain child widget paints no background by default. With auto fill on, the Window colour
    // of the palette set below becomes the visible line.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(palette);
    return line;
}

// Lists the removed lines first and then the added ones, without pairing them. The ignored width
// hint keeps a long line from widening the whole table; it wraps at the width the grid gives.
QWidget* changedLines(const VersionDiffRows::LineChange& lines)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("diffLines"));
    block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(20, 0, 0, 0);
    column->setSpacing(4);
    for (const QString& line : lines.removed)
        column->addWidget(new StyledTextLabel({QStringLiteral("\u2212 ") + line, PaletteColor::rust, PaletteColor::coral},
                                              FontRole::text, PaletteColor::rust));
    for (const QString& line : lines.added)
        column->addWidget(new StyledTextLabel({QStringLiteral("+ ") + line, PaletteColor::teal, std::nullopt},
                                              FontRole::text, PaletteColor::teal));
    return block;
}

} // namespace

// The column layout is made in the initializer list because both build calls put widgets into it.
// The rows all start folded, even in an open card, since m_openRows is empty.
VersionDiffView::VersionDiffView(const Brain::VersionDiff& diff, const QString& version, const QString& before,
                                 bool open, QWidget* parent)
    : CardFrame(PaletteColor::surface, 1.0, 14, parent), m_rows(diff), m_version(version), m_before(before),
      m_open(open), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("versionDiff"));
    setBorder(false);
    m_column->setContentsMargins(16, 10, 16, 10);
    m_column->setSpacing(10);
    buildHeader();
    buildBody();
}

void VersionDiffView::setDiff(const Brain::VersionDiff& diff)
{
    // m_openRows is left alone. A remembered index whose new row has no lines unfolds nothing, as
    // addRow checks for lines too, and an index past the end is never looked up.
    m_rows = VersionDiffRows(diff);
    buildHeader();
    buildBody();
}

void VersionDiffView::toggle()
{
    // The header is rebuilt as well because its caret shows the open state. Unfolded rows are
    // remembered while the card is closed and come back when it opens.
    m_open = !m_open;
    buildHeader();
    buildBody();
}

void VersionDiffView::toggleRow(int index)
{
    // QSet::remove returns true when the index was there, so an open row closes here and only a
    // closed one is inserted. The header shows nothing about single rows and can stay.
    if (!m_openRows.remove(index))
        m_openRows.insert(index);
    buildBody();
}

void VersionDiffView::buildHeader()
{
    // The focus has to be read before the old header is retired. On the first call there is no
    // header yet.
    const bool hadFocus = m_header && m_header->hasFocus();
    retireWidget(m_header);
    m_header = new FlatRowButton;
    m_header->setObjectName(QStringLiteral("diffHeader"));
    QHBoxLayout* row = m_header->row();
    row->setSpacing(8);
    m_header->addWidget(new StatusGlyph(StatusGlyph::Kind::diff, kIcon, PaletteColor::teal));
    m_header->addWidget(label(QStringLiteral("What changed in ") + m_version, FontRole::text, PaletteColor::ink,
                              QFont::DemiBold));
    PlainLabel* count = label(m_rows.changeCountText(), FontRole::detail, PaletteColor::inkSecondary);
    count->setObjectName(QStringLiteral("diffChangeCount"));
    m_header->addWidget(count);
    // The removal count gets its own small widget so that its icon and text sit 4 apart, while the
    // header's other parts are 8 apart.
    if (m_rows.removalCount() >= 1) {
        auto* removed = new QWidget;
        removed->setObjectName(QStringLiteral("diffRemoved"));
        auto* pair = new QHBoxLayout(removed);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        pair->addWidget(new SymbolIcon(Symbol::exclamationCircle, kIcon, PaletteColor::rust));
        PlainLabel* text = label(m_rows.removalText(), FontRole::detail, PaletteColor::rust);
        text->setObjectName(QStringLiteral("diffRemovedText"));
        pair->addWidget(text);
        m_header->addWidget(removed);
    }
    row->addStretch(1);
    auto* caret = new SymbolIcon(m_open ? Symbol::caretUp : Symbol::caretDown, kIcon, PaletteColor::inkSecondary);
    caret->setObjectName(QStringLiteral("diffCaret"));
    m_header->addWidget(caret);
    connect(m_header, &QAbstractButton::clicked, this, &VersionDiffView::toggle, Qt::QueuedConnection);
    // The old body can still be in the column at this point, so the header goes in at index 0
    // instead of being appended.
    m_column->insertWidget(0, m_header);
    // Someone who folds the card from the keyboard keeps the focus on the new header and can press
    // again at once.
    if (hadFocus)
        m_header->setFocus();
}

void VersionDiffView::buildBody()
{
    retireWidget(m_body);
    // A closed card has no body widget, and the null pointer keeps the next build from touching
    // the retired one.
    m_body = nullptr;
    if (!m_open)
        return;
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("diffBody"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("diffTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // This order fixes the columns that addRow fills: language, field, the earlier side, the
    // version's side.
    const QStringList heads{QStringLiteral("Language"), QStringLiteral("What"), m_before, m_version};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(label(heads.at(c), FontRole::detail, PaletteColor::inkSecondary, QFont::DemiBold), 0, c,
                        Qt::AlignLeft | Qt::AlignVCenter);
    // Only the two text columns share the spare width, equally; the language and field columns
    // keep the width of their content.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    // Grid row 0 holds the heads. The counter is passed by reference because rows differ in
    // height: one with a divider and unfolded lines takes grid rows 1, 2 and 3, and the next
    // starts at 4.
    int gridRow = 1;
    for (int i = 0; i < m_rows.rows().size(); ++i)
        addRow(grid, gridRow, i);
    column->addWidget(table);

    if (const QString unchanged = m_rows.unchangedText(); !unchanged.isEmpty()) {
        PlainLabel* text = label(unchanged, FontRole::detail, PaletteColor::inkSecondary);
        text->setObjectName(QStringLiteral("diffUnchanged"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    PlainLabel* note = label(QStringLiteral("What's New, prices and what's inside screenshots aren't compared."),
                             FontRole::detail, PaletteColor::inkSecondary);
    note->setWordWrap(true);
    column->addWidget(note);
    m_column->addWidget(m_body);
}

void VersionDiffView::addRow(QGridLayout* grid, int& gridRow, int index)
{
    const VersionDiffRows::Row& row = m_rows.rows().at(index);
    if (m_rows.dividerAbove(index))
        grid->addWidget(divider(), gridRow++, 0, 1, 4);

    PlainLabel* language = label(m_rows.languageCell(index), FontRole::text, PaletteColor::ink, QFont::DemiBold);
    language->setObjectName(QStringLiteral("diffLanguage"));
    if (const QString names = m_rows.languageToolTip(index); !names.isEmpty())
        language->setToolTip(plainToolTip(names));
    // Top alignment keeps the short cells level with the first line of texts that wrap beside
    // them.
    grid->addWidget(language, gridRow, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* what = new QWidget;
    what->setObjectName(QStringLiteral("diffWhat"));
    auto* whatRow = new QHBoxLayout(what);
    whatRow->setContentsMargins(0, 0, 0, 0);
    whatRow->setSpacing(6);
    if (row.warn)
        whatRow->addWidget(new SymbolIcon(Symbol::exclamationCircle, kIcon, PaletteColor::coral));
    // Both conditions are needed: an index remembered from an earlier diff may now point to a row
    // without lines, and changedLines below dereferences the optional.
    const bool unfolded = m_openRows.contains(index) && row.lines;
    if (row.lines) {
        auto* toggle = new FlatRowButton;
        toggle->setObjectName(QStringLiteral("diffRowToggle"));
        toggle->row()->setSpacing(4);
        toggle->setToolTip(unfolded ? QStringLiteral("Hide the lines") : QStringLiteral("Show the lines that changed"));
        toggle->addWidget(new SymbolIcon(unfolded ? Symbol::caretDown : Symbol::caretRight, kIcon,
                                         PaletteColor::inkSecondary));
        toggle->addWidget(label(row.what, FontRole::text, PaletteColor::inkSecondary, QFont::Medium));
        // The lambda keeps its own copy of the index, which is the row's position in m_rows and
        // not its grid row.
        connect(toggle, &QAbstractButton::clicked, this, [this, index] { toggleRow(index); }, Qt::QueuedConnection);
        whatRow->addWidget(toggle);
    } else {
        whatRow->addWidget(label(row.what, FontRole::text, PaletteColor::inkSecondary, QFont::Medium));
    }
    grid->addWidget(what, gridRow, 1, Qt::AlignLeft | Qt::AlignTop);

    // No horizontal alignment is given, so the label fills its column and wraps at that width. The
    // fallback colour serves texts without their own, such as the dash or "none".
    auto* live = new StyledTextLabel(row.live, FontRole::text, PaletteColor::inkSecondary);
    live->setObjectName(QStringLiteral("diffLive"));
    grid->addWidget(live, gridRow, 2, Qt::AlignTop);
    auto* draft = new StyledTextLabel(row.draft, FontRole::text, PaletteColor::ink);
    draft->setObjectName(QStringLiteral("diffDraft"));
    grid->addWidget(draft, gridRow, 3, Qt::AlignTop);
    ++gridRow;

    // The lines span all four columns directly below their row.
    if (unfolded)
        grid->addWidget(changedLines(*row.lines), gridRow++, 0, 1, 4);
}

} // namespace qf
