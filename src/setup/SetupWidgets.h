#pragma once

#include "ui/icons/Symbol.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QTimer;

namespace qf {

class HoverButton;

// The small widgets the connect flow and the analytics turn-on view share.

// A vertical or horizontal box layout without margins.
QVBoxLayout* columnLayout(QWidget* widget, int spacing);
QHBoxLayout* rowLayout(int spacing);

// Return and Enter press the button while its window is active and the button is shown and
// enabled. Outside a dialog Qt has no default button.
void bindReturn(QAbstractButton* button);

// The main action of a layout: filled with the accent, its label at least 120 wide, pressed by
// Return.
HoverButton* primaryButton(const QString& text, QWidget* parent);

// The quiet button that leaves or cancels.
HoverButton* quietButton(const QString& text, QWidget* parent);

// A label of our own constant text whose **…** spans show bold, wrapping.
QLabel* boldSpansText(const QString& text, FontRole role, std::optional<PaletteColor> color, QWidget* parent);

// A 1-point line across the width offered.
class HairlineRule : public QWidget
{
    Q_OBJECT

public:
    explicit HairlineRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The small indeterminate progress indicator: an arc turning in a faint ring, still under
// reduce motion.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }

    static constexpr int kSize = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer;
    int m_angle = 0;
};

} // namespace qf
