#pragma once

#include <QUrl>
#include <QWidget>

class QLineEdit;

namespace qf {

class HoverButton;

// A bordered button with a square and an arrow leaving it that opens a web page in the
// browser. When no browser could be started, a note under it says so and holds the address,
// to copy into one.
class PageLink : public QWidget
{
    Q_OBJECT

public:
    PageLink(const QString& text, const QUrl& page, QWidget* parent = nullptr);

    HoverButton* button() const { return m_button; }
    // The note, hidden until opening failed.
    QWidget* failure() const { return m_failure; }
    QLineEdit* address() const { return m_address; }
    HoverButton* copyButton() const { return m_copy; }

private:
    void open();
    void copy();

    QUrl m_page;
    HoverButton* m_button;
    QWidget* m_failure;
    QLineEdit* m_address;
    HoverButton* m_copy;
};

} // namespace qf
