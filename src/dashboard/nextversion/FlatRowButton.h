#pragma once

#include <QAbstractButton>

class QHBoxLayout;

namespace qf {

// A flat button whose label is a row of ordinary widgets: icons and texts in their own fonts
// and colours. The widgets only show; the button takes every click.
class FlatRowButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FlatRowButton(QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    // Adds a widget of the label, letting clicks pass through it to the button.
    void addWidget(QWidget* widget, int stretch = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

} // namespace qf
