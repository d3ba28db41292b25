/*
 * Builds the small widgets and texts that the overview's sections share. The builders return
 * widgets without a parent, so the caller has to place them in a layout or delete them. A percent
 * change exists only for a previous value above 0: changeNote and changeRatio make the same test,
 * so a figure's text and its ratio agree. Legend rows, app tiles and openSlice all end in an
 * OpenDestination callback that may be empty and is checked first. Rows and tiles run it only
 * after the current mouse event, because opening a page can delete the widget that was clicked.
 */
#include "overview/OverviewPieces.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/AppIcon.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/LiftButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qf {
namespace {

// A filled circle centred in a square.
class Dot : public QWidget
{
public:
    Dot(ColorRef color, int diameter, int box, QWidget* parent = nullptr)
        : QWidget(parent), m_color(color), m_diameter(diameter)
    {
        setFixedSize(box, box);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve());
        // The halves are floating point, so an odd difference still centres the circle. A diameter
        // of 10 in a box of 20 leaves 5 on each side; 5 in 20 would leave 7.5.
        const QRectF circle((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter, m_diameter);
        p.drawEllipse(circle);
    }

private:
    ColorRef m_color;
    int m_diameter;
};

// The first app with the id wins. The result is null when the app is not in the rows, so callers
// must test it.
std::shared_ptr<TrackedApp> findApp(const Rows<TrackedApp>& apps, const QString& appleID)
{
    for (const auto& app : apps) {
        if (app->appleID == appleID)
            return app;
    }
    return nullptr;
}

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

CardFrame* cardStyle(QWidget* content, ColorRef fill)
{
    auto* card = new CardFrame(fill, 1.0, 14);
    card->setObjectName(QStringLiteral("overviewCard"));
    card->setPadding(18);
    card->setContent(content);
    return card;
}

QWidget* sectionTitle(const QString& title, const QString& subtitle)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* head = new PlainLabel(title, FontRole::sectionTitle);
    head->setObjectName(QStringLiteral("sectionTitle"));
    column->addWidget(head);
    auto* sub = new PlainLabel(subtitle, FontRole::detail);
    sub->setObjectName(QStringLiteral("sectionSubtitle"));
    sub->setColor(PaletteColor::inkSecondary);
    sub->setWordWrap(true);
    column->addWidget(sub);
    return block;
}

QWidget* tileLabel(const QString& title, const std::optional<QString>& explanation)
{
    auto* block = new QWidget;
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* text = new PlainLabel(title, FontRole::detail);
    text->setObjectName(QStringLiteral("tileTitle"));
    text->setColor(PaletteColor::inkSecondary);
    row->addWidget(text);
    if (explanation)
        row->addWidget(new InfoButton(*explanation));
    // The stretch takes the spare width, which keeps the title and its button together at the
    // left.
    row->addStretch(1);
    return block;
}

std::optional<ChangeNote> changeNote(double previous, double current, const icu::Locale& locale)
{
    // The no-change test comes first, so a pair it accepts is grey even when the two values differ
    // slightly. Only then does the direction decide between teal and rust.
    const PaletteColor color = showsNoChange(previous, current, locale) ? PaletteColor::inkSecondary
                               : current >= previous                     ? PaletteColor::teal
                                                                         : PaletteColor::rust;
    // Going from 200 to 150 is a change of -25 percent in rust. From 0 to 30 there is no base to
    // divide by, so the text is "New"; 0 to 0 gives nothing. A negative previous value counts like
    // 0, so -5 to 3 is "New" as well.
    if (previous > 0)
        return ChangeNote{signedPercentChange(previous, current, locale), color};
    if (current > 0)
        return ChangeNote{QStringLiteral("New"), color};
    return std::nullopt;
}

std::function<QString(double)> moneyFormat(const QString& base, int places, const icu::Locale& locale)
{
    // The base and the locale are captured by value, since the function is called for later
    // frames, when the arguments may be gone.
    return [base, places, locale](double amount) { return currencyText(base, places, amount, locale); };
}

