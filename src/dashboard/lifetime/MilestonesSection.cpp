/*
 * Turns an app's goals into a display model, and that model into a panel of two columns: goals
 * ahead with their progress, and goals reached with their dates. milestonesModel does the
 * deciding: it filters out money goals, works out fractions, cuts the reached list and counts what
 * it cut. milestonesSection and its column helpers only lay out the result, so a rule about what
 * is shown belongs in the model. When no goal is left there is no model, and the caller makes no
 * section.
 */
#include "dashboard/lifetime/MilestonesSection.h"

#include "dashboard/lifetime/LifetimeSections.h"
#include "insight/Formatters.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace qf {

namespace {

const QString kInfo = QStringLiteral(
    "Round numbers from this app's own sales and ratings, not comparisons with other developers. Money counts "
    "proceeds over any 30 days in a row. \"By\" means it may have happened earlier: daily sales go back about a "
    "year, and Apple keeps no rating history, so ratings count from the first sync.");

// Goes by the id's prefix, dot included: "money.x" is a money goal, "moneyx" is not. A money goal
// under another prefix would show on pages that hide money.
bool isMoneyGoal(const Milestone& milestone)
{
    return milestone.id.startsWith(QStringLiteral("money."));
}

// Keeps the order of the list, which matters because milestonesModel later shows only the first of
// the reached goals.
QList<Milestone> kept(const QList<Milestone>& milestones, bool showsMoney)
{
    if (showsMoney)
        return milestones;
    QList<Milestone> left;
    for (const Milestone& milestone : milestones) {
        if (!isMoneyGoal(milestone))
            left.append(milestone);
    }
    return left;
}

PlainLabel* semibold(const QString& text, const char* name)
{
    auto* label = new PlainLabel(text, FontRole::text);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QWidget* nextColumn(const QList<NextMilestoneBlock>& blocks)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("milestonesNext"));
    // The column's own width hint is ignored, so the equal stretch factors in milestonesSection
    // share out the panel and a long title cannot widen one side.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->addWidget(secondaryLabel(QStringLiteral("Next"), "milestonesNextHeading"));
    for (const NextMilestoneBlock& block : blocks) {
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("nextMilestone"));
        view->setAccessibleName(block.title);
        auto* inner = new QVBoxLayout(view);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(6);
        PlainLabel* title = semibold(block.title, "nextMilestoneTitle");
        title->setWordWrap(true);
        inner->addWidget(title);
        // The label is shown only together with the bar; milestonesModel fills both from the same
        // progress value or leaves both empty.
        if (block.fraction) {
            inner->addWidget(new ProgressTrack(*block.fraction));
            PlainLabel* label = secondaryLabel(block.label, "nextMilestoneProgress");
            label->setFont(Fonts::tabular(FontRole::detail));
            // A goal that leaves sales out says so after its amounts, which a narrow column wraps.
            label->setWordWrap(true);
            inner->addWidget(label);
        }
        if (block.next) {
            auto* next = new PlainLabel(*block.next, FontRole::text);
            next->setObjectName(QStringLiteral("nextMilestoneAdvice"));
            next->setWordWrap(true);
            inner->addWidget(next);
        }
        stack->addWidget(view);
    }
    // milestonesModel gives no model when both lists are empty, so with its models this text
    // stands beside at least one reached goal.
    if (blocks.isEmpty()) {
        auto* done = new PlainLabel(QStringLiteral("Every step here is reached."), FontRole::text);
        done->setObjectName(QStringLiteral("milestonesAllReached"));
        done->setWordWrap(true);
        stack->addWidget(done);
    }
    stack->addStretch(1);
    return column;
}

QWidget* reachedColumn(const QList<ReachedMilestoneRow>& rows, int earlier)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("milestonesReached"));
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(secondaryLabel(QStringLiteral("Reached"), "milestonesReachedHeading"));
    for (const ReachedMilestoneRow& row : rows) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("reachedMilestone"));
        line->setAccessibleName(row.title + QStringLiteral(", ") + row.date);
        auto* box = new QHBoxLayout(line);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        box->addWidget(new SymbolIcon(Symbol::checkCircle, 16, PaletteColor::teal), 0, Qt::AlignVCenter);
        auto* title = new PlainLabel(row.title, FontRole::text);
        title->setObjectName(QStringLiteral("reachedMilestoneTitle"));
        // A column's share of a narrow page is too little for the longer titles on one line;
        // they wrap rather than lose their end.
        title->setWordWrap(true);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        box->addWidget(title, 1, Qt::AlignVCenter);
        box->addSpacing(8);
        PlainLabel* date = secondaryLabel(row.date, "reachedMilestoneDate");
        date->setFont(Fonts::tabular(FontRole::detail));
        // The fixed width keeps the date whole; the title, which ignores its own hint, gives way
        // and wraps.
        date->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        box->addWidget(date, 0, Qt::AlignVCenter);
        stack->addWidget(line);
    }
    if (earlier > 0)
        stack->addWidget(secondaryLabel(earlierText(earlier), "milestonesEarlier"));
    // With a model from milestonesModel this never meets the "earlier" line above: goals are
    // counted as earlier only once the shown rows are full.
    if (rows.isEmpty()) {
        auto* none = new PlainLabel(QStringLiteral("Nothing yet."), FontRole::text);
        none->setObjectName(QStringLiteral("milestonesNothingYet"));
        none->setColor(PaletteColor::inkSecondary);
        stack->addWidget(none);
    }
    stack->addStretch(1);
    return column;
}

} // namespace

