#pragma once

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QFont>
#include <QWidget>

namespace qf {

// One line of text that shrinks its font down to a least scale before it is cut with an
// ellipsis; the full text is then the tooltip.
class FittedLabel : public QWidget
{
    Q_OBJECT

public:
    struct Fit
    {
        QFont font;
        QString text; // elided when even the smallest font is too wide
    };

    // The largest font from font's size down to minScale of it at which text fits width.
    static Fit fit(const QString& text, const QFont& font, qreal width, qreal minScale);

    FittedLabel(const QString& text, const QFont& font, qreal minScale, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(ColorRef color);
    void setAlignment(Qt::Alignment alignment);

    // What is painted at the current width.
    Fit currentFit() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    QString m_text;
    QFont m_font;
    qreal m_minScale;
    ColorRef m_color = PaletteColor::ink;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
};

} // namespace qf
