/*
 * Keeps a vertical list of widgets built just as far as the scroll position needs. A reset empties
 * the layout, installs new callbacks and calls fill, which appends rows until their summed height
 * reaches a target; scrolling and viewport resizes call fill again. Rows hold layout positions 0
 * to m_made - 1 with one stretch item after them, so a row's index is also its layout index.
 */
#include "dashboard/sheets/LazyColumn.h"

#include "ui/widgets/PageLifecycle.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kPadding = 4;

} // namespace

LazyColumn::LazyColumn(QWidget* parent) : QScrollArea(parent), m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet's colour shows through the list.
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, kPadding, 0, kPadding);
    m_rows->setSpacing(2 * kPadding);
    m_rows->addStretch(1);
    setWidget(m_content);
    viewport()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::fill);
}

void LazyColumn::reset(int count, MakeRow make, RowKey key)
{
    // Typing in a search mostly shows again rows just made; making each anew took a frame or two.
    const bool keep = key && m_keys.size() == m_made;
    // Rows are taken from the end, so m_made stays the layout index of the row in hand. Of old
    // rows sharing a key, the last is spared and the others are retired.
    while (m_made > 0) {
        --m_made;
        QLayoutItem* item = m_rows->takeAt(m_made);
        if (keep && !m_spare.contains(m_keys[m_made]))
            m_spare.insert(m_keys[m_made], item->widget());
        else
            retireWidget(item->widget());
        delete item;
    }
    m_keys.clear();
    m_make = std::move(make);
    m_key = std::move(key);
    m_count = count;
    m_madeHeight = kPadding;
    // Moving the bar emits valueChanged and so runs fill at once, which is why callbacks, count
    // and height are set before it. A bar already at 0 emits nothing, hence the explicit call.
    verticalScrollBar()->setValue(0);
    fill();
    for (QWidget* unused : std::as_const(m_spare))
        retireWidget(unused);
    m_spare.clear();
}

QWidget* LazyColumn::row(int index) const
{
    return index >= 0 && index < m_made ? m_rows->itemAt(index)->widget() : nullptr;
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::Resize)
        fill();
    return QScrollArea::eventFilter(watched, event);
}

void LazyColumn::fill()
{
    // Rows reach a screen beyond the bottom of the view, so the scroll bar always has more to give.
    const int wanted = verticalScrollBar()->value() + 2 * viewport()->height();
    const int width = viewport()->width();
    while (m_made < m_count && m_madeHeight < wanted) {
        const qint64 key = m_key ? m_key(m_made) : 0;
        QWidget* made = m_key ? m_spare.take(key) : nullptr;
        if (!made)
            made = m_make(m_made);
        if (m_key)
            m_keys.append(key);
        m_rows->insertWidget(m_made, made);
        ++m_made;
        // In a view 300 high at the top, wanted is 600: rows 52 high add 60 each to the initial 4,
        // so the tenth brings 604 and ends the loop.
        m_madeHeight += (made->hasHeightForWidth() ? made->heightForWidth(width) : made->sizeHint().height()) + 2 * kPadding;
    }
}

} // namespace qf
