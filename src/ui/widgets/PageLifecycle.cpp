#include "ui/widgets/PageLifecycle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace qf {
namespace {

QLayout* layoutHolding(QLayout* layout, QWidget* widget)
{
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* inner = layout->itemAt(i)->layout()) {
            if (QLayout* found = layoutHolding(inner, widget))
                return found;
        }
    }
    return nullptr;
}

} // namespace

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) {
        if (QLayout* holder = layoutHolding(parent->layout(), widget))
            holder->removeWidget(widget);
    }
    // As deleteLater, but behind the paint the hide asked for: a large page takes a while to
    // delete, and the new one's first frame needn't wait for it.
    QCoreApplication::postEvent(widget, new QDeferredDeleteEvent, Qt::LowEventPriority);
}

void retireLayoutContents(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            retireWidget(widget);
        else if (QLayout* inner = item->layout())
            retireLayoutContents(inner);
        delete item;
    }
}

} // namespace qf
