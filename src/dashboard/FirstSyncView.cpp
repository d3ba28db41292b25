#include "dashboard/FirstSyncView.h"

#include "ui/theme/Fonts.h"
#include "ui/widgets/PlainLabel.h"

#include <QVBoxLayout>

namespace qf {

FirstSyncView::FirstSyncView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("firstSyncView"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* title = new PlainLabel(QStringLiteral("Getting a year of your data from Apple"), FontRole::titleBold, this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addStretch(1);
}

} // namespace qf
