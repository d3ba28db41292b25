#include "dashboard/lifetime/ReleasesList.h"

#include "dashboard/DashboardState.h"
#include "dashboard/VerdictStyle.h"
#include "dashboard/lifetime/LifetimeSections.h"
#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "rules/FreeAndRatings.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

const QString kNoValue = QStringLiteral("\u2013");

PlainLabel* cellLabel(const QString& text, const char* name, std::optional<PaletteColor> color = PaletteColor::inkSecondary)
{
    auto* label = new PlainLabel(text, FontRole::text);
    label->setObjectName(QString::fromLatin1(name));
    if (color)
        label->setColor(*color);
    return label;
}

// A cell of several words: on one line where the table has room, wrapping between its words
// where the page is too narrow for every column, so that the table keeps them all in view.
class WrappingCell : public PlainLabel
{
public:
    WrappingCell(const QString& text, const char* name,
                 std::optional<PaletteColor> color = PaletteColor::inkSecondary)
        : PlainLabel(text, FontRole::text)
    {
        setObjectName(QString::fromLatin1(name));
        if (color)
            setColor(*color);
        setWordWrap(true);
    }

    // A wrapping label's own hint breaks even short texts onto two lines; the widest of its
    // own lines sets the width.
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        int widest = 0;
        for (const QString& line : text().split(u'\n'))
            widest = std::max(widest, fontMetrics().horizontalAdvance(line));
        const int width = widest + 1 + m.left() + m.right();
        return {width, heightForWidth(width)};
    }
};

QWidget* versionButton(DashboardState& state, const QString& appleID, const ReleaseRow& row)
{
    auto* button = new HoverButton(menuText(row.version));
    button->setObjectName(QStringLiteral("releaseVersion"));
    button->setAnchor(ScaleAnchor::leading);
    button->setColor(PaletteColor::teal);
    button->setFontWeight(QFont::DemiBold);
    button->setToolTip(plainToolTip(row.toolTip));
    // Queued, so that the page this button sits on is rebuilt only after its click has ended;
    // the pick comes first so that the Summary tab opens on this release.
    QObject::connect(
        button, &QAbstractButton::clicked, &state,
        [&state, appleID, id = row.id] {
            QMap<QString, QString> picked = state.picked();
            picked.insert(appleID, id);
            state.setPicked(picked);
            state.setTab(AppTab::summary);
        },
        Qt::QueuedConnection);
    return button;
}

QWidget* verdictCell(Verdict verdict)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("releaseVerdict"));
    auto* box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    box->addWidget(new SymbolIcon(verdictSymbol(verdict), 14, verdictColor(verdict)), 0, Qt::AlignVCenter);
    box->addWidget(new WrappingCell(verdictTitle(verdict), "releaseVerdictTitle", verdictColor(verdict)), 0, Qt::AlignVCenter);
    return cell;
}

QWidget* averagesCell(const ReleaseAverages& averages)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("releaseAverages"));
    auto* box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    box->addWidget(new WrappingCell(averages.text, "releaseAveragesText", std::nullopt), 0, Qt::AlignVCenter);
    if (averages.change) {
        PlainLabel* change = cellLabel(*averages.change, "releaseAveragesChange",
                                       changeSignColor(averages.good, averages.neutral));
        QFont font = change->font();
        font.setWeight(QFont::DemiBold);
        change->setFont(font);
        box->addWidget(change, 0, Qt::AlignVCenter);
    }
    return cell;
}

