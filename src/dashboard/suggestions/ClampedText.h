#pragma once

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/WidthCache.h"

#include <QStringList>
#include <QWidget>

namespace qf {

// Plain text of several lines, each wrapped at the width, with no more than a set number of
// lines in all; the last one ends in an ellipsis when text is left over.
class ClampedText : public QWidget
{
    Q_OBJECT

public:
    ClampedText(const QString& text, FontRole role, int maxLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setColor(ColorRef color);
    int maxLines() const { return m_maxLines; }

    // The lines shown at a width.
    QStringList visibleLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList layOutLines(int width) const;

    QString m_text;
    int m_maxLines;
    ColorRef m_color = PaletteColor::ink;
    // Shaping the text for each of a layout pass's questions made a page of reviews take seconds.
    mutable WidthCache<QStringList> m_linesAt;
};

} // namespace qf
