#pragma once

#include "ui/icons/Symbol.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace qf {

class HoverButton;
class PlainLabel;

// The building blocks of the onboarding pages. Every text they show is plain, except the
// **bold** spans of a StartStep's own constant texts.

// A footer under a hairline: a padlock and the text, small and secondary.
class StartFooter : public QWidget
{
    Q_OBJECT

public:
    explicit StartFooter(const QString& text, QWidget* parent = nullptr);
};

// The caption above an input: the title in capitals, and a hint at the trailing end.
class StartLabel : public QWidget
{
    Q_OBJECT

public:
    explicit StartLabel(const QString& title, const QString& hint = {}, QWidget* parent = nullptr);
};

// A problem message under a form's field: an exclamation mark and the text, wrapping, in rust.
class StartProblem : public QWidget
{
    Q_OBJECT

public:
    explicit StartProblem(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    PlainLabel* m_label;
};

// A numbered instruction card. When `how` holds lines, "Show me how" reveals them below the
// instruction and "Hide" hides them again; every card starts closed. `text` and `how` are our
// own constants: their **…** spans show bold. `extra` (may be null) goes under the instruction.
class StartStep : public QWidget
{
    Q_OBJECT

public:
    StartStep(int number, const QString& text, const QStringList& how, QWidget* extra = nullptr,
              QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);

private:
    bool m_open = false;
    HoverButton* m_reveal = nullptr;
    QList<QLabel*> m_howLabels;
};

class SymbolIcon;

// The small icon of button labels and icon-and-text lines: 14 by 14, in the colour of the text
// around it.
SymbolIcon* buttonIcon(Symbol symbol, QWidget* parent = nullptr);

} // namespace qf
