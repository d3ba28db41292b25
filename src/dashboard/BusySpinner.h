#pragma once

#include <QWidget>

class QTimer;

namespace qf {

// An indeterminate progress indicator: an arc turning in the tint while work of unknown length runs.
class BusySpinner : public QWidget
{
    Q_OBJECT

public:
    explicit BusySpinner(int size = 28, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    int m_angle = 0;
    QTimer* m_timer;
};

} // namespace qf