std::function<QString(double)> countFormat(const icu::Locale& locale)
{
    // Frames between two counts are fractions. llround takes halves away from zero, so 12.5 shows
    // as 13, and a whole number stays as it is.
    return [locale](double value) { return groupedWholeNumber(qint64(std::llround(value)), locale); };
}

std::optional<double> changeRatio(double previous, double current)
{
    // Going from 200 to 150 gives -0.25. The test also keeps a previous value of 0 out of the
    // division.
    return previous > 0 ? std::optional((current - previous) / previous) : std::nullopt;
}

ChangeLine changeLine(double previous, double current, const QString& previousLabel, const icu::Locale& locale)
{
    // The fallback is reached only when neither value is above 0. An unchanged positive pair gets
    // its text from changeNote instead.
    return {changeNote(previous, current, locale).value_or(ChangeNote{QStringLiteral("No change"),
                                                                      PaletteColor::inkSecondary}),
            QStringLiteral("vs ") + previousLabel};
}

namespace {

QWidget* legendContent(const ShareSlice& slice, const PortfolioOverview& overview,
                       const std::function<QString(double)>& shareText, const Rows<TrackedApp>& apps,
                       const icu::Locale& locale)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The id test keeps the gathered slice on the dot even if a stored app had an empty id. A
    // slice whose app is no longer stored gets the dot too. Icon and dot box are both 20 wide, so
    // the names line up.
    if (const auto app = findApp(apps, slice.id); app && !slice.id.isEmpty())
        row->addWidget(new AppIcon(*app, 20), 0, Qt::AlignVCenter);
    else
        row->addWidget(new Dot(slice.color, 10, 20), 0, Qt::AlignVCenter);
    // The icon does not show the slice's colour, so this small dot ties the row to the chart. It
    // fills its box of 6 completely.
    row->addWidget(new Dot(slice.color, 6, 6), 0, Qt::AlignVCenter);

    auto* name = new PlainLabel(slice.name, FontRole::text);
    name->setObjectName(QStringLiteral("sliceName"));
    name->setMaxLines(1);
    // Ignored means the length of the name never widens the row. The name takes whatever the
    // amount and share leave, down to 24, and the tooltip holds the full text when it is cut.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(24);
    name->setToolTip(plainToolTip(slice.name));
    row->addWidget(name, 1, Qt::AlignVCenter);
    row->addSpacing(8);

    auto* amount = new PlainLabel(currencyText(overview.base, 0, slice.value, locale));
    amount->setObjectName(QStringLiteral("sliceAmount"));
    amount->setFont(Fonts::tabular(FontRole::text));
    amount->setColor(PaletteColor::inkSecondary);
    amount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(amount);

    auto* share = new PlainLabel(shareText(slice.value));
    share->setObjectName(QStringLiteral("sliceShare"));
    share->setFont(semibold(Fonts::tabular(FontRole::text)));
    share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A common minimum width with right alignment lines the shares up from row to row; a wider
    // text still gets the room it needs.
    share->setMinimumWidth(40);
    share->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(share);
    return content;
}

} // namespace

// The content is built by a free function because it is needed for the base class, before any
// member of the row exists. shareText is called only during construction, while the id and the
// callback are kept for later clicks.
SliceLegendRow::SliceLegendRow(const ShareSlice& slice, const PortfolioOverview& overview,
                               const std::function<QString(double)>& shareText, const Rows<TrackedApp>& apps,
                               HoverKey* hovered, OpenDestination open, const icu::Locale& locale,
                               QWidget* parent)
    : DonutLegendRow(legendContent(slice, overview, shareText, apps, locale), slice.name, hovered, parent),
      m_appleID(slice.id),
      m_open(std::move(open))
{
    setObjectName(QStringLiteral("sliceLegendRow"));
    setAccessibleName(slice.name + u' ' + shareText(slice.value));
    if (!m_appleID.isEmpty())
        setCursor(Qt::PointingHandCursor);
}

