#include "ui/widgets/CloseShortcuts.h"

#include <QDialog>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

namespace qf {

void addCloseShortcuts(QWidget* window)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
        // A dialog handles Escape itself.
        if (keys == QKeySequence(Qt::Key_Escape) && qobject_cast<QDialog*>(window))
            continue;
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, [window] {
            // The window may delete itself on close: not inside its shortcut's own event.
            QTimer::singleShot(0, window, [window] {
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->reject();
                else
                    window->close();
            });
        });
    }
}

} // namespace qf
