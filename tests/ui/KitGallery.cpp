/*
 * Builds one tall page with samples of the kit's colours, fonts, buttons, cards, charts and
 * symbols. The helpers return widgets without a parent, and the constructor hands them to layouts,
 * through which the page comes to own them. While building, it keeps pointers to the buttons and
 * the tile that showButtonStates later puts into their hovered and pressed states. The samples
 * that paint themselves ask the palette for colours at paint time, so a repaint follows a change
 * of appearance.
 */
#include "KitGallery.h"

#include "ui/chart/ChartView.h"
#include "ui/chart/LegendEntry.h"
#include "ui/chart/Ring.h"
#include "ui/icons/Symbol.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/LiftButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/SoftShadow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace qf::test {
namespace {

PlainLabel* sectionTitle(const QString& text)
{
    auto* label = new PlainLabel(text, FontRole::sectionTitle);
    label->setColor(PaletteColor::ink);
    return label;
}

// Holds a function and not a QColor, because the palette's answer can change with the appearance;
// a stored colour would stay as it was at construction.
class Swatch : public QWidget
{
public:
    Swatch(std::function<QColor()> color, const QString& name) : m_color(std::move(color)), m_name(name)
    {
        // The chip ends at 33 and the name's band runs from 36 to 54, so a height of 56 holds
        // both. The width of 92 matches the minimum column width in paletteRow.
        setMinimumSize(92, 56);
    }
    QSize sizeHint() const override { return {110, 56}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel offset puts the 1-wide outline on whole pixels at a scale of 1: its left
        // edge covers 0 to 1 and its right edge 32 to 33, instead of blurring over two pixels.
        const QRectF chip(0.5, 0.5, 32, 32);
        p.setPen(QPen(Palette::hairline(), 1));
        p.setBrush(m_color());
        p.drawRoundedRect(chip, 6, 6);
        p.setFont(Fonts::detail());
        p.setPen(Palette::inkSecondary());
        p.drawText(QRectF(0, 36, width(), 18), Qt::AlignLeading | Qt::AlignVCenter,
                   QFontMetrics(Fonts::detail()).elidedText(m_name, Qt::ElideRight, width()));
    }

private:
    std::function<QColor()> m_color;
    QString m_name;
};

QWidget* paletteRow()
{
    auto* holder = new QWidget;
    auto* grid = new AdaptiveGridLayout(holder);
    grid->setMinimumColumnWidth(92);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setTopAligned(true);
    const std::pair<PaletteColor, const char*> roles[] = {
        {PaletteColor::background, "background"}, {PaletteColor::sidebar, "sidebar"},
        {PaletteColor::surface, "surface"},       {PaletteColor::ink, "ink"},
        {PaletteColor::inkSecondary, "inkSecondary"}, {PaletteColor::teal, "teal"},
        {PaletteColor::onInk, "onInk"},           {PaletteColor::coral, "coral"},
        {PaletteColor::rust, "rust"},             {PaletteColor::slate, "slate"},
    };
    // The init-capture copies the role into the closure. The swatch calls it at every paint, long
    // after the loop and the table are gone, so a reference would dangle.
    for (const auto& [role, name] : roles)
        grid->addWidget(new Swatch([role = role] { return Palette::color(role); }, QString::fromLatin1(name)));
    grid->addWidget(new Swatch([] { return Palette::hairline(); }, QStringLiteral("hairline")));
    grid->addWidget(new Swatch([] { return Palette::slateWash(); }, QStringLiteral("slateWash")));
    grid->addWidget(new Swatch([] { return Palette::accent(); }, QStringLiteral("accent")));
    return holder;
}

QWidget* fontColumn()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The sizes named in these texts are typed by hand, not read from the fonts, so they must be
    // edited along with a role's size.
    const std::pair<FontRole, QString> roles[] = {
        {FontRole::display, QStringLiteral("Display 28")},
        {FontRole::titleBold, QStringLiteral("Title bold 22")},
        {FontRole::figure, QStringLiteral("Figure 1,234,567.89")},
        {FontRole::sectionTitle, QStringLiteral("Section title 15")},
        {FontRole::text, QStringLiteral("Text 13: body text")},
        {FontRole::detail, QStringLiteral("Detail 11: axis labels")},
    };
    for (const auto& [role, text] : roles) {
        column->addWidget(new PlainLabel(text, role));
    }
    return holder;
}