void SliceLegendRow::mouseReleaseEvent(QMouseEvent* event)
{
    DonutLegendRow::mouseReleaseEvent(event);
    // Moving off the row before letting go cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Opening the app replaces the page holding this row, once this release is over.
    if (!m_appleID.isEmpty() && m_open)
        QTimer::singleShot(0, this, [open = m_open, appleID = m_appleID] {
            open(Destination{SidebarItem::app(appleID), AppTab::lifetime});
        });
}

SliceLegendRow* legendRow(const ShareSlice& slice, const PortfolioOverview& overview,
                          const std::function<QString(double)>& shareText, const Rows<TrackedApp>& apps,
                          HoverKey* hovered, OpenDestination open, const icu::Locale& locale)
{
    return new SliceLegendRow(slice, overview, shareText, apps, hovered, std::move(open), locale);
}

// The first slice with the name decides, even when it is the gathered one: the search ends there
// and does not go on to a later slice of the same name. Unlike a legend row, this calls the
// callback at once, so the caller must be able to bear its page being replaced during the call.
void openSlice(const QString& name, const QList<ShareSlice>& slices, const OpenDestination& open)
{
    for (const ShareSlice& slice : slices) {
        if (slice.name != name)
            continue;
        if (!slice.id.isEmpty() && open)
            open(Destination{SidebarItem::app(slice.id), AppTab::lifetime});
        return;
    }
}

QString wrapsBetweenParts(const QString& caption)
{
    // In "14 suggestions · 14 new" the space after each 14 becomes a no-break space, then so does
    // the one before the dot. The space after the dot is the only ordinary one left. A caption
    // without digits or dots, such as "Nothing on sale", can still wrap at any word.
    static const QRegularExpression numberAndWord(QStringLiteral("(\\d) "));
    QString kept = caption;
    kept.replace(numberAndWord, QStringLiteral("\\1\u00a0"));
    kept.replace(QStringLiteral(" \u00b7"), QStringLiteral("\u00a0\u00b7"));
    return kept;
}

QList<QWidget*> appTiles(const QList<AppCaption>& entries, AppTab tab, ColorRef captionColor,
                         const OpenDestination& open)
{
    QList<QWidget*> tiles;
    // Every entry needs a non-null app, as it is dereferenced without a test. The tiles come out
    // in the order of the entries.
    for (const AppCaption& entry : entries) {
        auto* tile = new LiftButton;
        tile->setObjectName(QStringLiteral("appTile"));
        tile->setToolTip(plainToolTip(QStringLiteral("Open ") + entry.app->name));
        tile->setAccessibleName(QStringLiteral("Open ") + entry.app->name);
        auto* column = new QVBoxLayout(tile->content());
        column->setContentsMargins(8, 12, 8, 12);
        column->setSpacing(8);
        column->addWidget(new AppIcon(*entry.app, 72), 0, Qt::AlignHCenter);
        auto* name = new PlainLabel(entry.app->name, FontRole::text);
        name->setObjectName(QStringLiteral("appTileName"));
        name->setFont(semibold(Fonts::text()));
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setMaxLines(2);
        column->addWidget(name);
        auto* caption = new PlainLabel(wrapsBetweenParts(entry.caption), FontRole::detail);
        caption->setObjectName(QStringLiteral("appTileCaption"));
        caption->setColor(captionColor);
        caption->setAlignment(Qt::AlignHCenter);
        caption->setWordWrap(true);
        column->addWidget(caption);
        const QString appleID = entry.app->appleID;
        // The queued connection lets the button finish handling its click before the callback can
        // delete the tile. The lambda holds its own copies, so it does not depend on the entries
        // list, which may be gone by then.
        QObject::connect(
            tile, &QAbstractButton::clicked, tile,
            [open, appleID, tab] {
                if (open)
                    open(Destination{SidebarItem::app(appleID), tab});
            },
            Qt::QueuedConnection);
        tiles.append(tile);
    }
    return tiles;
}

} // namespace qf
