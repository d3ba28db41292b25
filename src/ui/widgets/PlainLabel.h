#pragma once

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QLabel>

#include <optional>

namespace qf {

// A label for outside text: always plain, optionally wrapped and selectable, and optionally
// clamped to a number of lines, the last one ending in an ellipsis.
class PlainLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);
    PlainLabel(const QString& text, FontRole role, QWidget* parent = nullptr);

    void setFontRole(FontRole role);
    void setColor(ColorRef color);
    void setSelectable(bool selectable);

    // 0 shows every line.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    // The lines shown at a width under the line limit.
    QStringList visibleLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    int m_maxLines = 0;
    std::optional<ColorRef> m_color;
};

} // namespace qf
