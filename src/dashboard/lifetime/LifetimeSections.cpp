#include "dashboard/lifetime/LifetimeSections.h"

#include "ui/widgets/CardFrame.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>

namespace qf {

QWidget* sectionCaption(const QString& title, const std::optional<QString>& subtitle,
                        const std::optional<QString>& info)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sectionCaption"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    PlainLabel* heading = secondaryLabel(title, "sectionCaptionTitle");
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    box->addWidget(heading, 0, Qt::AlignVCenter);
    if (subtitle)
        box->addWidget(secondaryLabel(QStringLiteral("\u00b7 ") + *subtitle, "sectionCaptionSubtitle"), 0,
                       Qt::AlignVCenter);
    if (info)
        box->addWidget(new InfoButton(*info), 0, Qt::AlignVCenter);
    box->addStretch(1);
    return row;
}

CardFrame* sectionPanel()
{
    auto* panel = new CardFrame(PaletteColor::surface, 0.5, 14);
    panel->setPadding(16);
    return panel;
}

PlainLabel* secondaryLabel(const QString& text, const char* name)
{
    auto* label = new PlainLabel(text, FontRole::detail);
    label->setObjectName(QString::fromLatin1(name));
    label->setColor(PaletteColor::inkSecondary);
    return label;
}

} // namespace qf
