/*
 * Builds a vertically scrolling page around one centred column. The scroll area holds a canvas
 * that paints the background and the icon's glow, and the canvas's own layout gives the column its
 * width and asks it for the matching height, so wrapped text makes the page taller instead of
 * wider. The constructor fills the column once, from the header down to the step caption; after
 * that only resizing and painting happen here.
 */
#include "setup/StartPage.h"

#include "setup/StartBlocks.h"
#include "setup/WrappingLabel.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SoftShadow.h"

#include <QBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace qf {

namespace {

constexpr int kIconSize = 72;
// 72 * 14.4 / 64 = 16.2; being a ratio, it follows a change of kIconSize.
constexpr qreal kIconRadius = kIconSize * 14.4 / 64; // the icon's own rounded corners
constexpr int kLineWidth = 480;

// Places one column at most `maximum` wide, centred, padded 32 at the sides and 48 at the
// ends, in a page at least 480 high with the column centred in it. One routine measures and
// places, so the height asked for is the height used.
class ColumnLayout : public QLayout
{
public:
    ColumnLayout(int maximum, QWidget* parent) : QLayout(parent), m_maximum(maximum)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // The layout owns the item. For a widget that is only the wrapper; the widget itself belongs
    // to its parent.
    ~ColumnLayout() override { delete m_item; }

    void addItem(QLayoutItem* item) override
    {
        // There is one slot, so adding a second item replaces the first.
        delete m_item;
        m_item = item;
    }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int index) override
    {
        if (index != 0)
            return nullptr;
        QLayoutItem* item = m_item;
        // The caller owns the item from here; a pointer left behind would be deleted again by the
        // destructor.
        m_item = nullptr;
        return item;
    }
    int count() const override { return m_item ? 1 : 0; }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Measures without moving anything. The zero height is harmless, because place reads only the
    // position and width of the rectangle.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false).height(); }

    QSize sizeHint() const override
    {
        // A column that hints 700 under a maximum of 560 asks for 560 + 2 * 32 = 624, and its
        // height is then measured for that width.
        const int hint = m_item ? qMin(m_item->sizeHint().width(), m_maximum) : 0;
        const int width = hint + 2 * StartPage::kSidePadding;
        return {width, heightForWidth(width)};
    }
    // The height that goes with a width comes from heightForWidth; measured at the narrowest
    // width it would hold every wider page needlessly tall.
    QSize minimumSize() const override
    {
        const QSize item = m_item ? m_item->minimumSize() : QSize();
        return {item.width() + 2 * StartPage::kSidePadding,
                qMax(StartPage::kMinimumHeight, item.height() + 2 * StartPage::kEndPadding)};
    }

    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    // The page's rectangle for the width of `rect`; sets the column's geometry when apply.
    QRect place(const QRect& rect, bool apply) const
    {
        // A page 400 wide leaves 400 - 64 = 336 for the column; below 64 the width stops at 0
        // instead of going negative.
        const int columnWidth = qMax(0, qMin(m_maximum, rect.width() - 2 * StartPage::kSidePadding));
        int columnHeight = 0;
        if (m_item) {
            columnHeight = m_item->hasHeightForWidth() ? m_item->heightForWidth(columnWidth)
                                                       : m_item->sizeHint().height();
        }
        // A column 300 high needs only 396, so the page takes 480 and the column starts at 90; one
        // 600 high gives 696 and starts at 48.
        const int height = qMax(StartPage::kMinimumHeight, columnHeight + 2 * StartPage::kEndPadding);
        if (apply && m_item) {
            // Centred in the computed height, not in that of the rectangle, so a taller viewport
            // doesn't move the column down.
            const int top = rect.top() + (height - columnHeight) / 2;
            const int left = rect.left() + (rect.width() - columnWidth) / 2;
            m_item->setGeometry(QRect(left, top, columnWidth, columnHeight));
        }
        return {rect.left(), rect.top(), rect.width(), height};
    }

    QLayoutItem* m_item = nullptr;
    int m_maximum;
};

// The scrolled page: the background, and the icon's soft teal glow, which reaches past the
// icon's own widget.
class PageCanvas : public QWidget
{
public:
    using QWidget::QWidget;

    void setIcon(QWidget* icon) { m_icon = icon; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::background());
        if (!m_icon)
            return;
        // The canvas draws the glow because a widget can't paint outside its own rectangle, and a
        // parent paints before its children, so the icon lands on top. The position is read at
        // each paint and therefore follows the layout. The icon must be a descendant of the canvas
        // for mapTo to work.
        const QRectF frame(m_icon->mapTo(this, QPoint(0, 0)), QSizeF(m_icon->size()));
        QPainterPath shape;
        shape.addRoundedRect(frame, kIconRadius, kIconRadius);
        p.setRenderHint(QPainter::Antialiasing);
        paintSoftShadow(p, shape, Palette::teal(), 0.35, 22, QPointF(0, 0));
    }

private:
    // Not owned; it turns null if the icon is destroyed, and then only the background is painted.
    QPointer<QWidget> m_icon;
};

class AppIconView : public QWidget
{
public:
    explicit AppIconView(QWidget* parent) : QWidget(parent) { setFixedSize(kIconSize, kIconSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        appIcon().paint(&p, rect());
    }
};

} // namespace

StartPage::StartPage(int width, const QString& title, const QString& line, const std::optional<QString>& footer,
                     const std::optional<QString>& step, QWidget* content, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("startPage"));
    setFrameShape(QFrame::NoFrame);
    // Lets the canvas follow the viewport's width, which is what makes the layout's height for
    // that width count.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* canvas = new PageCanvas;
    canvas->setObjectName(QStringLiteral("startPageCanvas"));
    auto* page = new ColumnLayout(width, canvas);

    m_column = new QWidget(canvas);
    m_column->setObjectName(QStringLiteral("startColumn"));
    page->addWidget(m_column);
    auto* stack = new QVBoxLayout(m_column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(28);

    auto* header = new QVBoxLayout;
    header->setSpacing(14);
    auto* icon = new AppIconView(m_column);
    canvas->setIcon(icon);
    header->addWidget(icon, 0, Qt::AlignHCenter);
    auto* titleLabel = new PlainLabel(title, FontRole::display, m_column);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    header->addWidget(titleLabel);
    auto* lineLabel = new WrappingLabel(line, FontRole::text, m_column);
    lineLabel->setObjectName(QStringLiteral("pageLine"));
    lineLabel->setColor(PaletteColor::inkSecondary);
    lineLabel->setAlignment(Qt::AlignCenter);
    // The line stays at most 480 wide even when the column is wider.
    lineLabel->setMaximumWidth(kLineWidth);
    header->addWidget(lineLabel, 0, Qt::AlignHCenter);
    stack->addLayout(header);

    if (content) {
        // The column takes ownership of the content; a null content adds neither a widget nor a
        // gap.
        content->setParent(m_column);
        stack->addWidget(content);
    }
    if (footer)
        stack->addWidget(new StartFooter(*footer, m_column));
    if (step) {
        auto* caption = new PlainLabel(*step, FontRole::detail, m_column);
        caption->setObjectName(QStringLiteral("stepCaption"));
        caption->setColor(PaletteColor::inkSecondary);
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        stack->addWidget(caption);
    }
    // Comes after the canvas has its layout and children, as QScrollArea requires, and hands the
    // canvas over to the scroll area.
    setWidget(canvas);
    viewport()->setAutoFillBackground(false);
}

} // namespace qf
