/*
 * Shows a plain-text title at the top left of an otherwise empty page that fills its own
 * background and keeps a minimum size.
 */
#include "app/StandInPage.h"

#include "ui/theme/Fonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qf {

StandInPage::StandInPage(const QString& title, const QSize& minimum, QWidget* parent)
    : QWidget(parent)
{
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setMinimumSize(minimum);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(Fonts::display());
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    // The stretch takes the spare height, which keeps the heading at the top.
    layout->addStretch(1);
}

} // namespace qf
