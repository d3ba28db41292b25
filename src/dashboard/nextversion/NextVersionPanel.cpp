/*
 * Builds the panel that tells how far an app's version in preparation covers the suggestions a
 * listing change can fix. The panel function takes the derived data from the sync controller,
 * picks the suggestions, looks up the version and wraps a summary in a card; the summary puts a
 * headline and, given a version, a progress bar above a clickable row for each suggestion. A click
 * goes back through the dashboard state, which switches to the Suggestions tab. The widgets show
 * the values they were built with, so new data needs a new panel.
 */
#include "dashboard/nextversion/NextVersionPanel.h"

#include "dashboard/DashboardState.h"
#include "dashboard/nextversion/FlatRowButton.h"
#include "dashboard/nextversion/StatusGlyph.h"
#include "insight/VersionStates.h"
#include "sync/SyncController.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kTrackWidth = 320;
constexpr int kTrackHeight = 6;

// The bar of how many fixable suggestions the version addresses.
class AddressedTrack : public QWidget
{
public:
    AddressedTrack(double fraction, QWidget* parent = nullptr) : QWidget(parent), m_fraction(fraction)
    {
        setObjectName(QStringLiteral("addressedTrack"));
        setFixedSize(kTrackWidth, kTrackHeight);
    }

    // Clamped so that a fraction outside 0 to 1 can't fill past the track: 0.5 gives 160 of the
    // 320 pixels, and 1.5 gives 320.
    qreal fillWidth() const { return kTrackWidth * std::clamp(m_fraction, 0.0, 1.0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = kTrackHeight / 2.0;
        QPainterPath track;
        track.addRoundedRect(QRectF(0, 0, kTrackWidth, kTrackHeight), radius, radius);
        painter.fillPath(track, ColorRef(PaletteColor::inkSecondary, 0.2).resolve());
        // With nothing addressed the bare track stays, and no fill of zero width is drawn.
        if (fillWidth() <= 0)
            return;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 0, fillWidth(), kTrackHeight), radius, radius);
        painter.fillPath(fill, Palette::teal());
    }

private:
    double m_fraction;
};

// With 3 parts in the draft, 0 left gives the check, 1 or 2 left the half circle and 3 left the
// dashed circle, which also stands for a missing draft. Keep these cases in step with
// draftStatusText, whose words appear in the same row. The icon has no parent until the row takes
// it.
QWidget* statusIcon(const std::optional<Brain::DraftStatus>& draft)
{
    constexpr int size = 14;
    QWidget* icon = nullptr;
    if (draft && draft->left == 0)
        icon = new SymbolIcon(Symbol::checkCircle, size, PaletteColor::teal);
    else if (draft && draft->left > 0 && draft->left < draft->of)
        icon = new StatusGlyph(StatusGlyph::Kind::halfCircle, size, PaletteColor::teal);
    else
        icon = new StatusGlyph(StatusGlyph::Kind::dashedCircle, size, PaletteColor::inkSecondary);
    icon->setObjectName(QStringLiteral("draftStatusIcon"));
    return icon;
}

// The first app with the id wins. An unknown id gives a phrase that still reads well inside the
// sentence of the summary.
QString appName(const DashboardState& state, const QString& appleID)
{
    for (const auto& app : state.apps()) {
        if (app->appleID == appleID)
            return app->name;
    }
    return QStringLiteral("your app");
}

QWidget* nextVersionRow(DashboardState& state, const QString& appleID, const Suggestion& suggestion)
{
    auto* row = new FlatRowButton;
    row->setObjectName(QStringLiteral("nextVersionRow"));
    row->setToolTip(QStringLiteral("Open this suggestion in Suggestions"));
    row->setHoverGrowth(ScaleAnchor::leading);
    row->row()->setSpacing(8);
    row->addWidget(statusIcon(suggestion.draft));
    auto* title = new PlainLabel(suggestion.title, FontRole::text);
    title->setObjectName(QStringLiteral("nextVersionRowTitle"));
    title->setMaxLines(1);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(title, 0);
    auto* status = new PlainLabel(draftStatusText(suggestion.draft), FontRole::detail);
    status->setObjectName(QStringLiteral("nextVersionRowStatus"));
    status->setColor(PaletteColor::inkSecondary);
    row->addWidget(status);
    // Queued, so the handler runs after the click has been fully delivered: a tab switch that
    // destroys this row then can't do so in the middle of its own signal. The id and the
    // suggestion are captured by value because the list they come from is gone by the time of the
    // click. With the state as the receiver, the call is dropped if the state is destroyed first.
    QObject::connect(row, &QAbstractButton::clicked, &state,
                     [&state, appleID, suggestion] { openSuggestion(state, appleID, suggestion); },
                     Qt::QueuedConnection);
    return row;
}

} // namespace

