/*
 * Builds the apps table and updates it in place: heads that sort, a row of cells per app, and a
 * scroller that keeps the first column in view. AppsTable::setRows() drives it all: it renews the
 * heads when the order changed, matches rows to apps by id, fills and places them, then measures
 * the widths to choose the form of the heads. Hovering travels through shared HoverKey objects,
 * which row areas and flags write to and names, icons and popups listen to. Clicks on heads and
 * rows act after the current event, since their effect can replace the very widget that was
 * clicked.
 */
#include "overview/AppsTable.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "overview/AppsOrder.h"
#include "platform/Locale.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/AppIcon.h"
#include "ui/widgets/Fades.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/NumberRoll.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace qf {
namespace {

// heads() and AppsTable::Row::cells() must both hold this many entries in the same order, App, six
// numbers, markets, because setRows() indexes them by column.
constexpr int kColumns = 8;
constexpr int kColumnSpacing = 20;
// Between the columns of a table whose heads are broken onto more lines: the window's first
// size still shows every column.
constexpr int kNarrowColumnSpacing = 10;
// What an app's name keeps before it is shortened with an ellipsis.
constexpr int kNameMinimumWidth = 48;
// RowIcon adds 4 pixels to this each way, which leaves room to grow: 34 × 1.06 rounds to 36,
// within 38.
constexpr int kIconSize = 34;

const QString kRefundsInfo = QStringLiteral(
    "Money Apple gave back to customers in this period: paid app downloads, in-app purchases and subscription "
    "payments alike. It counts on the day Apple reports the refund, not the day of the original sale, and is already "
    "taken out of Proceeds.");
const QString kSessionsInfo = QStringLiteral(
    "How often the app is opened, from people who share analytics with developers, so the real number is higher. "
    "Apple reports usage 1–2 days after sales and hides small numbers, so \"–\" can mean too few people to report, "
    "not no use.");
const QString kMarketsInfo = QStringLiteral(
    "The countries where the app earns the most in this period, biggest first. A country shows only if it brings at "
    "least 5% of the app's proceeds. Apps that earned nothing are ranked by first-time downloads instead. Hover a "
    "flag for its share.");

// What a column shows at its top. Without a key the head is a plain label that can't be sorted by;
// without a broken title it keeps its one-line title in a narrow window too.
struct Head
{
    QString title;
    std::optional<AppRowKey> key;
    std::optional<QString> info;
    QString brokenTitle; // on two lines, for a window too narrow for the heads on one
};

const QList<Head>& heads()
{
    static const QList<Head> all = {
        {QStringLiteral("App"), AppRowKey::name, std::nullopt, {}},
        {QStringLiteral("Proceeds"), AppRowKey::proceeds, std::nullopt, {}},
        {QStringLiteral("First-time downloads"), AppRowKey::downloads, std::nullopt,
         QStringLiteral("First-time\ndownloads")},
        {QStringLiteral("Revenue per download"), AppRowKey::revenuePerDownload, std::nullopt,
         QStringLiteral("Revenue\nper\ndownload")},
        {QStringLiteral("Refunds"), AppRowKey::refunds, kRefundsInfo, {}},
        {QStringLiteral("Rating"), AppRowKey::ratingSortValue, std::nullopt, {}},
        {QStringLiteral("Sessions a day"), AppRowKey::sessionsSortValue, kSessionsInfo, QStringLiteral("Sessions\na day")},
        {QStringLiteral("Top markets"), std::nullopt, kMarketsInfo, QStringLiteral("Top\nmarkets")},
    };
    return all;
}

QString headTitle(const Head& head, bool broken)
{
    return broken && !head.brokenTitle.isEmpty() ? head.brokenTitle : head.title;
}

// The first and last columns hold a name and flags and start at the leading edge; the numbers
// between them end at the trailing edge, so their digits line up.
Qt::Alignment columnAlignment(int column)
{
    return (column == 0 || column == kColumns - 1 ? Qt::AlignLeading : Qt::AlignTrailing) | Qt::AlignVCenter;
}

QFont tabular(FontRole role)
{
    return Fonts::tabular(role);
}

// The label is made without a parent; the layout it is put in gives it one.
PlainLabel* cellText(const QString& text, ColorRef color, FontRole role = FontRole::text)
{
    auto* label = new PlainLabel(text);
    label->setFont(tabular(role));
    label->setColor(color);
    return label;
}

// A number over its change note, both at the trailing edge. A period switch rolls both to
// their new values.
class NumberCell : public QWidget
{
public:
    NumberCell()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        m_figure = cellText(QString(), PaletteColor::ink);
        m_figure->setObjectName(QStringLiteral("cellNumber"));
        column->addWidget(m_figure, 0, Qt::AlignTrailing);
        m_change = cellText(QString(), PaletteColor::ink, FontRole::detail);
        m_change->setObjectName(QStringLiteral("cellChange"));
        m_change->hide();
        column->addWidget(m_change, 0, Qt::AlignTrailing);
    }

