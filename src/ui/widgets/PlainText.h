#pragma once

#include <QMessageBox>
#include <QString>

namespace qf {

// Outside text (names, reviews, server sentences) must show literally. Qt guesses rich text
// in tooltips and takes "&" as a mnemonic in menus, buttons and tab bars; these helpers undo
// both guesses.

// A tooltip text that shows exactly the given text, line breaks included.
QString plainToolTip(const QString& text);

// A menu, button or tab text that shows every "&" of the given text.
QString menuText(const QString& text);

// For our own constant texts only: escapes the text, then makes each **…** span bold.
QString boldSpansHtml(const QString& text);

// A message box whose texts are shown literally.
QMessageBox* plainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons, QWidget* parent);

} // namespace qf
