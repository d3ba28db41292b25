/*
 * Fills a given dialog with an app's name at the top and a "Done" button at the bottom right that
 * accepts it.
 */
#include "dashboard/sheets/SheetStandIn.h"

#include "ui/theme/Fonts.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qf {

// The sheet must not have a layout yet, as Qt won't install a second one. It becomes the parent of
// the label and button, so they are deleted with it.
void fillStandInSheet(QDialog& sheet, const QString& app)
{
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    auto* name = new PlainLabel(app, FontRole::titleBold, &sheet);
    name->setObjectName(QStringLiteral("sheetApp"));
    layout->addWidget(name);
    // Takes up the spare height, keeping the name and the button at opposite ends.
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new HoverButton(QStringLiteral("Done"), &sheet);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setVariant(HoverButton::Variant::prominent);
    QObject::connect(done, &QAbstractButton::clicked, &sheet, &QDialog::accept);
    row->addWidget(done);
    layout->addLayout(row);
    sheet.setMinimumSize(420, 200);
}

} // namespace qf
