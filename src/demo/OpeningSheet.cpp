/*
 * Builds a window-modal sheet of fixed size from a title, a busy bar and a note, and turns down
 * both ways a user has of dismissing it. Escape arrives at reject() and the window's close button
 * at closeEvent(), and neither lets go. done() is not overridden, so code that ends a dialog
 * through it still closes the sheet.
 */
#include "demo/OpeningSheet.h"

#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kWidth = 380;
constexpr int kPadding = 24;
constexpr int kSpacing = 12;

} // namespace

OpeningSheet::OpeningSheet(const QString& title, QWidget* parent)
    : QDialog(parent), m_title(title)
{
    setObjectName(QStringLiteral("openingSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    m_titleLabel = new PlainLabel(title, FontRole::sectionTitle, this);
    m_titleLabel->setColor(PaletteColor::ink);
    m_titleLabel->setWordWrap(true);
    column->addWidget(m_titleLabel);

    m_progress = new QProgressBar(this);
    // Minimum and maximum both at 0 make the bar show motion without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);

    auto* note = new PlainLabel(
        QStringLiteral("This window closes when the new one is ready. It can take a little while."),
        FontRole::detail, this);
    note->setColor(PaletteColor::inkSecondary);
    note->setWordWrap(true);
    column->addWidget(note);

    // The labels wrap, so their height depends on their width. Each child is first fixed to 380 -
    // 2 * 24 = 332; only then can the layout give the sheet's height.
    const int inner = kWidth - 2 * kPadding;
    for (QWidget* child : {static_cast<QWidget*>(m_titleLabel), static_cast<QWidget*>(m_progress),
                           static_cast<QWidget*>(note)})
        child->setFixedWidth(inner);
    setFixedHeight(column->totalHeightForWidth(kWidth));
}

void OpeningSheet::reject()
{
    // Escape: the sheet stays until this copy quits.
}

void OpeningSheet::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace qf