    // A figure that rolls, with the change note of its previous value, if any.
    void set(double value, const NumberRoll::Format& format, const std::optional<double>& previous,
             const icu::Locale& locale, ColorRef color = PaletteColor::ink)
    {
        NumberRoll::of(m_figure)->rollTo(value, format);
        m_figure->setColor(color);
        // There is no note without a previous value, nor when changeNote() gives none for the
        // pair.
        const std::optional<ChangeNote> note = previous ? changeNote(*previous, value, locale) : std::nullopt;
        if (note) {
            // A change that has a ratio rolls as a percentage, while one without shows the note's
            // own words. The format holds its own copy of the locale, so it doesn't depend on the
            // caller's object.
            if (const std::optional<double> ratio = changeRatio(*previous, value))
                NumberRoll::of(m_change)->rollTo(*ratio, [locale](double r) { return signedPercent(r, locale); });
            else
                NumberRoll::of(m_change)->showText(note->text);
            m_change->setColor(note->color);
        }
        // Also hides a note left over from the former period when this one has none.
        m_change->setVisible(note.has_value());
    }

    // A text without a number to roll, such as a dash.
    void setText(const QString& text, ColorRef color)
    {
        NumberRoll::of(m_figure)->showText(text);
        m_figure->setColor(color);
        m_change->hide();
    }

    // In place of the change note, a mark naming the currencies the figure leaves out.
    void markLeftOut(const QStringList& codes)
    {
        // Has to run after set() or setText(), because both of them decide anew whether this same
        // label is shown.
        NumberRoll::of(m_change)->showText(leavesOutNote(codes));
        m_change->setColor(PaletteColor::inkSecondary);
        m_change->show();
    }

    // The texts the cell ends on, for the row's accessible name.
    void appendTexts(QStringList& texts) const
    {
        // The label itself may be in the middle of a roll, so the text it will end on is asked
        // for.
        texts.append(NumberRoll::of(m_figure)->finalText());
        // isHidden() looks at the label's own state. isVisible() would be false for as long as the
        // table isn't on screen, and the note would be lost from the name.
        if (!m_change->isHidden())
            texts.append(NumberRoll::of(m_change)->finalText());
    }

private:
    PlainLabel* m_figure;
    PlainLabel* m_change;
};

// Makes a column's head for the order in the inputs. The check mark, colour and caret are set once
// and not updated later; setRows() makes new heads when the order differs.
QWidget* headWidget(const Head& head, Qt::Alignment alignment, const AppsTableInputs& in)
{
    auto* block = new QWidget;
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (head.key) {
        // The first key alone marks a head as active; keys that break ties leave no mark.
        const bool active = !in.order.isEmpty() && in.order.first().key == *head.key;
        auto* button = new HoverButton(head.title);
        button->setObjectName(QStringLiteral("sortHead"));
        button->setFontRole(FontRole::detail);
        button->setAnchor(ScaleAnchor::center);
        button->setLineAlignment(alignment);
        button->setAccessibleName(head.title);
        button->setCheckable(true);
        button->setChecked(active);
        button->setColor(active ? PaletteColor::ink : PaletteColor::inkSecondary);
        if (active)
            button->setSymbol(in.order.first().direction == Qt::AscendingOrder ? Symbol::caretUp : Symbol::caretDown);
        // Copied out of the inputs, which are only a reference here and may be gone by the time of
        // a click.
        const AppRowKey key = *head.key;
        const PortfolioOrder order = in.order;
        const auto setOrder = in.setOrder;
        QObject::connect(button, &QAbstractButton::clicked, button, [button, key, order, setOrder] {
            button->setChecked(!button->isChecked()); // the order decides, not the click
            // The new order makes the heads again, this one included.
            if (setOrder)
                QTimer::singleShot(0, button, [setOrder, next = sortBy(order, key, firstDirection(key))] {
                    // With Proceeds descending active, next is Proceeds ascending after a click on
                    // Proceeds, and name ascending after a click on App. The button is the timer's
                    // context, so nothing is called if it is destroyed first.
                    setOrder(next);
                });
        });
        row->addWidget(button);
    } else {
        auto* text = new PlainLabel(head.title, FontRole::detail);
        text->setObjectName(QStringLiteral("plainHead"));
        text->setColor(PaletteColor::inkSecondary);
        row->addWidget(text);
    }
    // A button of its own beside the title, so that asking for the explanation doesn't sort the
    // table.
    if (head.info)
        row->addWidget(new InfoButton(*head.info));
    return block;
}