// The table scrolls sideways where a narrow window cannot hold its columns, and is otherwise
// exactly as high as its rows.
class SidewaysScroller : public QScrollArea
{
public:
    explicit SidewaysScroller(QWidget* table)
    {
        setObjectName(QStringLiteral("releasesScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        setWidget(table);
        // setWidget fills the table's background; the panel behind it shows through instead.
        table->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int narrowest = widget()->minimumSizeHint().width();
        const bool sideways = narrowest > width;
        // Cells that wrap make the table taller at a narrower width; scrolled sideways, the
        // table stands at its narrowest.
        const int table = widget()->hasHeightForWidth() ? widget()->heightForWidth(sideways ? narrowest : width)
                                                         : widget()->sizeHint().height();
        return table + (sideways ? horizontalScrollBar()->sizeHint().height() : 0);
    }
    QSize sizeHint() const override { return {widget()->sizeHint().width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, widget()->sizeHint().height()}; }
};

} // namespace

Rows<CustomerReview> releaseReviews(const ReleaseEvent& event, const QList<ReleaseEvent>& allEvents,
                                    const Rows<CustomerReview>& reviews)
{
    std::optional<QString> nextLive;
    for (const ReleaseEvent& other : allEvents) {
        if (other.appleID == event.appleID && other.liveDay > event.liveDay && (!nextLive || other.liveDay < *nextLive))
            nextLive = other.liveDay;
    }
    Rows<CustomerReview> kept;
    for (const auto& review : reviews) {
        if (review->appleID == event.appleID && review->day >= event.liveDay && (!nextLive || review->day < *nextLive))
            kept.push_back(review);
    }
    return kept;
}

ReleaseAverages releaseAverages(const ReleaseEvent& event, const icu::Locale& locale)
{
    ReleaseAverages averages;
    // Where the data starts nothing is known before, so there is no figure and no change to mark.
    averages.text = QStringLiteral("%1 \u2192 %2 downloads")
                        .arg(event.dataStart ? kNoValue : oneDecimal(event.beforePerDay, locale),
                             oneDecimal(event.afterPerDay, locale));
    if (event.dataStart)
        return averages;
    if (event.beforePerDay > 0)
        averages.change = signedPercentChange(event.beforePerDay, event.afterPerDay, locale);
    else if (event.afterPerDay > 0)
        averages.change = QStringLiteral("New");
    averages.good = event.afterPerDay >= event.beforePerDay;
    averages.neutral = showsNoChange(event.beforePerDay, event.afterPerDay, locale);
    return averages;
}

ReleaseRow releaseRow(const ReleaseEvent& event, const std::optional<MoneyFormat>& formatMoney,
                      const Rows<CustomerReview>& reviews, const icu::Locale& locale)
{
    ReleaseRow row;
    row.id = event.id;
    row.version = event.version;
    row.toolTip = QStringLiteral("Open %1 in Summary").arg(event.version);
    row.liveDate = screenDate(event.liveDay, currentTime(), locale);
    row.verdict = event.verdict;
    row.averages = releaseAverages(event, locale);
    if (formatMoney) {
        // Where the data starts the money has no before either.
        row.proceeds = event.proceeds ? QStringLiteral("%1 \u2192 %2")
                                            .arg(event.dataStart ? kNoValue : (*formatMoney)(event.proceeds->before),
                                                 (*formatMoney)(event.proceeds->after))
                                      : kNoValue;
        // The converted part names what it leaves out, under the amounts; so does "–" when
        // nothing converted.
        if (!event.unconverted.isEmpty())
            *row.proceeds += u'\n' + leavesOutNote(event.unconverted);
    }
    if (reviews.empty()) {
        row.reviews = kNoValue;
    } else {
        QList<qint64> stars;
        stars.reserve(qsizetype(reviews.size()));
        for (const auto& review : reviews)
            stars.append(review->rating);
        row.reviews = reviewSummaryLine(stars, locale);
    }
    if (event.swing)
        row.swing = swingLabel(event.swing->beaten, event.swing->of, event.swing->shape);
    return row;
}

QList<ReleaseRow> releaseRows(const QString& appleID, const QList<ReleaseEvent>& events,
                              const std::optional<MoneyFormat>& formatMoney, const QList<ReleaseEvent>& allEvents,
                              const Rows<CustomerReview>& reviews, const icu::Locale& locale)
{
    Rows<CustomerReview> appReviews;
    for (const auto& review : reviews) {
        if (review->appleID == appleID)
            appReviews.push_back(review);
    }
    // A release's reviews end at the app's next release; other apps' releases never matter.
    QList<ReleaseEvent> appEvents;
    for (const ReleaseEvent& event : allEvents) {
        if (event.appleID == appleID)
            appEvents.append(event);
    }
    // The list's dates read together: each with its year once one of them lies in another year.
    QStringList liveDays;
    for (const ReleaseEvent& event : events)
        liveDays.append(event.liveDay);
    const QStringList liveDates = screenDates(liveDays, currentTime(), locale);
    QList<ReleaseRow> rows;
    rows.reserve(events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        rows.append(releaseRow(events[i], formatMoney, releaseReviews(events[i], appEvents, appReviews), locale));
        rows.back().liveDate = liveDates[i];
    }
    return rows;
}

QWidget* releasesList(DashboardState& state, const QString& appleID, const QList<ReleaseRow>& rows, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("releasesList"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(sectionCaption(QStringLiteral("RELEASES"), QStringLiteral("Daily averages, before \u2192 after")));

    CardFrame* panel = sectionPanel();
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(8);
    if (rows.isEmpty()) {
        content->addWidget(cellLabel(QStringLiteral("No releases in the sales data yet."), "noReleases"));
    } else {
        auto* grid = new QGridLayout;
        grid->setObjectName(QStringLiteral("releasesGrid"));
        // Close enough that the money keeps its lines in the narrowest window.
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(8);
        int line = 0;
        for (const ReleaseRow& row : rows) {
            int column = 0;
            const auto add = [&](QWidget* cell) { grid->addWidget(cell, line, column++, Qt::AlignLeading | Qt::AlignVCenter); };
            add(versionButton(state, appleID, row));
            add(new WrappingCell(row.liveDate, "releaseLiveDate"));
            add(verdictCell(row.verdict));
            add(averagesCell(row.averages));
            // The amounts and the note under them each stay on one line: the money column takes
            // its width before the wrapping columns beside it.
            if (row.proceeds)
                add(cellLabel(*row.proceeds, "releaseProceeds"));
            add(new WrappingCell(row.reviews, "releaseReviews"));
            add(new WrappingCell(row.swing, "releaseSwing"));
            ++line;
        }
        grid->setColumnStretch(grid->columnCount(), 1);
        grid->setContentsMargins(0, 0, 0, 0);
        auto* table = new QWidget;
        table->setObjectName(QStringLiteral("releasesTable"));
        table->setLayout(grid);
        content->addWidget(new SidewaysScroller(table));
    }
    stack->addWidget(panel);
    return section;
}

} // namespace qf
