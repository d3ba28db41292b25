#pragma once

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/WidthCache.h"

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
    int measureHeight(int width) const;

    // What a height was measured for; a label changes its text, font or margins without telling.
    struct Measured
    {
        QString text;
        QFont font;
        QMargins margins;
        int margin;
        int indent;
        bool wordWrap;
        int maxLines;

        friend bool operator==(const Measured&, const Measured&) = default;
    };

    int m_maxLines = 0;
    std::optional<ColorRef> m_color;
    // Layouts ask for the height at the same few widths many times in one pass, and a wrapped
    // label lays its text out for each answer.
    mutable std::optional<Measured> m_measured;
    mutable WidthCache<int> m_heightAt;
};

} // namespace qf
