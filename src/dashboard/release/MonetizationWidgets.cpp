#include "dashboard/release/MonetizationWidgets.h"

#include "dashboard/lifetime/LifetimeSections.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

namespace qf {

PlainLabel* detailCell(const QString& text, const char* name, std::optional<PaletteColor> colour, bool semibold)
{
    auto* label = new PlainLabel(text, FontRole::detail);
    label->setObjectName(QLatin1String(name));
    if (colour)
        label->setColor(*colour);
    if (semibold) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    return label;
}

CaptionedPanel captionedPanel(const QString& name, const QString& title, const QString& subtitle,
                              const QString& info, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(name);
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(sectionCaption(title, subtitle, info));

    CardFrame* panel = sectionPanel();
    panel->setObjectName(name + QStringLiteral("Panel"));
    auto* body = new QVBoxLayout(panel);
    const int padding = panel->padding();
    body->setContentsMargins(padding, padding, padding, padding);
    body->setSpacing(8);
    stack->addWidget(panel);
    return {section, body};
}

PlainLabel* leftOutLine(const QString& text, const char* name)
{
    PlainLabel* line = detailCell(text, name, PaletteColor::rust);
    line->setWordWrap(true);
    return line;
}

} // namespace qf
