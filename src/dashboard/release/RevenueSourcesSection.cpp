/*
 * Builds the revenue panel as a widget tree from a finished model: two bar rows, a legend grid
 * and, when the model has one, a closing line. Data flows one way: texts go into labels as they
 * are, while segments and totals go into RevenueBar, which works out its geometry again on each
 * paint from its current width. RevenueBar has no setters, so changed numbers need a newly built
 * section.
 */
#include "dashboard/release/RevenueSourcesSection.h"

#include "dashboard/release/MetricCard.h"
#include "dashboard/release/MonetizationWidgets.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/ColorDot.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kBarHeight = 8;
// Added to x after each painted segment, on top of the widths, so the widths must leave room for
// the gaps; whatever runs past the track is clipped away.
constexpr double kSegmentGap = 2;
// The label and the total have fixed widths so that the bars of both rows start and end at the
// same x and can be compared by eye.
constexpr int kLabelWidth = 40;
constexpr int kTotalWidth = 90;
constexpr int kDotSize = 8;

QWidget* barRow(const RevenueBarModel& model)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("revenueBarRow") + model.label);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    PlainLabel* label =
        namedLabel(model.label, FontRole::detail, "revenueBarLabel", PaletteColor::inkSecondary);
    label->setFixedWidth(kLabelWidth);
    box->addWidget(label, 0, Qt::AlignVCenter);
    // With the only stretch factor in the row, the bar takes all the width that the two fixed
    // boxes leave.
    auto* bar = new RevenueBar(model.segments, model.total);
    bar->setObjectName(QStringLiteral("revenueBar") + model.label);
    box->addWidget(bar, 1, Qt::AlignVCenter);
    PlainLabel* total = namedLabel(model.totalText, FontRole::detail, "revenueBarTotal");
    QFont font = Fonts::tabular(FontRole::detail);
    font.setWeight(QFont::DemiBold);
    total->setFont(font);
    total->setFixedWidth(kTotalWidth);
    // Trailing rather than right, so the total keeps to the outer edge in a right-to-left layout
    // too.
    total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    box->addWidget(total, 0, Qt::AlignVCenter);
    return row;
}

QWidget* swatch(const RevenueLegendRow& row)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("revenueSwatch"));
    auto* box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    box->addWidget(new ColorDot(row.colour, kDotSize), 0, Qt::AlignVCenter);
    box->addWidget(namedLabel(row.title, FontRole::detail, "revenueSourceTitle", PaletteColor::inkSecondary),
                   0, Qt::AlignVCenter);
    return cell;
}

QWidget* legend(const QList<RevenueLegendRow>& rows)
{
    QList<QList<QWidget*>> cells;
    for (const RevenueLegendRow& row : rows) {
        QList<QWidget*> cellsOfRow{swatch(row),
                                   namedLabel(row.amounts, FontRole::detail, "revenueAmounts", {}, true)};
        // A row without shares gets two cells, not an empty third one.
        if (row.shares)
            cellsOfRow.append(
                namedLabel(*row.shares, FontRole::detail, "revenueShares", PaletteColor::inkSecondary));
        cells.append(cellsOfRow);
    }
    return cellGrid(QStringLiteral("revenueLegend"), cells);
}

} // namespace

RevenueBar::RevenueBar(QList<RevenueSegment> segments, double total, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_total(total)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kBarHeight);
}

// Computed on each call and not cached, so the result follows a resize without further
// bookkeeping.
QList<double> RevenueBar::segmentWidths() const
{
    return revenueSegmentWidths(m_segments, m_total, width());
}

QSize RevenueBar::sizeHint() const
{
    return {200, kBarHeight};
}

QSize RevenueBar::minimumSizeHint() const
{
    return {40, kBarHeight};
}

void RevenueBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath capsule;
    const QRectF track(rect());
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    // The clip must be set before the fills: the segments are plain rectangles and get the bar's
    // round ends from it, with a radius of 4 at a height of 8.
    painter.setClipPath(capsule);
    painter.fillRect(track, Palette::hairline());
    const QList<double> widths = segmentWidths();
    double x = 0;
    for (int i = 0; i < m_segments.size(); ++i) {
        // Skipping here also skips the gap: widths of 50, 0 and 30 are painted at x 0 and 52, with
        // no double gap in between.
        if (widths[i] <= 0)
            continue;
        painter.fillRect(QRectF(x, 0, widths[i], track.height()), Palette::color(m_segments[i].colour));
        x += widths[i] + kSegmentGap;
    }
}

QWidget* revenueSourcesSection(const RevenueSourcesModel& model, QWidget* parent)
{
    // The rows are created without a parent; adding them to the body's layout hands them to the
    // panel, which then owns them.
    const CaptionedPanel frame =
        captionedPanel(QStringLiteral("revenueSources"), QStringLiteral("REVENUE SOURCES"), model.subtitle,
                       model.info, parent);
    frame.body->addWidget(barRow(model.before));
    frame.body->addWidget(barRow(model.after));
    frame.body->addWidget(legend(model.legend));
    if (model.leftOut)
        frame.body->addWidget(leftOutLine(*model.leftOut, "revenueLeftOut"));
    return frame.section;
}

} // namespace qf
