#pragma once

#include "ui/theme/Palette.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;

namespace qf {

class HoverButton;
class PlainLabel;

// A bordered button of a Settings row.
HoverButton* paneButton(const QString& text, QWidget* parent = nullptr);

// Empties the clipboard, then puts the text on it as plain text only.
void copyPlainText(const QString& text);

// A row of a Settings section: a title over lines in the detail font on the leading side, which
// wrap rather than cut, and the row's buttons on the trailing side.
class PaneTextRow : public QWidget
{
    Q_OBJECT

public:
    explicit PaneTextRow(const QString& title, QWidget* parent = nullptr);

    PlainLabel* title() const { return m_title; }
    PlainLabel* addLine(const QString& text, ColorRef color);
    void addButton(QAbstractButton* button);

private:
    PlainLabel* m_title;
    QVBoxLayout* m_lines;
    QHBoxLayout* m_row;
};

// The copy buttons of one pane. Each copies its row's text; the one pressed last reads "Copied"
// until another is pressed, the others "Copy".
class CopyButtons : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    HoverButton* make(const QString& key, const QString& text);
    HoverButton* button(const QString& key) const { return m_buttons.value(key); }
    const std::optional<QString>& copied() const { return m_copied; }

private:
    void copy(const QString& key, const QString& text);

    QMap<QString, HoverButton*> m_buttons;
    std::optional<QString> m_copied;
};

} // namespace qf
