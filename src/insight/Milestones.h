#pragma once

#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "store/ReportEntities.h"
#include "store/Entities.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

#include <unicode/locid.h>

// Encouragement drawn from an app's history: the levels it has climbed (the journey) and the
// money and trust goals reached or still ahead.

namespace qf {

struct Milestone
{
    struct Progress
    {
        double value = 0;
        double goal = 0;
        QString label;

        friend bool operator==(const Progress&, const Progress&) = default;
    };

    QString id; // "journey.", "money." or "trust." first
    std::optional<QString> app;
    std::optional<QString> appleID;
    QString title;
    std::optional<QString> reached; // day key
    // Reached possibly earlier than `reached`: the data starts too late to tell.
    bool since = false;
    std::optional<Progress> progress;
    std::optional<QString> next;

    // The integer after the id's last dot ("money.1000" is 1000), if it is one.
    static std::optional<qint64> number(const Milestone& milestone);

    friend bool operator==(const Milestone&, const Milestone&) = default;
};

namespace Brain {

// The raw value is the name.
enum class JourneyKind { downloads, sales, trials, subscriptions, conversions, reviews };

QString rawValue(JourneyKind kind);
std::optional<JourneyKind> journeyKindFromRawValue(QStringView text);
// Declaration order.
const QList<JourneyKind>& allJourneyKinds();
size_t qHash(JourneyKind kind, size_t seed = 0) noexcept;

// One kind's climb: each level with the day it was reached, in the order reached.
struct JourneyLadder
{
    struct Step
    {
        qint64 level = 0;
        QString day;

        friend bool operator==(const Step&, const Step&) = default;
    };

    JourneyKind kind = JourneyKind::downloads;
    QList<Step> steps;
    qint64 total = 0;
    std::optional<qint64> next; // the lowest level not yet reached

    QString id() const { return rawValue(kind); }

    friend bool operator==(const JourneyLadder&, const JourneyLadder&) = default;
};

} // namespace Brain

// 1, then 10, 25, 50 for every power of ten up to 50,000,000. Built once.
const QList<qint64>& ladderLevels();

// "First download", or "1,000 first-time downloads" in US English.
QString milestoneTitle(Brain::JourneyKind kind, qint64 level, const icu::Locale& locale = userLocale());

// The later day first; on one day the greater id (as text) first.
bool milestoneOrder(const Milestone& a, const Milestone& b);

struct Journey
{
    QList<Milestone> milestones; // in milestoneOrder
    QList<Brain::JourneyLadder> ladders; // kind order, kinds with a total of at least 1
};

// counts: kind → day key → that day's count.
Journey buildMilestones(const QHash<Brain::JourneyKind, DayTable>& counts, const QString& appleID,
                        const icu::Locale& locale = userLocale());

struct Goals
{
    QList<Milestone> reached; // latest day first
    QList<Milestone> next; // the money goal ahead, then the trust goal ahead; at most two
};

// The money side of the goals.
struct GoalMoney
{
    QHash<QString, double> proceeds; // day key → converted proceeds in the base currency
    QString firstSale; // the day key of the first sale by units, converted or not; empty while nothing sold
    // Day key → currencies of that day's sales that found no rate: a goal whose 30 days hold one
    // measures the converted part and says what it leaves out.
    QHash<QString, QStringList> leftOutDays;
};

// An empty appleID stands for the portfolio.
Goals buildGoals(const GoalMoney& money, const Rows<RatingSnapshot>& ratings,
                 const Rows<CustomerReview>& reviews, const QHash<QString, QString>& names,
                 const QString& baseCurrency, const QString& today, const QString& appleID,
                 const icu::Locale& locale = userLocale());

} // namespace qf
