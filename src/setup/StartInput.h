#pragma once

#include "ui/icons/Symbol.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace qf {

class SymbolIcon;

// A boxed one-line input for a key or an identifier: an icon, the field, an ok mark while the
// owner's rule holds, and "Paste". Every change of the value is cleaned (surrounding quotes and
// white space, and every space, go), written back when cleaning changed it, and reported
// through onEdit; the value given at construction is taken as it is.
class StartInput : public QWidget
{
    Q_OBJECT

public:
    StartInput(Symbol icon, const QString& prompt, const QString& text, bool ok, std::function<void()> onEdit,
               QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text); // runs the change rule like any other change
    bool isOk() const { return m_ok; }
    void setOk(bool ok);
    // The mark: a check while the value looks right, a refusal mark in its place while the
    // owner's check refused the value (which wins over looking right), else nothing.
    void setMark(bool ok, bool rejected);
    bool isRejected() const { return m_rejected; }

    // Replaces the value with the clipboard's text, cleaned; does nothing without text.
    void paste();

    // Trims white space and line breaks (QChar::isSpace) and the straight and curly quotes from
    // both ends, then removes every space left. Cleaning a cleaned text changes nothing.
    static QString clean(const QString& text);

private:
    void changed(const QString& value);
    void showFontFor(const QString& value);

    QLineEdit* m_field;
    SymbolIcon* m_okMark;
    QPushButton* m_pasteButton;
    std::function<void()> m_onEdit;
    bool m_ok = false;
    bool m_rejected = false;
    bool m_writingBack = false;
};

} // namespace qf
