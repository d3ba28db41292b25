/*
 * Builds the page of an app's next version as one column: when the listing was read, the panel of
 * suggestions, strays to remove, the user's note and the diff against the live store page. Without
 * a version it ends after the panel or an empty state. Apart from the note, the content comes from
 * the sync controller as it stands when the page is built. The note editor and the diff view can
 * outlast a page: they are looked up by version and moved to the new one, so their state survives
 * a rebuild.
 */
#include "dashboard/nextversion/NextVersionTab.h"

#include "dashboard/DashboardState.h"
#include "dashboard/nextversion/NextVersionPanel.h"
#include "dashboard/nextversion/ReleaseNoteEditor.h"
#include "dashboard/nextversion/VersionDiffView.h"
#include "platform/Locale.h"
#include "sync/SyncController.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <unicode/datefmt.h>

namespace qf {

namespace {

constexpr int kNarrowWidth = 820;

PlainLabel* secondaryDetail(const QString& text, const char* name)
{
    auto* label = new PlainLabel(text, FontRole::detail);
    label->setObjectName(QString::fromLatin1(name));
    label->setColor(PaletteColor::inkSecondary);
    label->setWordWrap(true);
    return label;
}

// Holds a block at most 820 points wide at the leading edge of the page's full width.
QWidget* atMostNarrowWidth(QWidget* block)
{
    block->setMaximumWidth(kNarrowWidth);
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    // The block takes all the width up to its maximum, and the stretch after it takes the rest: on
    // a row 1000 wide the block gets 820 and the stretch 180.
    box->addWidget(block, 1);
    box->addStretch(0);
    return row;
}

// The heading and the advice stand outside the loop, so they appear whatever the list holds; the
// caller decides whether the block is wanted at all.
QWidget* strayCheck(const QList<Brain::Stray>& strays, const QString& version)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("strayCheck"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new PlainLabel(QStringLiteral("CHECK BEFORE YOU SUBMIT"), FontRole::detail);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    heading->setColor(PaletteColor::inkSecondary);
    column->addWidget(heading);
    for (const Brain::Stray& stray : strays) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("strayLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Aligned to the top so that the icon stays beside the first line when the sentence wraps.
        row->addWidget(new SymbolIcon(Symbol::exclamationCircle, 14, PaletteColor::rust), 0, Qt::AlignTop);
        auto* sentence = new PlainLabel(stray.sentence(), FontRole::text);
        sentence->setObjectName(QStringLiteral("straySentence"));
        sentence->setColor(PaletteColor::rust);
        sentence->setWordWrap(true);
        row->addWidget(sentence, 1);
        column->addWidget(line);
    }
    column->addWidget(secondaryDetail(QStringLiteral("App Store Connect keeps them as typed. Remove them on each "
                                                     "language's page of ") +
                                          version + QStringLiteral(", then submit."),
                                      "strayAdvice"));
    return block;
}

// The diff card of each app while it lives, so that a page rebuilt for new data keeps what the
// user folded and unfolded.
class DiffViews : public QObject
{
public:
    explicit DiffViews(QObject* parent) : QObject(parent) {}

