/*
 * Lays out the progress screen of the first sync and keeps it current. The constructor builds the
 * labels and the bar once, then refresh fills them from the SyncController, at first directly and
 * afterwards on its progress and status signals. No progress is stored here besides what the
 * widgets show: phaseText and percentText read the labels back.
 */
#include "dashboard/FirstSyncView.h"

#include "dashboard/SyncProgressBar.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TrayPresence.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kInset = 32;

} // namespace

QString firstSyncWhyText(bool tray)
{
    const QString start = QStringLiteral("Apple sends sales one day at a time, so this takes a few minutes. ");
    if (tray)
        return start + QStringLiteral("You can close this window: Quillfen keeps going in the tray.");
    // Without a tray there is nothing to point at: say what goes on and how to come back.
    return start + QStringLiteral("You can close this window: Quillfen keeps syncing in the background, and "
                                  "opening Quillfen again shows this window.");
}

FirstSyncView::FirstSyncView(SyncController& sync, QWidget* parent) : QWidget(parent), m_sync(sync)
{
    setObjectName(QStringLiteral("firstSyncView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kInset, kInset, kInset, kInset);

    auto* content = new QWidget(this);
    content->setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new PlainLabel(QStringLiteral("Getting a year of your data from Apple"), FontRole::titleBold));
    // The tray is asked about once, here; the sentence does not follow a tray that comes or goes
    // while the view is up.
    auto* why = new PlainLabel(firstSyncWhyText(trayShown()), FontRole::text);
    why->setObjectName(QStringLiteral("firstSyncWhy"));
    why->setWordWrap(true);
    why->setColor(PaletteColor::inkSecondary);
    column->addWidget(why);

    auto* progress = new QVBoxLayout;
    progress->setContentsMargins(0, 8, 0, 0);
    progress->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_phase = new PlainLabel(QString(), FontRole::text);
    m_phase->setColor(PaletteColor::inkSecondary);
    m_phase->setObjectName(QStringLiteral("firstSyncPhase"));
    line->addWidget(m_phase, 0, Qt::AlignBaseline);
    line->addStretch(1);
    m_percent = new PlainLabel(QString());
    m_percent->setFont(Fonts::tabular(FontRole::sectionTitle));
    m_percent->setObjectName(QStringLiteral("firstSyncPercent"));
    line->addWidget(m_percent, 0, Qt::AlignBaseline);
    progress->addLayout(line);
    m_bar = new SyncProgressBar(sync.overallProgress(), 8);
    progress->addWidget(m_bar);
    column->addLayout(progress);

    // The column takes the width there is up to its limit; what is left goes evenly to both sides.
    auto* centred = new QHBoxLayout;
    // A stretch of 1000 against 1 on each side hands the column nearly all the width until
    // kMaxWidth stops it. In a detail 740 wide the insets leave 676, the column takes 560 and
    // about 58 remain on either side.
    centred->addStretch(1);
    centred->addWidget(content, 1000);
    centred->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);

    connect(&sync, &SyncController::syncProgressChanged, this, &FirstSyncView::refresh);
    connect(&sync, &SyncController::statusChanged, this, &FirstSyncView::refresh);
    // refresh writes to m_phase, m_percent and m_bar, so the first call has to come after they
    // exist; it also replaces the blank texts the labels start with.
    refresh();
}

QString FirstSyncView::phaseText() const
{
    return m_phase->text();
}

QString FirstSyncView::percentText() const
{
    return m_percent->text();
}

void FirstSyncView::refresh()
{
    const std::optional<SyncProgress>& progress = m_sync.syncProgress();
    m_phase->setText(progress ? progress->text : QStringLiteral("Starting…"));
    // Read once for both the label and the bar, so the two agree. It can be absent, and the text
    // then reads 0%.
    const std::optional<double> fraction = m_sync.overallProgress();
    m_percent->setText(QString::number(wholePercentage(fraction)) + u'%');
    m_bar->setPercent(fraction);
}

} // namespace qf