QList<Suggestion> fixableSuggestions(const QList<Finding>& findings, const QString& appleID)
{
    QList<Suggestion> fixable;
    for (const Finding& finding : findings) {
        if (finding.appleID != appleID)
            continue;
        for (const Suggestion& suggestion : finding.suggestions) {
            if (listingSuggestionKeys().contains(suggestion.key))
                fixable.append(suggestion);
        }
        // Ends at the app's first finding even if it added nothing, so a later finding with the
        // same id is not looked at.
        break;
    }
    return fixable;
}

// Partly done drafts and suggestions without a draft count as open: drafts with 0 left, 1 left and
// none at all give a count of 1.
int addressedCount(const QList<Suggestion>& fixable)
{
    return int(std::count_if(fixable.cbegin(), fixable.cend(),
                             [](const Suggestion& s) { return s.draft && s.draft->left == 0; }));
}

QString draftStatusText(const std::optional<Brain::DraftStatus>& draft)
{
    if (!draft)
        return {};
    if (draft->left == 0)
        return QStringLiteral("addressed");
    // Tells what is done, not what is left: 1 left of 3 reads "2 of 3 done". A draft with all 3
    // left falls through to "still open".
    if (draft->left < draft->of)
        return QStringLiteral("%1 of %2 done").arg(draft->of - draft->left).arg(draft->of);
    return QStringLiteral("still open");
}

void openSuggestion(DashboardState& state, const QString& appleID, const Suggestion& suggestion)
{
    // Only a fully addressed suggestion needs its card opened here. The set is copied, extended
    // and set again, so cards the user already opened stay open, and the app's id in the key keeps
    // the same suggestion of two apps apart.
    if (suggestion.draft && suggestion.draft->left == 0) {
        QSet<QString> open = state.openDraftCards();
        open.insert(appleID + u'|' + suggestion.key);
        state.setOpenDraftCards(open);
    }
    state.setTab(AppTab::suggestions);
    state.setFocusCard(suggestion.key);
}

// The addressed count must come from the same list as fixable, since the headline and the bar both
// set it against that list's size.
QWidget* nextVersionSummary(DashboardState& state, const std::optional<NextVersion>& version, int addressed,
                            const QList<Suggestion>& fixable, const QString& appleID, QWidget* parent)
{
    auto* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("nextVersionSummary"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolIcon(Symbol::rocket, 18, PaletteColor::teal));
    const qsizetype total = fixable.size();
    // The first arg call fills %1 and %2 together, and each later one fills the lowest marker
    // left, so the count lands in %3 and the total in %4. Without a version, a total of 1 gives "1
    // thing" and 3 gives "3 things".
    const QString headline =
        version ? QStringLiteral("Next version: %1 \u00b7 %2 \u00b7 %3 of %4 addressed")
                      .arg(version->version, version->state)
                      .arg(addressed)
                      .arg(total)
                : QStringLiteral("No version in preparation \u00b7 %1 %2 could go into your next one")
                      .arg(total)
                      .arg(total == 1 ? QStringLiteral("thing") : QStringLiteral("things"));
    auto* title = new PlainLabel(headline, FontRole::text);
    title->setObjectName(QStringLiteral("nextVersionHeader"));
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    column->addLayout(header);

    // The check on the total avoids a division by zero for an empty list, and the conversion to
    // double keeps 1 of 4 at 0.25 where whole numbers would give 0.
    if (version)
        column->addWidget(new AddressedTrack(total > 0 ? double(addressed) / double(total) : 0.0));
    // Left alignment keeps a row at its own width instead of stretching its clickable area across
    // the column.
    for (const Suggestion& suggestion : fixable)
        column->addWidget(nextVersionRow(state, appleID, suggestion), 0, Qt::AlignLeft);
    if (!version) {
        auto* start = new PlainLabel(QStringLiteral("Start a new version in App Store Connect \u203a ") +
                                         appName(state, appleID) +
                                         QStringLiteral(" (the + next to the platform); Quillfen checks it at each sync."),
                                     FontRole::detail);
        start->setObjectName(QStringLiteral("nextVersionStart"));
        start->setColor(PaletteColor::inkSecondary);
        start->setWordWrap(true);
        column->addWidget(start);
    }
    return content;
}

QWidget* nextVersionPanel(DashboardState& state, const QString& appleID, QWidget* parent)
{
    const Derived& d = state.sync().d();
    const QList<Suggestion> fixable = fixableSuggestions(d.findings, appleID);
    // Decided before any widget is made, so nothing is left to clean up. Callers have to check for
    // null; nextVersionTab uses it to choose the empty state.
    if (fixable.isEmpty())
        return nullptr;
    // Stays empty when the app has no entry, which turns the summary to its form for starting a
    // version.
    std::optional<NextVersion> version;
    if (const auto found = d.nextVersion.constFind(appleID); found != d.nextVersion.cend())
        version = *found;
    auto* frame = new CardFrame(ColorRef(PaletteColor::teal), 0.06, 12, parent);
    frame->setObjectName(QStringLiteral("nextVersionPanel"));
    frame->setBorder(false);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    // The summary is made without a parent; adding it to the frame's layout hands it to the frame.
    column->addWidget(nextVersionSummary(state, version, addressedCount(fixable), fixable, appleID));
    return frame;
}

} // namespace qf
