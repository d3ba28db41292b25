#pragma once

#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/CardFrame.h"

#include <QWidget>

namespace qf {

class PlainLabel;

// Text, with an optional leading symbol, on a capsule of teal at 12 %.
class TealCapsule : public CardFrame
{
    Q_OBJECT

public:
    TealCapsule(const QString& text, int horizontalPadding, QWidget* parent = nullptr);
    TealCapsule(Symbol symbol, int symbolSize, const QString& text, int horizontalPadding, QWidget* parent = nullptr);

    // The distance from the top to the text's baseline.
    int baseline() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlainLabel* m_label = nullptr;
};

// A key figure and what follows it, sharing the value's baseline with at least 6 between them;
// when the width can't hold both, what follows goes under the value.
class FigureRow : public QWidget
{
    Q_OBJECT

public:
    FigureRow(QWidget* value, int valueBaseline, QWidget* after, int afterBaseline, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement
    {
        QRect value;
        QRect after;
    };
    Placement place(int width) const;

    QWidget* m_value;
    int m_valueBaseline;
    QWidget* m_after;
    int m_afterBaseline;
};

// A 1-point hairline with 4 of room above and below.
class RuleLine : public QWidget
{
    Q_OBJECT

public:
    explicit RuleLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qf