// The row's hit area beneath its cells: hover, click and one accessible button.
class RowArea : public QWidget
{
public:
    RowArea(const PortfolioOverview::AppRow& row, const AppsTableInputs& in, QWidget* parent = nullptr)
        : QWidget(parent), m_row(row), m_hovered(in.hoveredRow), m_open(in.open)
    {
        setObjectName(QStringLiteral("appRow"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    // Called by fillRow() on each update, so that a click passes on the current row and not the
    // one the widgets were made for.
    void setRow(const PortfolioOverview::AppRow& row) { m_row = row; }
    void setCellTexts(const QStringList& texts) { setAccessibleName(texts.join(QStringLiteral(", "))); }
    void activate() { openLater(); }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        if (m_hovered)
            m_hovered->setKey(m_row.id);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        // Clears just its own key. If another row has set its key in the meantime, that highlight
        // has to stay.
        if (m_hovered && m_hovered->key() == m_row.id)
            m_hovered->clear();
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // As with a push button, letting go outside the row cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            openLater();
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Other keys go to the base class, which lets the parent widget have them.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            openLater();
        else
            QWidget::keyPressEvent(event);
    }

private:
    // Opening the app replaces the page holding this row, so it waits for the event to end.
    void openLater()
    {
        // Works on copies of the row and the function, so a later setRow() doesn't change what was
        // clicked. With this as context, a row destroyed before the timer fires opens nothing.
        QTimer::singleShot(0, this, [row = m_row, open = m_open] { openRow(row, open); });
    }

    PortfolioOverview::AppRow m_row;
    // Not owned by the row. The guarded pointer turns null when the HoverKey is destroyed first,
    // which is why the handlers test it.
    QPointer<HoverKey> m_hovered;
    OpenDestination m_open;
};

// A row is one button for assistive technology: its name is the cells' texts, pressing opens it.
class RowAccessible : public QAccessibleWidget
{
public:
    explicit RowAccessible(RowArea* row) : QAccessibleWidget(row, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // The cast holds because the constructor accepts nothing but a RowArea.
        if (name == pressAction())
            static_cast<RowArea*>(widget())->activate();
    }
};

// Qt offers objects of many kinds to an installed factory, and null leaves an object to the
// others. The test is a dynamic_cast because RowArea has no Q_OBJECT, so neither qobject_cast nor
// the class name can tell it from a plain QWidget.
QAccessibleInterface* rowAccessible(const QString&, QObject* object)
{
    if (auto* row = dynamic_cast<RowArea*>(object))
        return new RowAccessible(row);
    return nullptr;
}

// The icon that grows a little while its row is hovered.
class RowIcon : public QWidget
{
public:
    RowIcon(const TrackedApp& app, QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(kIconSize + 4, kIconSize + 4);
        m_icon = new AppIcon(app, kIconSize, this);
        // (38 − 34) / 2: the same place applyScale() gives at scale 1.
        m_icon->move(2, 2);
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(Animation::curve());
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { applyScale(value.toReal()); });
    }

    void setGrown(bool grown)
    {
        const qreal target = grown && !Motion::reduced() ? 1.06 : 1.0;
        // Stopping keeps the scale reached so far, so a pointer that leaves halfway through the
        // growth shrinks the icon from there without a jump.
        m_animation->stop();
        // An icon that isn't on screen takes its end size at once, as it does when the duration
        // comes out as 0.
        const int duration = isVisible() ? Motion::duration(Animation::hoverMs) : 0;
        if (duration == 0 || qFuzzyCompare(target, m_scale)) {
            applyScale(target);
            return;
        }
        m_animation->setDuration(duration);
        m_animation->setStartValue(m_scale);
        m_animation->setEndValue(target);
        m_animation->start();
    }

private:
    void applyScale(qreal scale)
    {
        m_scale = scale;
        // At scale 1.06 the size is 36 and the offset (38 − 36) / 2 = 1, so the icon grows evenly
        // around its centre and the row's layout doesn't move.
        const int size = qRound(kIconSize * scale);
        m_icon->setGeometry((width() - size) / 2, (height() - size) / 2, size, size);
    }

    QWidget* m_icon;
    QVariantAnimation* m_animation;
    qreal m_scale = 1.0;
};

// The table's grid, whose first column stays at the view's leading edge while the table
// scrolls sideways: the other cells pass under it.
class PinnedColumnGrid : public QGridLayout
{
public:
    using QGridLayout::QGridLayout;

    // How far the table is scrolled sideways.
    void setPinOffset(int offset)
    {
        if (offset == m_offset)
            return;
        m_offset = offset;
        pinFirstColumn();
    }
    int pinOffset() const { return m_offset; }

    void setGeometry(const QRect& rect) override
    {
        // The base class puts the cells back at their unscrolled places, so the pin has to be
        // applied again after it.
        QGridLayout::setGeometry(rect);
        pinFirstColumn();
    }

private:
    void pinFirstColumn()
    {
        // The first column starts at the leading edge; a right-to-left table scrolls whole.
        const QWidget* holder = parentWidget();
        if (holder && holder->layoutDirection() == Qt::RightToLeft)
            return;
        // Scrolling moves the whole grid to the left by the offset; moving the first column right
        // by as much keeps it still in the view.
        const int left = contentsRect().left() + m_offset;
        // With a first column 200 wide, spacing 20 and an offset of 60, the pinned part ends at
        // 280. A cell 90 wide that starts at 220 then has a cut of 60 and shows its last 30
        // pixels.
        const int pinnedRight = left + cellRect(0, 0).width() + horizontalSpacing();
        for (int i = 0; i < count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            getItemPosition(i, &row, &column, &rows, &columns);
            QWidget* cell = itemAt(i)->widget();
            // Dividers and row areas span all columns and stay where the layout put them.
            if (!cell || columns != 1)
                continue;
            if (column == 0) {
                cell->move(left, cell->y());
                // Once scrolled, the first column has to lie above the cells that pass under it.
                if (m_offset > 0)
                    cell->raise();
                continue;
            }
            // A cell passing under the pinned column shows only beside it.
            const int cut = pinnedRight - cell->x();
            // A cell that is covered whole gets a one-pixel mask outside its own area, since Qt
            // takes an empty region to mean no mask and would show the cell in full.
            if (m_offset == 0 || cut <= 0)
                cell->clearMask();
            else if (cut >= cell->width())
                cell->setMask(QRegion(-1, -1, 1, 1));
            else
                cell->setMask(QRegion(cell->rect().adjusted(cut, 0, 0, 0)));
        }
    }

