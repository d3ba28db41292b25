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

// A window with a plain field, a search field and a button, under the Close keys, opened over
// an owner window (as a sheet over the main window) that has the Close keys too.
struct Window
{
    explicit Window(bool dialog)
        : owner(std::make_unique<QWidget>()),
          widget(dialog ? new QDialog(owner.get()) : new QWidget(owner.get(), Qt::Window))
    {
        addCloseShortcuts(owner.get());
        owner->resize(400, 300);
        owner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        auto* column = new QVBoxLayout(widget);
        field = new QLineEdit(widget);
        search = new QLineEdit(widget);
        search->setClearButtonEnabled(true);
        button = new QPushButton(QStringLiteral("OK"), widget);
        for (QWidget* part : {static_cast<QWidget*>(field), static_cast<QWidget*>(search),
                              static_cast<QWidget*>(button)})
            column->addWidget(part);
        addCloseShortcuts(widget);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
        QApplication::setActiveWindow(widget);
    }

    bool open() const { return widget->isVisible(); }
    // The keys close the window they were pressed in, and only that one.
    bool ownerOpen() const { return owner->isVisible(); }

    std::unique_ptr<QWidget> owner;
    QWidget* widget;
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
                QTest::keyClick(w.widget, Qt::Key_Escape);
                QCoreApplication::processEvents();
                ASSERT_TRUE(w.open()) << "closed by Escape " << escape;
            }
            // The field keeps what was typed, and the focus has left it; the search starts over.
            EXPECT_EQ(w.field->text(), typed);
            if (!typed.isEmpty()) {
                EXPECT_FALSE(w.field->hasFocus());
            }
            EXPECT_TRUE(w.search->text().isEmpty());
            QTest::keyClick(w.widget, Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.open(); }, 2000));
            // The close is posted: what it leaves open shows once it ran.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(w.ownerOpen()) << "Escape closed the owner window too";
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
                rejected = std::make_unique<QSignalSpy>(static_cast<QDialog*>(w.widget), &QDialog::rejected);
            QTest::keySequence(w.field, keys);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.open(); }, 2000));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(w.ownerOpen()) << keys.toString().toStdString() << " closed the owner window too";
            if (rejected) {
                EXPECT_EQ(rejected->count(), 1);
            }
        }
    }
}

} // namespace
} // namespace qf
