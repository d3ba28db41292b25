#pragma once

#include <QList>
#include <QString>

class QVBoxLayout;
class QWidget;

// The pieces the money sections of the Monetization tab share.

namespace qf {

class PlainLabel;

// An upper-case caption with its subtitle and explanation over a muted panel; the caller fills
// the panel's column, whose rows stand 8 apart.
struct CaptionedPanel
{
    QWidget* section = nullptr;
    QVBoxLayout* body = nullptr;
};

CaptionedPanel captionedPanel(const QString& name, const QString& title, const QString& subtitle,
                              const QString& info, QWidget* parent = nullptr);

// Rows of cells, each row's from the leading edge, columns 16 apart and rows 4 apart, the cells
// of a column lined up; the room left stays at the trailing side.
QWidget* cellGrid(const QString& name, const QList<QList<QWidget*>>& rows);

// The line naming the currencies left out, in rust, wrapped.
PlainLabel* leftOutLine(const QString& text, const char* name);

} // namespace qf