    int m_offset = 0;
};

// Lets the table scroll sideways in a window too narrow for its columns, instead of widening
// the page. Only a sideways wheel (or Shift with the wheel) moves it; an upright wheel scrolls
// the page the table is on.
class TableScroller : public QScrollArea
{
public:
    // onResize runs on each change of size and may change how tall the table wants to be.
    TableScroller(QWidget* table, std::function<void()> onResize) : m_onResize(std::move(onResize))
    {
        setObjectName(QStringLiteral("appsTableScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        // The scroll area takes ownership of the table here and switches its background filling
        // on, so switching it off has to come afterwards.
        setWidget(table);
        // The card shows through.
        table->setAutoFillBackground(false);
        fitHeight();
        // The bar's value is the number of pixels the table has moved, which is what the pinned
        // column has to make up for.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [table](int value) {
            if (auto* grid = dynamic_cast<PinnedColumnGrid*>(table->layout()))
                grid->setPinOffset(value);
        });
    }

    QSize sizeHint() const override { return {widget()->sizeHint().width(), height()}; }
    // A minimum width of 0 lets the page become narrower than the table; the columns that don't
    // fit are reached by scrolling.
    QSize minimumSizeHint() const override { return {0, height()}; }

    // Sets the height to that of the whole table, plus the sideways bar when the columns don't
    // fit. There is no upright bar, so with a smaller height the bottom rows would be out of
    // reach.
    void fitHeight()
    {
        const bool narrow = widget()->minimumSizeHint().width() > width();
        setFixedHeight(widget()->sizeHint().height() + (narrow ? horizontalScrollBar()->sizeHint().height() : 0));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The order matters: the callback may break the heads onto more lines or join them again,
        // and fitHeight() has to measure the table after that.
        QScrollArea::resizeEvent(event);
        if (m_onResize)
            m_onResize();
        fitHeight();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        QPoint delta = event->angleDelta();
        QPoint pixels = event->pixelDelta();
        // Shift swaps the axes: an upright turn of (0, 120) counts as (120, 0) and moves the table
        // sideways.
        if (event->modifiers() & Qt::ShiftModifier) {
            delta = delta.transposed();
            pixels = pixels.transposed();
        }
        // The larger axis wins: (30, 120) is left to the page, (120, 30) moves the table, and
        // equal parts count as sideways.
        if (delta.x() == 0 || std::abs(delta.y()) > std::abs(delta.x())) {
            // Left to the page.
            event->ignore();
            return;
        }
        // The bar gets an event with the upright part removed. Shift is taken out as well, because
        // a Qt scroll bar moves by pages while it is held.
        QWheelEvent sideways(event->position(), event->globalPosition(), QPoint(pixels.x(), 0), QPoint(delta.x(), 0),
                             event->buttons(), event->modifiers() & ~Qt::ShiftModifier, event->phase(),
                             event->inverted(), event->source());
        QCoreApplication::sendEvent(horizontalScrollBar(), &sideways);
        // Takes over the bar's answer, so a movement the bar doesn't accept goes on to the page.
        event->setAccepted(sideways.isAccepted());
    }

private:
    std::function<void()> m_onResize;
};

// Colour emoji glyphs are decoded from PNG every time text is measured or drawn; a table of 50
// rows shows the same few flags hundreds of times, so each is drawn once.
const QPixmap& flagImage(const QString& flag, const QFont& font, qreal dpr)
{
    // The key holds everything the picture depends on: the text, the font, the pixel ratio and the
    // ink colour. A change of any of them draws a new image beside the old one. Use the returned
    // reference before the next call, since an insert can move the values in the hash.
    static QHash<QString, QPixmap> drawn;
    const QColor ink = Palette::ink();
    const QString key = flag + u'|' + font.key() + u'|' + QString::number(dpr) + u'|' + ink.name();
    const auto found = drawn.constFind(key);
    if (found != drawn.constEnd())
        return *found;
    const QFontMetricsF fm(font);
    const QSizeF size(std::ceil(fm.horizontalAdvance(flag)), std::ceil(fm.height()));
    // A flag 17 by 20 at a pixel ratio of 2 takes 34 by 40 pixels. The lower bound of 1 matters
    // for a text without width, which would otherwise give a null pixmap that can't be painted on.
    QPixmap image((size * dpr).toSize().expandedTo(QSize(1, 1)));
    // Set before painting, so that the rectangle and font below are measured in logical pixels.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(ink); // seen only where the font has no flag and draws the letters
        p.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, flag);
    }
    return *drawn.insert(key, image);
}

