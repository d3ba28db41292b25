#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace qf {

// One chip of a line: its position among the items and its ideal size.
struct FlowEntry
{
    int index = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const FlowEntry&, const FlowEntry&) = default;
};

using FlowLine = QList<FlowEntry>;

// Chips in order, a new line only when the line already holds something and the next chip
// would pass maxWidth (no limit when absent). There is always at least one line, maybe empty.
QList<FlowLine> flowLines(const QList<QSize>& sizes, std::optional<int> maxWidth, int spacing);

// The size the chips need: the lines' heights with spacing between them; the width offered,
// or without one the widest line.
QSize flowSize(const QList<QSize>& sizes, std::optional<int> width, int spacing);

// Where each chip goes in the rectangle, in item order: at its ideal size, centred vertically
// in its line. A chip wider than the rectangle sits alone on its line and overflows it.
QList<QRect> flowPlacements(const QList<QSize>& sizes, const QRect& bounds, int spacing);

// Chips side by side, wrapping onto further lines; never squeezed.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Ideal sizes of the visible items, and which item each belongs to.
    QList<QSize> visibleSizes(QList<QLayoutItem*>* items = nullptr) const;

    QList<QLayoutItem*> m_items;
};

} // namespace qf
