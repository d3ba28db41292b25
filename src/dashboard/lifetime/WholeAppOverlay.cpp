/*
 * Turns chart positions into what lies over a time chart: the date under the pointer, the hover
 * card's place, the release labels' rows, the milestone flags and the readout card itself. The
 * free functions keep no state; the painting ones change the painter they are given, and pens or
 * hints they set can outlast the call. The readout's size follows its content, so a caller fills
 * it with setContent before asking for cardSize, works out the left edge with placeHoverCard and
 * passes the corner to placeCard.
 */
#include "dashboard/lifetime/WholeAppOverlay.h"

#include "dashboard/VerdictStyle.h"
#include "insight/SortOrders.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SoftShadow.h"
#include "ui/widgets/SymbolIcon.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

constexpr qreal kCardGap = 12;
constexpr qreal kRailBelowPlot = 11;
constexpr double kLabelGap = 6;
// Width assumed for one character when labels are spread over rows; the drawing measures the real
// font instead, so this affects which row a label gets and not how wide its text box is.
constexpr double kCharacterWidth = 6.5;
constexpr qreal kReadoutRadius = 8;

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// A hairline across the readout, between the value and the milestones.
class Divider : public QWidget
{
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::hairline());
    }
};

} // namespace

std::optional<QDateTime> chartHoverDate(const std::optional<QPointF>& pointer, qreal plotLeft,
                                        const TimeScale& plotScale)
{
    if (!pointer)
        return std::nullopt;
    // The raw milliseconds are checked before a QDateTime is made from them. The finiteness test
    // is needed besides the limit, because a comparison with NaN is false and would let it
    // through.
    const double ms = plotScale.instantMs(pointer->x() - plotLeft);
    // Outside what a date can hold, the chart has no value there.
    if (!std::isfinite(ms) || std::abs(ms) > 8.64e15)
        return std::nullopt;
    return plotScale.instant(pointer->x() - plotLeft);
}

// With an overlay 400 wide and a card 120 wide, x = 100 gives a left edge of 112, while x = 300
// gives 400 - 112 - 120 = 168, so the card ends at 288. An x exactly in the middle takes the
// second branch.
qreal placeHoverCard(qreal x, qreal overlayWidth, qreal cardWidth)
{
    if (overlayWidth / 2 > x)
        return std::max<qreal>(0, x + kCardGap);
    return overlayWidth - std::max<qreal>(0, overlayWidth - x + kCardGap) - cardWidth;
}

QList<ReleaseLabel> releaseLabels(std::vector<std::pair<ReleaseEvent, double>> positioned, double plotTop, int rows,
                                  double rowHeight)
{
    // Sorting has to come first: the estimates, the rows from labelRows and the final labels are
    // matched by index with this order. The list is taken by value, so the caller's own order
    // stays as it was.
    sortReleasesByPosition(positioned);
    QList<ChartLabel> estimated;
    estimated.reserve(qsizetype(positioned.size()));
    // A six-character version such as "2.10.1" is estimated at 6 × 6.5 + 4 = 43 wide.
    for (const auto& [event, x] : positioned)
        estimated.append({x, kCharacterWidth * double(event.version.size()) + 4});
    const QList<int> placed = labelRows(estimated, rows, kLabelGap);
    QList<ReleaseLabel> labels;
    labels.reserve(estimated.size());
    for (qsizetype i = 0; i < estimated.size(); ++i) {
        const auto& [event, x] = positioned[size_t(i)];
        // Higher rows have smaller y values: with the plot's top at 60 and rows 13 high, row 0 is
        // centred at 52 and row 2 at 26.
        labels.append({event, x, placed[i], plotTop - 8 - rowHeight * placed[i]});
    }
    return labels;
}

qreal milestoneFlagDiameter(int count)
{
    return count >= 2 ? 13 : 8;
}

void paintFlagRail(QPainter& painter, const QRectF& plot)
{
    const qreal y = plot.bottom() + kRailBelowPlot;
    // Without antialiasing the one-wide line stays crisp instead of being smeared over two pixel
    // rows. The hint is left off afterwards, so the flag and label painters turn it on for
    // themselves.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
}

void paintMilestoneFlag(QPainter& painter, QPointF centre, int count, bool hovered)
{
    const qreal scale = hovered ? 1.25 : 1.0;
    // A hovered flag for three milestones gets a radius of 13 × 1.25 / 2 = 8.125.
    const qreal radius = milestoneFlagDiameter(count) * scale / 2;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::coral());
    painter.drawEllipse(centre, radius, radius);
    if (count < 2)
        return;
    QFont font = Fonts::font(FontRole::detail);
    font.setPixelSize(8);
    font.setBold(true);
    // The number grows through the painter's transform rather than a larger font, so the text
    // keeps its proportions to the disc. Save and restore keep that transform from moving whatever
    // is painted next.
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(Palette::onInk());
    // The radius already includes the hover scale, so it is divided out here; otherwise the
    // transform would apply it twice. For a count of two or more the box is 13 by 13 before
    // scaling, hovered or not.
    const QRectF box(-radius / scale, -radius / scale, 2 * radius / scale, 2 * radius / scale);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::number(count));
    painter.restore();
}