// Null when no stored app has this id; makeRow() then builds the row without an icon.
std::shared_ptr<TrackedApp> storedApp(const Rows<TrackedApp>& apps, const QString& appleID)
{
    for (const auto& app : apps) {
        if (app->appleID == appleID)
            return app;
    }
    return nullptr;
}

} // namespace

// A row opens on the lifetime tab of its app. Without a function to open destinations it does
// nothing.
void openRow(const PortfolioOverview::AppRow& row, const OpenDestination& open)
{
    if (open)
        open(Destination{SidebarItem::app(row.id), AppTab::lifetime});
}

MarketFlag::MarketFlag(const QString& rowID, const PortfolioOverview::Market& market, bool byProceeds,
                       HoverKey* hovered, QWidget* parent)
    : QWidget(parent), m_hovered(hovered)
{
    setObjectName(QStringLiteral("marketFlag"));
    setFont(Fonts::sectionTitle());
    // Comes before the connection because hoverChanged() compares against the key that is set
    // here.
    setMarket(rowID, market, byProceeds);
    if (m_hovered)
        connect(m_hovered, &HoverKey::keyChanged, this, &MarketFlag::hoverChanged);
}

void MarketFlag::setMarket(const QString& rowID, const PortfolioOverview::Market& market, bool byProceeds)
{
    const QString flag = marketFlag(market.country);
    // Size and picture depend on the flag alone, so a new share for the same country needs no
    // repaint.
    if (flag != m_flag) {
        m_flag = flag;
        updateGeometry();
        update();
    }
    // The row's id is part of the key because several rows can show the same country, and just the
    // flag under the pointer may open its popup.
    m_key = rowID + u'|' + market.country;
    m_name = regionName(market.country);
    m_share = marketShareText(market.share, byProceeds);
    setAccessibleName(m_name + QStringLiteral(" · ") + m_share);
    // The popup is made again with the new texts.
    retireWidget(m_popover);
    m_popover = nullptr;
    // A flag whose popup was open gets a new one right away, without waiting for the pointer to
    // move.
    if (m_hovered && m_hovered->key() == m_key)
        hoverChanged();
}

MarketFlag::~MarketFlag()
{
    // The popup is a window of its own without a parent, so no other widget deletes it.
    delete m_popover;
}

QFrame* MarketFlag::popover() const
{
    return m_popover && m_popover->isVisible() ? m_popover.data() : nullptr;
}

QSize MarketFlag::sizeHint() const
{
    const QPixmap& image = flagImage(m_flag, font(), devicePixelRatioF());
    // Two pixels wider than the picture; paintEvent() centres it, which leaves one on either side.
    return (image.deviceIndependentSize() + QSizeF(2, 0)).toSize();
}

void MarketFlag::paintEvent(QPaintEvent*)
{
    const QPixmap& image = flagImage(m_flag, font(), devicePixelRatioF());
    const QSizeF size = image.deviceIndependentSize();
    QPainter p(this);
    p.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), image);
}

void MarketFlag::enterEvent(QEnterEvent* event)
{
    if (m_hovered)
        m_hovered->setKey(m_key);
    QWidget::enterEvent(event);
}

void MarketFlag::leaveEvent(QEvent* event)
{
    if (m_hovered && m_hovered->key() == m_key)
        m_hovered->clear();
    QWidget::leaveEvent(event);
}

// Runs for each change of the shared key, in each connected flag: the one whose key matches shows
// its popup and the others hide theirs. That way moving from flag to flag leaves one popup open.
void MarketFlag::hoverChanged()
{
    const bool shown = m_hovered && m_hovered->key() == m_key;
    if (!shown) {
        if (m_popover)
            m_popover->hide();
        return;
    }
    if (!m_popover) {
        // Made on first use, so flags nobody points at cost no window. The window type and the two
        // settings below keep the keyboard focus where it is.
        m_popover = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_popover->setObjectName(QStringLiteral("flagPopover"));
        m_popover->setAttribute(Qt::WA_ShowWithoutActivating);
        m_popover->setFocusPolicy(Qt::NoFocus);
        m_popover->setAutoFillBackground(true);
        QPalette palette = m_popover->palette();
        palette.setColor(QPalette::Window, Palette::surface());
        m_popover->setPalette(palette);
        m_popover->setFrameShape(QFrame::Box);
        auto* column = new QVBoxLayout(m_popover);
        column->setContentsMargins(10, 6, 10, 6);
        column->setSpacing(1);
        auto* name = new PlainLabel(m_name);
        QFont semibold = Fonts::detail();
        semibold.setWeight(QFont::DemiBold);
        name->setFont(semibold);
        name->setObjectName(QStringLiteral("flagName"));
        column->addWidget(name, 0, Qt::AlignHCenter);
        auto* share = new PlainLabel(m_share);
        share->setObjectName(QStringLiteral("flagShare"));
        share->setFont(Fonts::tabular(FontRole::detail));
        share->setColor(PaletteColor::inkSecondary);
        column->addWidget(share, 0, Qt::AlignHCenter);
    }
    // The popup needs its final width before it can be centred: 100 wide under a flag 20 wide, it
    // starts 40 pixels to the left of the flag's edge. It sits 4 pixels below the flag.
    m_popover->adjustSize();
    const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
    m_popover->move(below.x() - m_popover->width() / 2, below.y() + 4);
    m_popover->show();
}

