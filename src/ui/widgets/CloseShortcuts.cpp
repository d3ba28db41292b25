#include "ui/widgets/CloseShortcuts.h"

#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace qf {

namespace {

// The window may delete itself on close: not inside the event that asked for it.
void closeLater(QWidget* window)
{
    QTimer::singleShot(0, window, [window] {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    });
}

// Whether Escape is the editor's: a search field's text to clear, or an edit being typed to
// leave. A field that only holds the focus (the first one of a sheet just opened) is not edited.
enum class EscapeTake { none, clear, leave };

EscapeTake escapeTake(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        if (line->isReadOnly())
            return EscapeTake::none;
        // A search has only its text to give up.
        if (line->isClearButtonEnabled())
            return line->text().isEmpty() ? EscapeTake::none : EscapeTake::clear;
        return line->isModified() ? EscapeTake::leave : EscapeTake::none;
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly() && text->document()->isModified() ? EscapeTake::leave : EscapeTake::none;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly() && plain->document()->isModified() ? EscapeTake::leave : EscapeTake::none;
    return EscapeTake::none;
}

// Sees the Escape that no widget under the window took, before the window (a dialog) does.
class EscapeFilter : public QObject
{
public:
    explicit EscapeFilter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        // An editable combo box or a spin box edits in a line edit of its own.
        QWidget* focus = m_window->focusWidget();
        switch (focus ? escapeTake(focus) : EscapeTake::none) {
        case EscapeTake::clear:
            static_cast<QLineEdit*>(focus)->clear();
            break;
        case EscapeTake::leave:
            focus->clearFocus();
            break;
        case EscapeTake::none:
            closeLater(m_window);
            break;
        }
        event->accept();
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void addCloseShortcuts(QWidget* window)
{
    window->installEventFilter(new EscapeFilter(window));
    auto* close = new QShortcut(QKeySequence::Close, window);
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, window, [window] { closeLater(window); });
}

} // namespace qf