    // Hands back the living view for the app and version with the new diff set, or makes one. The
    // old page must still exist at this point: once it is deleted, its view is gone too and the
    // folding starts afresh. The view comes back without a parent, and the caller has to place it.
    static VersionDiffView* take(DashboardState& state, const QString& appleID, const Brain::VersionDiff& diff,
                                 const QString& version)
    {
        DiffViews* views = nullptr;
        // The holder is a child of the state, so it is found again on each call and lives as long
        // as the dashboard. The class declares no Q_OBJECT, which is why dynamic_cast picks it out
        // and not qobject_cast.
        for (QObject* child : state.children()) {
            if ((views = dynamic_cast<DiffViews*>(child)))
                break;
        }
        if (!views)
            views = new DiffViews(&state);
        // The version is part of the key, so a new version of the same app gets its own view and
        // doesn't inherit the folds of the one before.
        const Key key{appleID, version};
        // The map holds guarded pointers and owns nothing: a view deleted with its page reads as
        // null here, and the insert below replaces its entry.
        if (VersionDiffView* living = views->m_views.value(key)) {
            // Taken off the old page first, or deleting that page would delete the view as well.
            living->setParent(nullptr);
            living->setDiff(diff);
            return living;
        }
        auto* view = new VersionDiffView(diff, version, QStringLiteral("Live"), true);
        views->m_views.insert(key, view);
        return view;
    }

private:
    using Key = std::pair<QString, QString>;
    QMap<Key, QPointer<VersionDiffView>> m_views;
};

QWidget* noVersionEmptyState()
{
    auto* empty = new EmptyState(QStringLiteral("No version in preparation"), Symbol::rocket,
                                 QStringLiteral("Start a new version in App Store Connect; Quillfen checks it at each "
                                                "sync and shows what it changes here."));
    empty->setObjectName(QStringLiteral("noVersionEmptyState"));
    return empty;
}

} // namespace

QString listingFreshnessText(const QDateTime& readAt, const icu::Locale& locale, const icu::TimeZone& zone)
{
    // ICU hands over a formatter the caller owns, and it can be null, hence the check below.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    QString time;
    if (format) {
        format->setTimeZone(zone);
        icu::UnicodeString text;
        // UDate counts milliseconds since the epoch, as toMSecsSinceEpoch does, so no conversion
        // of units is needed.
        format->format(UDate(readAt.toMSecsSinceEpoch()), text);
        time = toQString(text);
    } else {
        // Without a formatter the time is in the system's zone and on a 24-hour clock, such as
        // 15:41, whatever locale and zone were passed.
        time = readAt.toLocalTime().time().toString(QStringLiteral("HH:mm"));
    }
    return QStringLiteral("Listing read at ") + time +
           QStringLiteral(" \u00b7 the refresh button at the top right reads it again");
}

QWidget* releaseNoteSection(DashboardState& state, const QString& version, const QString& versionID, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("releaseNoteSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new PlainLabel(QStringLiteral("Your note"), FontRole::sectionTitle));
    // The note is found by versionID; the version string only appears in the wording.
    column->addWidget(releaseNoteEditor(state, versionID,
                                        QStringLiteral("What's in ") + version +
                                            QStringLiteral(" beyond the store page? New features, fixes\u2026"),
                                        section));
    column->addWidget(secondaryDetail(QStringLiteral("Only for you; it shows on the ") + version +
                                          QStringLiteral(" Summary once it's live."),
                                      "releaseNoteHint"));
    return section;
}

QWidget* nextVersionTab(DashboardState& state, const QString& appleID, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("tabPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    const SyncController& sync = state.sync();
    const Derived& d = sync.d();
    // The line is left out in demo mode and when no check time is known for the app.
    if (!sync.demo()) {
        if (const std::optional<QDateTime> readAt = sync.listingCheckedAt(appleID)) {
            // The zone is a new object owned here; the formatter makes its own copy, so it may go
            // at the end of this block.
            const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
            column->addWidget(secondaryDetail(listingFreshnessText(*readAt, userLocale(), *zone), "listingFreshness"));
        }
    }

    const auto next = d.nextVersion.constFind(appleID);
    // Everything after this branch reads through next, so the case without a version has to return
    // here. The panel then shows what a next version could fix, and the empty state stands in when
    // there is nothing to fix.
    if (next == d.nextVersion.cend()) {
        if (QWidget* panel = nextVersionPanel(state, appleID))
            column->addWidget(panel);
        else
            column->addWidget(noVersionEmptyState());
        return page;
    }

    if (QWidget* panel = nextVersionPanel(state, appleID))
        column->addWidget(panel);
    if (const auto strays = d.strays.constFind(appleID); strays != d.strays.cend())
        column->addWidget(atMostNarrowWidth(strayCheck(*strays, next->version)));
    // The note section is there for every version in preparation, even one without strays or
    // changes.
    column->addWidget(atMostNarrowWidth(releaseNoteSection(state, next->version, next->id)));
    const auto diff = d.versionDiffs.constFind(appleID);
    // A diff that counts no changes is treated like a missing one, so an empty card never shows.
    // The diff is added without the narrow wrapper and may use the page's full width.
    if (diff != d.versionDiffs.cend() && diff->changeCount() > 0) {
        column->addWidget(DiffViews::take(state, appleID, *diff, next->version));
    } else {
        auto* none = new PlainLabel(QStringLiteral("No change on the store page yet, against the live version."),
                                    FontRole::text);
        none->setObjectName(QStringLiteral("noDiffChange"));
        none->setColor(PaletteColor::inkSecondary);
        none->setWordWrap(true);
        column->addWidget(none);
    }
    return page;
}

} // namespace qf
