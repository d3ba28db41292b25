/*
 * Lays out and paints the strip shown in a demo window and carries out the way back to the user's
 * own copy. The constructor puts the icon, the texts and the button in one row and connects the
 * button to leave(), which opens a sheet and then calls the relaunch function it was given.
 * Painting reads the palette afresh each time, so a theme change needs no more than a repaint.
 */
#include "demo/DemoBanner.h"

#include "demo/OpeningSheet.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace qf {

DemoBanner::DemoBanner(QWidget* parent, Relaunch relaunch)
    : QWidget(parent), m_relaunch(std::move(relaunch))
{
    setObjectName(QStringLiteral("demoBanner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    // 1 more at the bottom for the line beneath.
    row->setContentsMargins(16, 8, 16, 9);
    row->setSpacing(10);

    row->addWidget(new SymbolIcon(Symbol::sparkle, 16, PaletteColor::teal, this), 0, Qt::AlignVCenter);

    auto* demo = new PlainLabel(QStringLiteral("Demo"), FontRole::text, this);
    QFont bold = demo->font();
    bold.setWeight(QFont::DemiBold);
    demo->setFont(bold);
    demo->setColor(PaletteColor::ink);
    row->addWidget(demo, 0, Qt::AlignVCenter);

    auto* line = new PlainLabel(QStringLiteral("Made-up apps and numbers, nothing from your account."),
                                FontRole::text, this);
    line->setColor(PaletteColor::inkSecondary);
    row->addWidget(line, 0, Qt::AlignVCenter);

    // Adds 12 - 10 = 2 to the row's own spacing, so at least 12 stay between the text and the
    // button; the stretch takes the remaining width.
    row->addSpacing(12 - row->spacing());
    row->addStretch(1);

    m_leave = new QPushButton(QStringLiteral("Leave demo"), this);
    m_leave->setObjectName(QStringLiteral("leaveDemo"));
    m_leave->setAutoDefault(false);
    row->addWidget(m_leave, 0, Qt::AlignVCenter);
    connect(m_leave, &QPushButton::clicked, this, &DemoBanner::leave);

    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

void DemoBanner::leave()
{
    // A second click must neither stack another sheet nor start another relaunch.
    if (m_leaving)
        return;
    m_leaving = true;
    // The sheet deletes itself on close; m_sheet is a QPointer, so sheet() then returns null
    // instead of a dangling pointer.
    m_sheet = new OpeningSheet(QStringLiteral("Opening Quillfen…"), window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
    // Whatever kept the new copy from opening, the demo ends: its settings were never the user's.
    m_relaunch([](const QString&) { quitForNewInstance(); });
}

void DemoBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = rect();
    // The opaque background goes first because the teal wash covers only 12%. The hairline comes
    // last, in the bottom pixel row that the layout's extra margin keeps free.
    p.fillRect(area, Palette::background());
    QColor wash = Palette::teal();
    wash.setAlphaF(0.12f);
    p.fillRect(area, wash);
    p.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), Palette::hairline());
}

} // namespace qf