// The widgets of one app's row; they stay while the app does.
struct AppsTable::Row
{
    QFrame* divider = nullptr;
    RowArea* area = nullptr;
    QWidget* app = nullptr;
    // Null when the app wasn't among the stored ones as the row was made.
    RowIcon* icon = nullptr;
    PlainLabel* name = nullptr;
    QList<NumberCell*> numbers; // Proceeds to Sessions a day
    QWidget* markets = nullptr;
    PlainLabel* noMarkets = nullptr;
    QList<MarketFlag*> flags;

    // In column order, one cell for each column: the app, the six numbers and the markets.
    // setRows() places them by that index.
    QList<QWidget*> cells() const
    {
        QList<QWidget*> all{app};
        for (NumberCell* number : numbers)
            all.append(number);
        all.append(markets);
        return all;
    }
};

AppsTable::AppsTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appsTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QWidget* title = sectionTitle(QStringLiteral("Apps"), QString());
    // setRows() writes straight to this label, so the object name here has to match the one
    // sectionTitle() gives.
    m_subtitle = title->findChild<PlainLabel*>(QStringLiteral("sectionSubtitle"));
    column->addWidget(title);

    auto* gridHolder = new QWidget;
    m_grid = new PinnedColumnGrid(gridHolder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(kColumnSpacing);
    m_grid->setVerticalSpacing(0);
    // Grid row 0 holds the heads and row 1 is an empty gap of 8 pixels; the apps start at row 2.
    m_grid->setRowMinimumHeight(1, 8);
    m_grid->setColumnStretch(0, 1);
    m_scroller = new TableScroller(gridHolder, [this] { fitHeads(); });
    column->addWidget(cardStyle(m_scroller));

    // A static initialiser runs once in the program, so the factory is installed a single time
    // however many tables are made.
    static const bool factory = [] {
        QAccessible::installFactory(rowAccessible);
        return true;
    }();
    Q_UNUSED(factory);
}

// Defined here because destroying the rows needs the complete Row type, which the header doesn't
// have.
AppsTable::~AppsTable() = default;

// Brings the table to the given rows and can be called again on the same table. Widgets of apps
// that are gone are retired, while those of apps that stay are taken out of the grid, refilled and
// put back in the new order. Keeping them is what lets figures roll from their old values to the
// new ones.
void AppsTable::setRows(const PortfolioOverview& overview, const QList<PortfolioOverview::AppRow>& rows,
                        const AppsTableInputs& in)
{
    m_subtitle->setText(appsSubtitle(overview));
    // The heads carry the order they were made with, both in their carets and in their click
    // handlers, so a different order needs new ones.
    if (m_heads.isEmpty() || m_headsOrder != in.order) {
        for (QWidget* head : std::as_const(m_heads))
            retireWidget(head);
        m_heads.clear();
        for (int c = 0; c < kColumns; ++c) {
            QWidget* head = headWidget(heads()[c], columnAlignment(c), in);
            m_grid->addWidget(head, 0, c, columnAlignment(c));
            m_heads.append(head);
        }
        m_headsOrder = in.order;
        m_brokenHeads = false;
    }

    QSet<QString> ids;
    for (const PortfolioOverview::AppRow& row : rows)
        ids.insert(row.id);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row& row = *it->second;
        if (ids.contains(it->first)) {
            // Taking a widget out of the layout neither deletes nor hides it; it stays a child of
            // the holder until it is added again below.
            m_grid->removeWidget(row.divider);
            m_grid->removeWidget(row.area);
            for (QWidget* cell : row.cells())
                m_grid->removeWidget(cell);
            ++it;
            continue;
        }
        retireWidget(row.divider);
        retireWidget(row.area);
        for (QWidget* cell : row.cells())
            retireWidget(cell);
        // A Row holds plain pointers and deletes nothing itself, so its widgets have to be retired
        // before the entry goes. erase() returns the next entry, which keeps the loop valid.
        it = m_rows.erase(it);
    }

    // Rows of apps new to a table on screen fade in; the others keep their widgets.
    const bool fadeNew = !m_rows.empty() && isVisible();
    // An app takes two grid rows, the divider and then the area with the cells: the first app has
    // 2 and 3, the second 4 and 5.
    int r = 2;
    for (const PortfolioOverview::AppRow& appRow : rows) {
        // Makes an empty entry for an id that isn't there yet. Ids have to differ between rows, or
        // two rows would share one set of widgets.
        std::unique_ptr<Row>& row = m_rows[appRow.id];
        if (!row) {
            row = makeRow(appRow, in);
            if (fadeNew) {
                for (QWidget* cell : row->cells())
                    fadeIn(cell);
            }
        }
        fillRow(*row, appRow, overview, in);
        m_grid->addWidget(row->divider, r++, 0, 1, kColumns);
        m_grid->addWidget(row->area, r, 0, 1, kColumns);
        const QList<QWidget*> cells = row->cells();
        for (int c = 0; c < kColumns; ++c) {
            // The App column takes the width the others leave, so its cell fills it.
            if (c == 0)
                m_grid->addWidget(cells[c], r, c);
            else
                m_grid->addWidget(cells[c], r, c, columnAlignment(c));
        }
        ++r;
    }
    // The width the heads need on one line, measured with them on one line.
    showHeadTitles(false);
    m_oneLineWidth = m_scroller->widget()->minimumSizeHint().width();
    fitHeads();
    // Lays the grid out now instead of on the next pass of the event loop, so that fitHeight()
    // measures the new content.
    m_grid->activate();
    static_cast<TableScroller*>(m_scroller)->fitHeight();
}