// Draws the whole symbol table in one widget, wrapped into rows. Its height depends on its width,
// and paintEvent repeats the row arithmetic of heightForWidth; if the two differed, the last rows
// would be cut off or leave empty space.
class SymbolStrip : public QWidget
{
public:
    SymbolStrip() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // A row of n symbols has n - 1 gaps, so one gap is added before dividing: a width of 290
        // holds 300 / 30 = 10 symbols, though 290 / 30 would give 9. The lower bound of 1 covers
        // widths under 20, where the next line would otherwise divide by zero.
        const int perRow = std::max(1, (w + kGap) / (kSize + kGap));
        // Rounds up so that a part-filled row counts: at 10 per row, 21 symbols give (21 + 9) / 10
        // = 3 rows, which take 3 * 30 - 10 = 80 in height.
        const int rows = int((symbolTable().size() + size_t(perRow) - 1) / size_t(perRow));
        return rows * (kSize + kGap) - kGap;
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int perRow = std::max(1, (width() + kGap) / (kSize + kGap));
        int i = 0;
        for (const SymbolInfo& info : symbolTable()) {
            // At 10 per row, index 23 is column 3 of row 2 and lands at (90, 60).
            const QPoint at((i % perRow) * (kSize + kGap), (i / perRow) * (kSize + kGap));
            p.drawPixmap(at, symbolPixmap(info.symbol, kSize, Palette::teal(), devicePixelRatioF()));
            ++i;
        }
    }

private:
    static constexpr int kSize = 20;
    static constexpr int kGap = 10;
};

// Going through the time zone accounts for daylight saving: 1 January 2024 begins at 08:00 UTC,
// but 12 March, after the clocks have changed, at 07:00.
QDateTime pacificMidnight(QDate day)
{
    return QDateTime(day, QTime(0, 0), QTimeZone("America/Los_Angeles")).toUTC();
}

// Makes daily bars from 1 January to 30 June 2024 with a labelled rule across them. The values
// come from a formula, so each run draws the same chart.
ChartView* barChart()
{
    auto* chart = new ChartView;
    chart->setChartHeight(170);
    chart->setTopPadding(8);
    const QDate first(2024, 1, 1);
    const int days = 182;
    std::vector<double> values;
    double peak = 0;
    for (int i = 0; i < days; ++i) {
        // A slow wave, a steady rise, 45 more on Saturdays (day 0 is a Monday) and one spike. Day
        // 96 is Saturday 6 April and gets both extras: 40 - 28.4 + 45 + 57.6 + 140, about 254,
        // which becomes the peak for the y scale.
        const double v = 40 + 30 * std::sin(i / 9.0) + (i % 7 == 5 ? 45 : 0) + i * 0.6 + (i == 96 ? 140 : 0);
        values.push_back(v);
        peak = std::max(peak, v);
    }
    // The domain ends at the midnight after the last day, so the last bar has its whole day inside
    // it.
    chart->setXScale(TimeScale(pacificMidnight(first), pacificMidnight(first.addDays(days))));
    chart->setYScale(LinearScale::fitted(0, peak, 4, true));
    ChartView::XAxis x;
    x.stride = TimeScale::Stride{TimeScale::Unit::month, 1};
    chart->setXAxis(x);
    ChartView::YAxis y;
    y.markCount = 4;
    y.label = [](double v) { return QLocale().toString(v, 'f', 0); };
    chart->setYAxis(y);
    for (int i = 0; i < days; ++i) {
        RectMark bar;
        // Marks are placed in milliseconds since the epoch. Three hours off each side leave a gap
        // between neighbours, so a bar spans 18 hours, or 17 on 10 March, which has only 23. For
        // that reason the end is taken from the next midnight and not from the start plus 24
        // hours.
        bar.x0 = double(pacificMidnight(first.addDays(i)).toMSecsSinceEpoch()) + 3'600'000 * 3;
        bar.x1 = double(pacificMidnight(first.addDays(i + 1)).toMSecsSinceEpoch()) - 3'600'000 * 3;
        bar.y1 = values[size_t(i)];
        // This index must stay the same as the spike's in the values above, or the wrong bar
        // stands out.
        bar.opacity = i == 96 ? 1.0 : 0.45;
        chart->addMark(bar);
    }
    RuleMark release;
    // Midnight lies in the middle of the gap between the bars of 11 and 12 March.
    release.at = double(pacificMidnight(QDate(2024, 3, 12)).toMSecsSinceEpoch());
    release.color = PaletteColor::coral;
    release.width = 1.5;
    release.dash = {3, 2};
    chart->addMark(release);
    ChartView::Annotation name;
    name.anchor = ChartView::Annotation::Anchor::ruleTop;
    name.x = release.at;
    name.text = QStringLiteral("2.4");
    name.alignment = ChartAlignment::leading;
    name.offset = QPointF(4, 14);
    name.color = PaletteColor::coral;
    chart->addAnnotation(name);
    chart->setAccessibleName(QStringLiteral("Downloads per day"));
    chart->setAccessibleValue(QStringLiteral("Six months of daily downloads"));
    return chart;
}

