// Escape and the desktop's Close keys on a window and on a dialog, with the focus in a field or
// not.

#include "ui/widgets/CloseShortcuts.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

// A window with a plain field, a search field and a button, under the Close keys.
struct Window
{
    explicit Window(bool dialog)
        : widget(dialog ? new QDialog : new QWidget(nullptr, Qt::Window))
    {
        auto* column = new QVBoxLayout(widget.get());
        field = new QLineEdit(widget.get());
        search = new QLineEdit(widget.get());
        search->setClearButtonEnabled(true);
        button = new QPushButton(QStringLiteral("OK"), widget.get());
        for (QWidget* part : {static_cast<QWidget*>(field), static_cast<QWidget*>(search),
                              static_cast<QWidget*>(button)})
            column->addWidget(part);
        addCloseShortcuts(widget.get());
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        QApplication::setActiveWindow(widget.get());
    }

    bool open() const { return widget->isVisible(); }

    std::unique_ptr<QWidget> widget;
    QLineEdit* field;
    QLineEdit* search;
    QPushButton* button;
};

// Escape is a typing field's first: a search's text is cleared, a field being typed in is left
// with its text; only then, or from anywhere else, Escape closes.
TEST(CloseShortcutsTest, EscapeGoesToTheFieldBeingTypedInBeforeItCloses)
{
    const struct
    {
        const char* name;
        std::function<QWidget*(Window&)> prepare; // gives the widget with the focus
        int escapesToClose;
    } cases[] = {
        {"nothing focused", [](Window&) { return nullptr; }, 1},
        {"a button focused", [](Window& w) { return w.button; }, 1},
        {"a field focused, nothing typed", [](Window& w) { return w.field; }, 1},
        {"an Issuer ID being typed",
         [](Window& w) {
             QTest::keyClicks(w.field, QStringLiteral("57246542-96fe"));
             return w.field;
         },
         2},
        {"a search with text",
         [](Window& w) {
             QTest::keyClicks(w.search, QStringLiteral("crash"));
             return w.search;
         },
         2},
    };
    for (const bool dialog : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(dialog ? "dialog, " : "window, ") + c.name);
            Window w(dialog);
            if (QWidget* focus = c.prepare(w)) {
                focus->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, 2000));
            }
            const QString typed = w.field->text();
            for (int escape = 1; escape < c.escapesToClose; ++escape) {
                QTest::keyClick(w.widget.get(), Qt::Key_Escape);
                QCoreApplication::processEvents();
                ASSERT_TRUE(w.open()) << "closed by Escape " << escape;
            }
            // The field keeps what was typed, and the focus has left it; the search starts over.
            EXPECT_EQ(w.field->text(), typed);
            if (!typed.isEmpty()) {
                EXPECT_FALSE(w.field->hasFocus());
            }
            EXPECT_TRUE(w.search->text().isEmpty());
            QTest::keyClick(w.widget.get(), Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.open(); }, 2000));
        }
    }
}

// The Close keys close at once, from a field being typed in too; a dialog is rejected.
TEST(CloseShortcutsTest, TheCloseKeysCloseFromAnywhere)
{
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Close)) {
        for (const bool dialog : {false, true}) {
            SCOPED_TRACE(keys.toString().toStdString() + (dialog ? " on a dialog" : " on a window"));
            Window w(dialog);
            QTest::keyClicks(w.field, QStringLiteral("typed"));
            std::unique_ptr<QSignalSpy> rejected;
            if (dialog)
                rejected = std::make_unique<QSignalSpy>(static_cast<QDialog*>(w.widget.get()), &QDialog::rejected);
            QTest::keySequence(w.field, keys);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.open(); }, 2000));
            if (rejected) {
                EXPECT_EQ(rejected->count(), 1);
            }
        }
    }
}

} // namespace
} // namespace qf