// Runs after each resize and at the end of setRows(). With a one-line width of 900, a view 899
// wide breaks the heads and one 900 wide doesn't.
void AppsTable::fitHeads()
{
    // Long heads break onto two lines before the table scrolls sideways; the one-line width
    // decides, so the choice doesn't swing with the heads' own width.
    showHeadTitles(m_oneLineWidth > m_scroller->width());
}

void AppsTable::showHeadTitles(bool broken)
{
    // A resize can arrive before the first setRows(), when there are no heads to change.
    if (broken == m_brokenHeads || m_heads.size() != kColumns)
        return;
    m_brokenHeads = broken;
    m_grid->setHorizontalSpacing(broken ? kNarrowColumnSpacing : kColumnSpacing);
    for (int c = 0; c < kColumns; ++c) {
        const QString title = headTitle(heads()[c], broken);
        // A broken head's info button goes under its title, at the column's side.
        if (auto* box = qobject_cast<QBoxLayout*>(m_heads[c]->layout()); box && heads()[c].info) {
            box->setDirection(broken ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            if (QWidget* info = m_heads[c]->findChild<InfoButton*>())
                box->setAlignment(info, broken ? (columnAlignment(c) & Qt::AlignHorizontal_Mask) : Qt::Alignment());
        }
        // The object names given in headWidget() tell the title from the info button beside it.
        if (auto* button = m_heads[c]->findChild<HoverButton*>(QStringLiteral("sortHead")))
            button->setText(title);
        else if (auto* text = m_heads[c]->findChild<PlainLabel*>(QStringLiteral("plainHead")))
            text->setText(title);
    }
}

// Makes the widgets of a row as children of the grid's holder, without placing them. What lasts as
// long as the row, such as the icon and the hover link, is set here; what changes with the period
// is left to fillRow().
std::unique_ptr<AppsTable::Row> AppsTable::makeRow(const PortfolioOverview::AppRow& appRow,
                                                   const AppsTableInputs& in)
{
    auto row = std::make_unique<Row>();
    QWidget* holder = m_scroller->widget();
    row->divider = new QFrame(holder);
    row->divider->setFixedHeight(1);
    // An ignored width keeps the divider from having a say in how wide the columns become.
    row->divider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->divider->setAutoFillBackground(true);
    QPalette palette = row->divider->palette();
    palette.setColor(QPalette::Window, Palette::hairline());
    row->divider->setPalette(palette);

    // Made before the cells, which puts it beneath them in the stacking order of their shared
    // parent.
    row->area = new RowArea(appRow, in, holder);

    row->app = new QWidget(holder);
    auto* appLine = new QHBoxLayout(row->app);
    appLine->setContentsMargins(0, 6, 0, 6);
    appLine->setSpacing(8);
    if (const auto stored = storedApp(in.apps, appRow.id)) {
        row->icon = new RowIcon(*stored);
        appLine->addWidget(row->icon);
    }
    row->name = new PlainLabel(QString(), FontRole::text);
    row->name->setObjectName(QStringLiteral("rowName"));
    row->name->setMaxLines(1);
    row->name->setColor(PaletteColor::ink);
    // A long name doesn't widen the column: its own width is ignored and the minimum set below is
    // the floor, so it is shortened instead.
    row->name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->name->setMinimumWidth(kNameMinimumWidth);
    appLine->addWidget(row->name, 1, Qt::AlignVCenter);
    // 34 + 4 for the icon's box and 6 + 6 for the margins make 50.
    row->app->setMinimumHeight(kIconSize + 4 + 12); // rows without an icon keep the height of those with one
    // Hovering and clicks pass through to the RowArea beneath, so the row reacts as one surface.
    row->app->setAttribute(Qt::WA_TransparentForMouseEvents);

    for (int c = 1; c < kColumns - 1; ++c) {
        auto* number = new NumberCell;
        number->setParent(holder);
        number->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->numbers.append(number);
    }

    row->markets = new QWidget(holder);
    auto* flags = new QHBoxLayout(row->markets);
    flags->setContentsMargins(0, 0, 0, 0);
    flags->setSpacing(4);
    row->noMarkets = cellText(QStringLiteral("–"), PaletteColor::inkSecondary);
    flags->addWidget(row->noMarkets);

    if (in.hoveredRow) {
        const QString id = appRow.id;
        HoverKey* hovered = in.hoveredRow;
        PlainLabel* name = row->name;
        RowIcon* icon = row->icon;
        // Runs from the HoverKey's own signal and once below, so the plain pointer is valid
        // whenever it is used. With the name as context the connection ends with the row, and the
        // icon shares the name's parent.
        const auto update = [name, icon, hovered, id] {
            const bool on = hovered->key() == id;
            name->setColor(on ? PaletteColor::teal : PaletteColor::ink);
            if (icon)
                icon->setGrown(on);
        };
        QObject::connect(hovered, &HoverKey::keyChanged, name, update);
        // A row made while its key is already set starts out highlighted.
        update();
    }
    return row;
}

void AppsTable::fillRow(Row& row, const PortfolioOverview::AppRow& appRow, const PortfolioOverview& overview,
                        const AppsTableInputs& in)
{
    const icu::Locale& locale = in.locale;
    row.area->setRow(appRow);
    row.name->setText(appRow.name);
    row.app->setToolTip(plainToolTip(QStringLiteral("Open ") + appRow.name));

    // By index: 0 proceeds, 1 first-time downloads, 2 revenue per download, 3 refunds, 4 rating, 5
    // sessions a day. The order has to follow heads(), whose first entry is the App column.
    NumberCell* const* number = row.numbers.constData();
    // The argument is the number of decimals: 0 for proceeds and refunds, 2 for the much smaller
    // revenue per download.
    const auto money = [&overview, &locale](int places) { return moneyFormat(overview.base, places, locale); };
    // Proceeds that leave unconverted sales out show their converted part, marked with what it
    // leaves out and without a change against a whole; "–" only when nothing converted.
    if (appRow.noneConverted()) {
        number[0]->setText(QStringLiteral("–"), PaletteColor::inkSecondary);
        number[2]->setText(QStringLiteral("–"), PaletteColor::inkSecondary);
    } else {
        number[0]->set(appRow.proceeds, money(0), appRow.unconverted.isEmpty() ? appRow.previousProceeds : std::nullopt,
                       locale);
        number[2]->set(appRow.revenuePerDownload(), money(2), std::nullopt, locale);
    }
    if (!appRow.unconverted.isEmpty()) {
        number[0]->markLeftOut(appRow.unconverted);
        number[2]->markLeftOut(appRow.unconverted);
    }
    number[1]->set(double(appRow.downloads), countFormat(locale),
                   appRow.previousDownloads ? std::optional(double(*appRow.previousDownloads)) : std::nullopt, locale);
    if (appRow.refunds > 0)
        number[3]->set(appRow.refunds, money(0), std::nullopt, locale, PaletteColor::rust);
    else
        number[3]->setText(QStringLiteral("–"), PaletteColor::inkSecondary);
    // Applies under a dash as well: when no refund could be converted, the cell shows "–" above
    // the currencies it leaves out.
    if (!appRow.refundsUnconverted.isEmpty())
        number[3]->markLeftOut(appRow.refundsUnconverted);
    // Shown as a finished text because it holds two numbers, the rating and the count of ratings,
    // where a roll has one.
    number[4]->setText(ratingText(appRow, locale), appRow.rating ? PaletteColor::ink : PaletteColor::inkSecondary);
    if (appRow.sessionsPerDay)
        number[5]->set(*appRow.sessionsPerDay, [locale](double value) { return oneDecimal(value, locale); },
                       appRow.previousSessionsPerDay, locale);
    else
        number[5]->setText(QStringLiteral("–"), PaletteColor::inkSecondary);

    // Flags are reused by position. Going from three markets to two retires the last flag and
    // gives the first two their new countries and shares.
    while (row.flags.size() > appRow.markets.size())
        retireWidget(row.flags.takeLast());
    for (qsizetype i = 0; i < appRow.markets.size(); ++i) {
        const PortfolioOverview::Market& market = appRow.markets[i];
        if (i < row.flags.size()) {
            row.flags[i]->setMarket(appRow.id, market, appRow.marketsByProceeds);
            continue;
        }
        auto* flag = new MarketFlag(appRow.id, market, appRow.marketsByProceeds, in.hoveredFlag);
        row.markets->layout()->addWidget(flag);
        row.flags.append(flag);
    }
    row.noMarkets->setVisible(appRow.markets.isEmpty());
    // The row beneath takes the pointer; only the flags keep it.
    row.markets->setAttribute(Qt::WA_TransparentForMouseEvents, appRow.markets.isEmpty());

    // Gathered after all cells are filled, so the accessible name matches what the row ends on.
    // Flags carry accessible names of their own, so the markets add a text here just when there
    // are none.
    QStringList texts{appRow.name};
    for (const NumberCell* cell : std::as_const(row.numbers))
        cell->appendTexts(texts);
    if (appRow.markets.isEmpty())
        texts.append(row.noMarkets->text());
    row.area->setCellTexts(texts);
}

// The table comes back without a parent, so the caller has to place it in a layout or under a
// widget that will own it.
AppsTable* appsTable(const PortfolioOverview& overview, const QList<PortfolioOverview::AppRow>& rows,
                     const AppsTableInputs& in)
{
    auto* table = new AppsTable;
    table->setRows(overview, rows, in);
    return table;
}

} // namespace qf
