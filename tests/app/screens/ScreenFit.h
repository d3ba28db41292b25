#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace qf::test {

// The emulated screen, as "1280x720".
inline QString screenName()
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

inline QString describe(const QWidget* widget)
{
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text().left(40);
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName() +
           QStringLiteral(" \"") + text + QLatin1Char('"');
}

// A control the user can get at: no ancestor cuts it off, except a scroll area that scrolls it
// into view (in the directions it scrolls).
inline bool reachable(const QWidget* control, const QWidget* window)
{
    QRect r = control->rect();
    const QWidget* w = control;
    while (w != window) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            return false;
        r.translate(w->pos());
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            const QRect view = parent->rect();
            const bool across = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const bool down = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            if (!across && (r.left() < view.left() || r.right() > view.right()))
                return false;
            if (!down && (r.top() < view.top() || r.bottom() > view.bottom()))
                return false;
            r = r.intersected(view).isEmpty() ? QRect(view.topLeft(), QSize(1, 1)) : r.intersected(view);
        } else if (!parent->rect().contains(r)) {
            return false;
        }
        w = parent;
    }
    return true;
}

// The part of the widget its ancestors leave on screen, in the window's coordinates.
inline QRect visibleRect(const QWidget* widget, const QWidget* window)
{
    QRect r(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        r = r.intersected(QRect(w->mapTo(window, QPoint()), w->size()));
    return r;
}

// The window's visible controls and texts.
inline QList<QWidget*> shownParts(QWidget& window)
{
    QList<QWidget*> parts;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->window() != &window || w->size().isEmpty())
            continue;
        const auto* label = qobject_cast<QLabel*>(w);
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || (label && !label->text().isEmpty()))
            parts.append(w);
    }
    return parts;
}

// What is wrong with the window on its screen: past the screen's available area, a control out
// of reach, two parts drawn over each other. Empty when nothing is.
inline QStringList fitProblems(QWidget& window, bool overlaps = true)
{
    QStringList problems;
    const QRect area = window.screen()->availableGeometry();
    if (window.frameGeometry().width() > area.width() || window.frameGeometry().height() > area.height())
        problems.append(QStringLiteral("window %1x%2 larger than the screen's %3x%4")
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(area.width())
                            .arg(area.height()));
    const QList<QWidget*> parts = shownParts(window);
    for (QWidget* part : parts) {
        if ((qobject_cast<QAbstractButton*>(part) || qobject_cast<QLineEdit*>(part)) && !reachable(part, &window))
            problems.append(QStringLiteral("out of reach: ") + describe(part));
    }
    for (qsizetype i = 0; overlaps && i < parts.size(); ++i) {
        for (qsizetype j = i + 1; j < parts.size(); ++j) {
            QWidget* a = parts[i];
            QWidget* b = parts[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (visibleRect(a, &window).intersects(visibleRect(b, &window)))
                problems.append(QStringLiteral("overlap: ") + describe(a) + QStringLiteral(" / ") + describe(b));
        }
    }
    return problems;
}

} // namespace qf::test
