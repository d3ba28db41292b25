/*
 * Stacks two centred labels in a rounded frame to make a chart's callout. The frame is parent to
 * the layout and both labels, so deleting the bubble frees them too, and a caller that passes no
 * parent has to take ownership.
 */
#include "dashboard/release/HoverBubble.h"

#include "ui/theme/Fonts.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

namespace qf {

QWidget* hoverBubble(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* bubble = new CardFrame(PaletteColor::surface, 1.0, 6, parent);
    bubble->setObjectName(QStringLiteral("hoverBubble"));
    auto* column = new QVBoxLayout(bubble);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(1);

    auto* heading = new PlainLabel(title, bubble);
    heading->setObjectName(QStringLiteral("hoverBubbleTitle"));
    // With digits of equal width, "128" takes as much room as "941".
    QFont font = Fonts::tabular(FontRole::detail);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);

    auto* detail = new PlainLabel(subtitle, FontRole::detail, bubble);
    detail->setObjectName(QStringLiteral("hoverBubbleSubtitle"));
    detail->setColor(PaletteColor::inkSecondary);
    detail->setAlignment(Qt::AlignHCenter);
    column->addWidget(detail, 0, Qt::AlignHCenter);
    return bubble;
}

} // namespace qf