void paintReleaseLabel(QPainter& painter, const ReleaseLabel& label, double plotTop)
{
    const PaletteColor role = verdictColor(label.event.verdict);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ColorRef(role, 0.5).resolve(), 1));
    // The tick starts 6 below the label's centre, so a label in a higher row gets a longer one: 2
    // for row 0 and 28 for row 2 at the default row height.
    painter.drawLine(QPointF(label.x, label.y + 6), QPointF(label.x, plotTop));
    const QFont font = semibold(Fonts::font(FontRole::detail));
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(label.event.version) + 1;
    painter.setFont(font);
    painter.setPen(Palette::color(role));
    painter.drawText(QRectF(label.x - width / 2, label.y - metrics.height() / 2, width, metrics.height()),
                     Qt::AlignCenter | Qt::TextSingleLine, label.event.version);
}

BucketReadout::BucketReadout(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bucketReadout"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    // The shadow's room is part of the layout margins, so the text sits 10 in from the drawn
    // card's sides and 7 from its top and bottom.
    column->setContentsMargins(shadowMargin + 10, shadowMargin + 7, shadowMargin + 10, shadowMargin + 7);
    column->setSpacing(2);
    // The layout fixes the widget at its size hint, so the card grows and shrinks with its
    // content.
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_title = new PlainLabel(QString(), FontRole::detail);
    m_title->setObjectName(QStringLiteral("readoutTitle"));
    m_title->setColor(PaletteColor::inkSecondary);
    m_value = new PlainLabel(QString());
    m_value->setObjectName(QStringLiteral("readoutValue"));
    m_value->setFont(semibold(Fonts::tabular(FontRole::text)));
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_value);
    column->addWidget(m_rows);
    // A hidden widget takes no space in the layout, so a readout without milestones ends right
    // under its value.
    m_rows->hide();
}

void BucketReadout::setContent(const QString& title, const QString& value, const QList<ReadoutMilestone>& milestones)
{
    m_title->setText(title);
    m_value->setText(value);
    // The rows are rebuilt just when the list differs, so moving between buckets with equal
    // milestones changes two texts and creates no widgets. The first empty list equals the initial
    // one and leaves the rows hidden.
    if (milestones != m_milestones) {
        m_milestones = milestones;
        retireLayoutContents(m_rowsLayout);
        if (!milestones.isEmpty()) {
            // The divider with 2 points above and below it, on top of the stack's own spacing.
            auto* divider = new Divider;
            m_rowsLayout->addSpacing(2);
            m_rowsLayout->addWidget(divider);
            m_rowsLayout->addSpacing(2);
            for (const ReadoutMilestone& milestone : milestones) {
                auto* row = new QWidget;
                row->setObjectName(QStringLiteral("readoutMilestone"));
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(6);
                line->addWidget(new SymbolIcon(Symbol::flag, 12, PaletteColor::coral), 0, Qt::AlignTop);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(0);
                auto* name = new PlainLabel(milestone.title, FontRole::detail);
                name->setObjectName(QStringLiteral("readoutMilestoneTitle"));
                texts->addWidget(name);
                if (!milestone.alsoPassed.isEmpty()) {
                    auto* also = new PlainLabel(milestone.alsoPassed, FontRole::detail);
                    also->setObjectName(QStringLiteral("readoutAlsoPassed"));
                    also->setColor(PaletteColor::inkSecondary);
                    texts->addWidget(also);
                }
                line->addLayout(texts);
                m_rowsLayout->addWidget(row);
            }
        }
        m_rows->setVisible(!milestones.isEmpty());
    }
    // Applies the new size at once instead of waiting for the event loop to run the layout.
    adjustSize();
}

QString BucketReadout::title() const
{
    return m_title->text();
}

QString BucketReadout::value() const
{
    return m_value->text();
}

QSize BucketReadout::cardSize() const
{
    // Taken from the size hint, so it follows the current content: a hint of 140 by 70 means a
    // drawn card of 120 by 50.
    return sizeHint() - QSize(2 * shadowMargin, 2 * shadowMargin);
}

void BucketReadout::placeCard(QPointF topLeft)
{
    // The widget starts one shadow margin before the card, so a card wanted at (112, 20) puts the
    // widget at (102, 10). The result is rounded to whole pixels.
    move(QPointF(topLeft - QPointF(shadowMargin, shadowMargin)).toPoint());
}

void BucketReadout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    QPainterPath shape;
    shape.addRoundedRect(card, kReadoutRadius, kReadoutRadius);
    // The shadow goes down first so that the card's fill covers the part under it.
    paintSoftShadow(p, shape, Qt::black, 0.18, 6, QPointF(0, 2));
    p.fillPath(shape, Palette::surface());
    QPainterPath border;
    // Moving the outline in by half a pixel keeps the whole one-wide stroke within the card's
    // edge, and the radius shrinks by the same half to keep the corners concentric.
    border.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kReadoutRadius - 0.5, kReadoutRadius - 0.5);
    p.strokePath(border, QPen(Palette::hairline(), 1));
}

} // namespace qf
