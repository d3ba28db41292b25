#pragma once

#include "insight/Milestones.h"
#include "platform/Locale.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <unicode/locid.h>

namespace qf {

// A goal ahead: its progress as a fraction of the bar, and what to do next.
struct NextMilestoneBlock
{
    QString id;
    QString title;
    std::optional<double> fraction;
    QString label;
    std::optional<QString> next;

    friend bool operator==(const NextMilestoneBlock&, const NextMilestoneBlock&) = default;
};

// A goal reached: "by Jun 3" when it may have been reached earlier.
struct ReachedMilestoneRow
{
    QString id;
    QString title;
    QString date;

    friend bool operator==(const ReachedMilestoneRow&, const ReachedMilestoneRow&) = default;
};

struct MilestonesModel
{
    QList<NextMilestoneBlock> next;
    QList<ReachedMilestoneRow> reached; // the first 8
    int earlier = 0;                    // reached ones left out

    friend bool operator==(const MilestonesModel&, const MilestonesModel&) = default;
};

inline constexpr int kReachedShown = 8;

// The app's goals without the money ones unless the page shows money; none when nothing is left.
std::optional<MilestonesModel> milestonesModel(const std::optional<Goals>& goals, bool showsMoney,
                                               const icu::Locale& locale = userLocale());

// min(value, goal) / goal within 0…1; 0 when the goal is not above 0 or not finite.
double progressFraction(double value, double goal);

// "and 3 earlier".
QString earlierText(int count);

// A thin teal bar over a hairline track, filled to a fraction; never busy.
class ProgressTrack : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressTrack(double fraction, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
};

// The MILESTONES caption over a panel of the goals ahead and those reached.
QWidget* milestonesSection(const MilestonesModel& model, QWidget* parent = nullptr);

} // namespace qf