ChartView* lineChart()
{
    auto* chart = new ChartView;
    chart->setChartHeight(150);
    chart->setTopPadding(18);
    std::vector<QPointF> points;
    for (int i = 0; i <= 12; ++i)
        points.emplace_back(i, 482 + 8 * std::sin(i / 2.0) + i * 0.5);
    chart->setXScale(LinearScale(-0.4, 12.4)); // room for the end points
    // Neither end of the wave is an extreme, so all points are searched: the values run from about
    // 478.7 at index 9 to 491.5 at index 3.
    double lo = points.front().y();
    double hi = lo;
    for (const QPointF& pt : points) {
        lo = std::min(lo, pt.y());
        hi = std::max(hi, pt.y());
    }
    chart->setYScale(LinearScale::fitted(lo, hi, 3, false));
    ChartView::XAxis x;
    // Positions count from 0 and weeks from 1, so the marks at 0 and 12 read W1 and W13.
    x.label = [](double v) { return QStringLiteral("W%1").arg(int(v) + 1); };
    x.values = {0, 3, 6, 9, 12};
    x.ticks = true;
    chart->setXAxis(x);
    ChartView::YAxis y;
    y.position = ChartView::YAxis::Position::leading;
    y.markCount = 3;
    y.ticks = true;
    chart->setYAxis(y);
    AreaMark area;
    area.points = points;
    // Read back from the chart, so setYScale must come first. The fill then stops at the start of
    // the fitted domain instead of at zero, far below the values.
    area.baseline = chart->scales().y.domainStart();
    area.monotone = true;
    area.opacity = 0.12;
    chart->addMark(area);
    LineMark line;
    line.points = points;
    // Must match the area's setting, or the edge of the fill would part from the line.
    line.monotone = true;
    chart->addMark(line);
    for (const QPointF& pt : points) {
        PointMark dot;
        dot.at = pt;
        dot.symbolSize = 24;
        dot.color = PaletteColor::surface;
        chart->addMark(dot);
        // Copying the disc gives the ring the same place and size, so the two stay together.
        PointMark ring = dot;
        ring.ring = true;
        ring.ringWidth = 2;
        ring.color = PaletteColor::teal;
        chart->addMark(ring);
    }
    ChartView::Annotation live;
    live.x = 12;
    live.y = points.back().y();
    live.text = QStringLiteral("Now 497");
    live.alignment = ChartAlignment::leading;
    live.offset = QPointF(6, -6);
    live.color = PaletteColor::teal;
    chart->addAnnotation(live);
    return chart;
}

class RingView : public QWidget
{
public:
    // The painting uses fixed coordinates around (60, 60), so the size must not change.
    RingView() { setFixedSize(120, 120); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPointF c(60, 60);
        const double tau = 2 * std::numbers::pi;
        // Each sector starts where the one before it ends and the last closes the full turn. The
        // shares of 55, 30 and 15 percent are repeated as text in ringWithLegend and must be
        // changed there too.
        const RingSector sectors[] = {
            {0, tau * 0.55, Palette::teal()},
            {tau * 0.55, tau * 0.85, Palette::coral()},
            {tau * 0.85, tau, Palette::slate()},
        };
        for (const RingSector& s : sectors)
            paintRingSector(p, c, 34, 56, s, 3, 3);
        // Growing the 60-wide square by 2 on each side gives a circle of radius 32, just inside
        // the 34 at which the sectors begin.
        paintRing(p, QRectF(30, 30, 60, 60).adjusted(-2, -2, 2, 2), 1, Palette::hairline());
    }
};

QWidget* ringWithLegend()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    row->addWidget(new RingView);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(6);
    legend->addStretch();
    legend->addWidget(new LegendEntry(PaletteColor::teal, QStringLiteral("App Store search 55%")));
    legend->addWidget(new LegendEntry(PaletteColor::coral, QStringLiteral("Web referrers 30%")));
    auto* other = new LegendEntry(PaletteColor::slate, QStringLiteral("Other 15%"));
    other->setMarker(LegendEntry::Marker::swatch, 8);
    legend->addWidget(other);
    legend->addStretch();
    row->addLayout(legend, 1);
    return holder;
}