std::optional<MilestonesModel> milestonesModel(const std::optional<Goals>& goals, bool showsMoney,
                                               const icu::Locale& locale)
{
    if (!goals)
        return std::nullopt;
    // Filtered before the empty check and the cut. An app with nothing but money goals thus gets
    // no section while money is hidden, and hidden goals do not add to the "earlier" count.
    const QList<Milestone> next = kept(goals->next, showsMoney);
    const QList<Milestone> reached = kept(goals->reached, showsMoney);
    if (next.isEmpty() && reached.isEmpty())
        return std::nullopt;
    MilestonesModel model;
    for (const Milestone& milestone : next) {
        NextMilestoneBlock block{milestone.id, milestone.title, {}, {}, milestone.next};
        if (milestone.progress) {
            block.fraction = progressFraction(milestone.progress->value, milestone.progress->goal);
            block.label = milestone.progress->label;
        }
        model.next.append(block);
    }
    // first() must not be asked for more than the list holds, hence the minimum.
    const QList<Milestone> shown = reached.first(std::min<qsizetype>(reached.size(), kReachedShown));
    // The dates of the list read together: with their years as soon as one lies in another year.
    QStringList days;
    // A goal without a date still adds an empty string, so that days and shown keep the same
    // indexes for the loop below.
    for (const Milestone& milestone : shown)
        days.append(milestone.reached.value_or(QString()));
    const QStringList dates = screenDates(days, currentTime(), locale);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Milestone& milestone = shown[i];
        // A goal without a date gets an empty text, whatever was returned for its empty day.
        const QString date = milestone.reached ? dates[i] : QString();
        model.reached.append({milestone.id, milestone.title, milestone.since ? QStringLiteral("by ") + date : date});
    }
    // With 11 reached goals 8 are shown and 3 counted here; with 5 the signed difference is -3 and
    // becomes 0.
    model.earlier = int(std::max<qsizetype>(reached.size() - kReachedShown, 0));
    return model;
}

double progressFraction(double value, double goal)
{
    // Written as a negation so that a NaN goal, which fails every comparison, also ends here.
    if (!(goal > 0) || !std::isfinite(goal))
        return 0;
    // Capping the value first makes 150 of 100 exactly 1, and an infinite value gives 1 as well.
    // 25 of 100 gives 0.25.
    const double fraction = std::min(value, goal) / goal;
    // A NaN value passes through std::min, and std::clamp would return it unchanged, so it is
    // caught before the clamp.
    if (std::isnan(fraction))
        return 0;
    // The lower bound matters for negative values: -20 of 100 gives -0.2, shown as 0.
    return std::clamp(fraction, 0.0, 1.0);
}

QString earlierText(int count)
{
    return QStringLiteral("and %1 earlier").arg(count);
}

ProgressTrack::ProgressTrack(double fraction, QWidget* parent) : QWidget(parent), m_fraction(fraction)
{
    setObjectName(QStringLiteral("milestoneProgress"));
    // Takes the width it is offered, while the height stays at the 6 of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ProgressTrack::sizeHint() const
{
    return {120, 6};
}

void ProgressTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // One pixel is left free above and below: at a height of 6 the bar is 4 high, with end radius
    // 2.
    const QRectF track = QRectF(rect()).adjusted(0, 1, 0, -1);
    const qreal radius = track.height() / 2;
    painter.setBrush(Palette::hairline());
    painter.drawRoundedRect(track, radius, radius);
    if (m_fraction <= 0)
        return;
    QRectF fill = track;
    // Never narrower than the bar is high, so a small start shows as a round dot. On a track 120
    // wide and 4 high, 0.01 would be 1.2 wide and is drawn 4 wide. A fraction of 0 has already
    // returned with the bare track.
    fill.setWidth(std::max(track.height(), track.width() * m_fraction));
    painter.setBrush(Palette::teal());
    painter.drawRoundedRect(fill, radius, radius);
}

QWidget* milestonesSection(const MilestonesModel& model, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("milestonesSection"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(sectionCaption(QStringLiteral("MILESTONES"), std::nullopt, kInfo));
    CardFrame* panel = sectionPanel();
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(32);
    // Equal stretch gives both columns the same width, and aligning them to the top keeps the
    // shorter one level with the other's heading.
    columns->addWidget(nextColumn(model.next), 1, Qt::AlignTop);
    columns->addWidget(reachedColumn(model.reached, model.earlier), 1, Qt::AlignTop);
    stack->addWidget(panel);
    return section;
}

} // namespace qf
