#pragma once

#include <QLayout>
#include <QList>

#include <optional>

namespace qf {

// Cards in as many equal columns as fit: at least a minimum column width each, at most an
// optional maximum (the room left stays at the trailing side). Rows are as high as their
// tallest cell, and cells stretch to it unless the grid is top-aligned.
class AdaptiveGridLayout : public QLayout
{
    Q_OBJECT

public:
    struct Columns
    {
        int count;
        qreal width;
    };

    explicit AdaptiveGridLayout(QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    void setMinimumColumnWidth(int width);
    void setMaximumColumnWidth(std::optional<int> width);
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    void setTopAligned(bool topAligned);
    // The grid uses at most this width, from the leading edge.
    void setMaximumTotalWidth(std::optional<int> width);

    static Columns columns(qreal width, qreal minimum, std::optional<qreal> maximum, qreal spacing);
    Columns columnsFor(int width) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the cells out in rect; only measures when apply is false. Returns the height used.
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_minimum = 200;
    std::optional<int> m_maximum;
    int m_hSpacing = 12;
    int m_vSpacing = 12;
    bool m_topAligned = false;
    std::optional<int> m_maxTotal;
};

} // namespace qf
