#pragma once

#include "ui/theme/Fonts.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/SectionWidgets.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

// The frames and rows that the cards of an app's release and lifetime pages share.

namespace qf {

class HoverKey;
class PlainLabel;

// A card of figures: the surface in a rounded rectangle of radius 14 with a hairline border, 16
// of padding, and a column of rows 8 apart at the top leading corner of whatever cell it fills.
// A panel is the same frame with the surface at half opacity.
class MetricCard : public CardFrame
{
    Q_OBJECT

public:
    enum class Fill { card, panel };

    explicit MetricCard(Fill fill = Fill::card, QWidget* parent = nullptr);

    // The column of rows inside the padding.

    QVBoxLayout* column() const { return m_column; }
    void addRow(QWidget* row);

private:
    QVBoxLayout* m_column;
};

// A named label in a role, optionally coloured and semibold.
PlainLabel* namedLabel(const QString& text, FontRole role, const char* name, std::optional<ColorRef> colour = {},
                       bool semibold = false);

// Cards in the kit's adaptive grid, 12 apart, each column at least minimumColumn wide.
QWidget* cardGrid(int minimumColumn, const QList<QWidget*>& cells, const char* name, QWidget* parent = nullptr);

// A section header's items in a row, 6 apart, as a card's first row.
QWidget* headerRow(const SectionHeader& header);

// What a key-figure card shows: its header, the figure (a dash and the reason when there is
// none), the change badge, and a note under it.
struct FigureCardTexts
{
    QString title;
    Symbol symbol;
    std::optional<QString> explanation;
    std::optional<QString> value;
    QString reason;
    ChangeBadge badge;
    std::optional<QString> note;
};

// The card of one key figure; its parts are named after prefix ("<prefix>Value", "<prefix>Badge"…).
MetricCard* figureCard(const FigureCardTexts& texts, const QString& prefix, QWidget* parent = nullptr);

// "TITLE · Daily averages, before → after" and an info button with the explanation, the title
// in upper-case detail type, semibold and spaced.
QWidget* dailyAveragesHeader(const QString& title, const QString& explanation);

// A small donut of all the slices beside the legend of the first five, each a highlightable row
// whose share is of the sum of every slice. mark draws a row's leading symbol.
QWidget* donutWithLegend(std::vector<DonutSlice> slices, int size, std::optional<QString> center,
                         std::optional<QString> centerFull, const std::function<QWidget*(const DonutSlice&)>& mark,
                         HoverKey* hovered);

} // namespace qf
