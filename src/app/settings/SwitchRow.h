#pragma once

#include <QCheckBox>

namespace qf {

// A check box drawn as a switch: its label on the leading side, the switch on the trailing one.
// The label wraps when the row is narrow.
class SwitchRow : public QCheckBox
{
    Q_OBJECT

public:
    explicit SwitchRow(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF trackRect() const;
    QRect textRect(int width) const;
};

} // namespace qf