class ReadoutCard : public QWidget
{
public:
    ReadoutCard() { setFixedSize(180, 76); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card is smaller than the widget because painting is clipped to the widget: 10 above,
        // 14 on the left and 16 on the right and below leave room for the shadow.
        const QRectF card(14, 10, 150, 50);
        QPainterPath shape;
        shape.addRoundedRect(card, 8, 8);
        // The shadow goes first so that the fill covers the part under the card; the outline goes
        // last, or the fill would hide its inner half.
        paintSoftShadow(p, shape, Qt::black, 0.18, 6, QPointF(0, 2));
        p.fillPath(shape, Palette::surface());
        p.setPen(QPen(Palette::hairline(), 1));
        p.drawPath(shape);
        p.setFont(Fonts::detail());
        p.setPen(Palette::inkSecondary());
        p.drawText(card.adjusted(10, 7, -10, 0), Qt::AlignLeading | Qt::AlignTop, QStringLiteral("Apr 6"));
        p.setFont(Fonts::tabular(FontRole::sectionTitle));
        p.setPen(Palette::ink());
        p.drawText(card.adjusted(10, 0, -10, -7), Qt::AlignLeading | Qt::AlignBottom, QStringLiteral("1,284"));
    }
};

} // namespace

KitGallery::KitGallery(QWidget* parent) : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    // Of a width of 480 the sections get 432, and of 1200 they get 1152.
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(14);

    page->addWidget(sectionTitle(QStringLiteral("Palette")));
    page->addWidget(paletteRow());

    auto* fonts = new Card(12);
    auto* fontsInside = new QWidget;
    auto* fontsBox = new QVBoxLayout(fontsInside);
    fontsBox->setContentsMargins(16, 14, 16, 14);
    fontsBox->addWidget(fontColumn());
    fonts->setContent(fontsInside);
    page->addWidget(sectionTitle(QStringLiteral("Font roles")));
    page->addWidget(fonts);

    page->addWidget(sectionTitle(QStringLiteral("Buttons")));
    auto* buttons = new QWidget;
    auto* buttonGrid = new AdaptiveGridLayout(buttons);
    buttonGrid->setMinimumColumnWidth(200);
    buttonGrid->setHorizontalSpacing(10);
    buttonGrid->setVerticalSpacing(6);
    buttonGrid->setTopAligned(true);
    // Stacks a button over its caption in one grid cell and returns the button, so that a call can
    // also store it in a member. The leading alignment keeps the button from being stretched
    // across the cell.
    auto add = [&](HoverButton* b, const QString& caption) {
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(b, 0, Qt::AlignLeading);
        auto* note = new PlainLabel(caption, FontRole::detail);
        note->setColor(PaletteColor::inkSecondary);
        column->addWidget(note);
        buttonGrid->addWidget(cell);
        return b;
    };
    auto* rest = new HoverButton(QStringLiteral("Connect"));
    rest->setVariant(HoverButton::Variant::prominent);
    add(rest, QStringLiteral("prominent"));
    auto* hovered = new HoverButton(QStringLiteral("Connect"));
    hovered->setVariant(HoverButton::Variant::prominent);
    // Both slots of m_hovered must be filled here, since showButtonStates sends an event to each.
    m_hovered[0] = add(hovered, QStringLiteral("hovered"));
    auto* pressed = new HoverButton(QStringLiteral("Connect"));
    pressed->setVariant(HoverButton::Variant::prominent);
    m_pressed = add(pressed, QStringLiteral("pressed"));
    auto* disabled = new HoverButton(QStringLiteral("Connect"));
    disabled->setVariant(HoverButton::Variant::prominent);
    disabled->setEnabled(false);
    add(disabled, QStringLiteral("disabled"));
    // A single & in Qt button text marks a mnemonic, so this caption goes through menuText.
    auto* bordered = new HoverButton(Symbol::twoSheets, menuText(QStringLiteral("Copy & paste")));
    bordered->setVariant(HoverButton::Variant::bordered);
    add(bordered, QStringLiteral("bordered"));
    auto* link = new HoverButton(Symbol::squareArrowOut, QStringLiteral("Open App Store Connect"));
    link->setAnchor(ScaleAnchor::leading);
    m_hovered[1] = add(link, QStringLiteral("link, hovered"));
    page->addWidget(buttons);

    auto* tiles = new QWidget;
    auto* tileGrid = new AdaptiveGridLayout(tiles);
    tileGrid->setMinimumColumnWidth(180);
    tileGrid->setHorizontalSpacing(10);
    tileGrid->setVerticalSpacing(10);
    for (int i = 0; i < 2; ++i) {
        auto* tile = new LiftButton;
        auto* inside = new QVBoxLayout(tile->content());
        inside->setContentsMargins(14, 10, 14, 10);
        auto* title = new PlainLabel(i == 0 ? QStringLiteral("Lift tile") : QStringLiteral("Lift tile, hovered"),
                                     FontRole::sectionTitle);
        inside->addWidget(title);
        auto* body = new PlainLabel(QStringLiteral("Rows and tiles rise two points under the pointer."),
                                    FontRole::detail);
        body->setWordWrap(true);
        body->setColor(PaletteColor::inkSecondary);
        inside->addWidget(body);
        tileGrid->addWidget(tile);
        // Only the second tile is kept for hovering; the first stays at rest for comparison.
        if (i == 1)
            m_liftHovered = tile;
    }
    page->addWidget(tiles);

    page->addWidget(sectionTitle(QStringLiteral("Cards and grid")));
    auto* cards = new QWidget;
    auto* cardGrid = new AdaptiveGridLayout(cards);
    cardGrid->setMinimumColumnWidth(200);
    cardGrid->setHorizontalSpacing(12);
    cardGrid->setVerticalSpacing(12);
    const QString texts[] = {
        QStringLiteral("Card, radius 12. A short text sits at the leading edge."),
        QStringLiteral("A second card whose text is longer, so that its row grows and the cells beside it "
                       "stretch to the same height."),
        QStringLiteral("Third card"),
    };
    for (const QString& text : texts) {
        auto* card = new Card(12);
        auto* label = new PlainLabel(text);
        label->setWordWrap(true);
        label->setContentsMargins(14, 12, 14, 12);
        card->setContent(label);
        cardGrid->addWidget(card);
    }
    auto* tinted = new TintedCard;
    auto* tip = new PlainLabel(QStringLiteral("Tinted card: padding 18 on a faint teal wash, for a tip "
                                              "or a highlighted step."));
    tip->setWordWrap(true);
    tinted->setContent(tip);
    cardGrid->addWidget(tinted);
    auto* panel = new CardFrame(PaletteColor::surface, 0.5, 12);
    panel->setPadding(14);
    // Keep this text long when rewording it; one that fits on two lines would not show the clamp.
    auto* clamp = new PlainLabel(QStringLiteral("A panel at half opacity with a review clamped to two lines: the "
                                                "app is lovely but the sync took a while on the first day, and "
                                                "then everything was fine and fast."));
    clamp->setMaxLines(2);
    panel->setContent(clamp);
    cardGrid->addWidget(panel);
    auto* readout = new CardFrame(PaletteColor::coral, 0.08, 12);
    readout->setPadding(8);
    readout->setContent(new ReadoutCard);
    cardGrid->addWidget(readout);
    page->addWidget(cards);

    page->addWidget(sectionTitle(QStringLiteral("Charts")));
    auto* charts = new QWidget;
    auto* chartGrid = new AdaptiveGridLayout(charts);
    // At a page width of 1200 there is room for two such columns and the gap (1052 of 1152); at
    // 480 there is not.
    chartGrid->setMinimumColumnWidth(520);
    chartGrid->setHorizontalSpacing(12);
    chartGrid->setVerticalSpacing(12);
    chartGrid->setTopAligned(true);
    for (ChartView* chart : {barChart(), lineChart()}) {
        auto* card = new Card(12);
        auto* holder = new QWidget;
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(14, 12, 14, 12);
        box->addWidget(chart);
        card->setContent(holder);
        chartGrid->addWidget(card);
    }
    page->addWidget(charts);
    page->addWidget(ringWithLegend());

    page->addWidget(sectionTitle(QStringLiteral("Symbols")));
    page->addWidget(new SymbolStrip);
    // Takes up spare height, so that the sections stay packed at the top.
    page->addStretch();
}

// Stands in for a real pointer. Hover changes are animated, so a caller that wants a picture must
// wait before taking it, as GalleryTest does.
void KitGallery::showButtonStates()
{
    for (QWidget* w : m_hovered) {
        // sendEvent delivers before it returns, so an event on the stack is enough; a posted one
        // would have to live on the heap.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(w, &enter);
    }
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(m_liftHovered, &enter);
    // setDown changes the state without emitting pressed, so the signal is invoked by name
    // afterwards for whatever is connected to it.
    static_cast<QAbstractButton*>(m_pressed)->setDown(true);
    QMetaObject::invokeMethod(m_pressed, "pressed");
}

// Fills the page from Palette at each paint; the child widgets are painted on top afterwards.
void KitGallery::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background());
}

} // namespace qf::test
