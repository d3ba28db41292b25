/*
 * Lays out the pieces that the money sections share: a captioned panel, a grid of cells and a line
 * for left-out currencies. Each function names and spaces what it returns, and the caller places
 * it in a layout of its own. A panel also hands back its inner column for the caller's rows.
 */
#include "dashboard/release/MonetizationWidgets.h"

#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/release/MetricCard.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace qf {

CaptionedPanel captionedPanel(const QString& name, const QString& title, const QString& subtitle,
                              const QString& info, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(name);
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(sectionCaption(title, subtitle, info));

    CardFrame* panel = sectionPanel();
    panel->setObjectName(name + QStringLiteral("Panel"));
    auto* body = new QVBoxLayout(panel);
    const int padding = panel->padding();
    body->setContentsMargins(padding, padding, padding, padding);
    body->setSpacing(8);
    stack->addWidget(panel);
    // The column belongs to the panel inside the section, so it must not be used once the section
    // is deleted.
    return {section, body};
}

QWidget* cellGrid(const QString& name, const QList<QList<QWidget*>>& rows)
{
    auto* holder = new QWidget;
    holder->setObjectName(name);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    int columns = 0;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            grid->addWidget(rows[r][c], r, c, Qt::AlignLeading | Qt::AlignVCenter);
        columns = std::max(columns, int(rows[r].size()));
    }
    // Columns count from 0, so this is the one after the widest row: with rows of 2 and 3 cells it
    // is column 3, which stays empty and takes the spare width.
    grid->setColumnStretch(columns, 1);
    return holder;
}

PlainLabel* leftOutLine(const QString& text, const char* name)
{
    PlainLabel* line = namedLabel(text, FontRole::detail, name, PaletteColor::rust);
    line->setWordWrap(true);
    return line;
}

} // namespace qf
