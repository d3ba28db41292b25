#pragma once

#include "../nextversion/DiffFixtures.h"
#include "ReleaseFixtures.h"
#include "derived/Derived.h"
#include "store/DayKey.h"

#include <cmath>

namespace qf::test {

// Release 2.4 of the app "101", live on 2025-05-01 after 2.3, with 28-day windows that both
// had downloads, conversion and proceeds, and an unusual spike.
inline ReleaseEvent summaryRelease()
{
    ReleaseEvent event = appRelease(QStringLiteral("r24"), QStringLiteral("2.4"), QStringLiteral("2025-05-01"));
    event.previousVersion = QStringLiteral("2.3");
    event.previousID = QStringLiteral("r23");
    event.windowDays = 28;
    event.afterDays = 28;
    event.beforePerDay = 38.2;
    event.afterPerDay = 51.6;
    event.beforeTotal = 1070;
    event.afterTotal = 1445;
    event.conversion = BeforeAfter<double>{0.031, 0.038};
    event.proceeds = BeforeAfter<double>{42.1, 55.7};
    event.money = Verdict::improved;
    event.swing = Swing{39, 40, Swing::Shape::spike, {QStringLiteral("2025-05-03")}};
    return event;
}

// A fix made in the version, measured over the weeks after it.
inline Brain::FixResult addressedFix(const QString& version)
{
    Brain::FixResult result;
    result.title = QStringLiteral("Fill the keyword field in German");
    result.day = QStringLiteral("2025-05-01");
    result.version = version;
    result.how = Brain::Resolution::addressed;
    Brain::Comparison comparison;
    comparison.beforeLabel = QStringLiteral("4 weeks before");
    comparison.afterLabel = QStringLiteral("4 weeks after");
    comparison.metrics = {{QStringLiteral("Search impressions"), 1840, 2310,
                           [](double v) { return QString::number(v, 'f', 0); }, true}};
    result.comparison = comparison;
    result.line = QStringLiteral("Search impressions rose by a quarter in the four weeks after 2.4.");
    return result;
}

// A finding of three suggestions, the first about reviews.
inline Finding threeSuggestions(const QString& appleID)
{
    Finding finding{appleID, {}};
    const Suggestion::Kind kinds[] = {Suggestion::Kind::reviews, Suggestion::Kind::listing,
                                      Suggestion::Kind::monetize};
    const char* titles[] = {"Answer the one-star reviews about sync", "Name the widget in the subtitle",
                            "Offer a yearly plan"};
    for (int i = 0; i < 3; ++i) {
        Suggestion s;
        s.key = QStringLiteral("rule.%1").arg(i);
        s.kind = kinds[i];
        s.title = QString::fromUtf8(titles[i]);
        s.next = QStringLiteral("Reply to the four newest ones, then watch the rating for two weeks.");
        finding.suggestions.append(s);
    }
    return finding;
}

// Downloads of the app around the release: a weekly wave that steps up after the live day.
inline DayTable summaryDownloads()
{
    DayTable table;
    for (qint64 i = -40; i < 40; ++i) {
        const double wave = 36 + 6 * std::sin(double(i) / 2.3) + (i >= 0 ? 13 : 0) + (i == 2 ? 30 : 0);
        table.insert(shiftDay(u"2025-05-01", i), qint64(wave));
    }
    return table;
}

// The derived value with every section of the release's Summary tab.
inline Derived summaryDerived(const ReleaseEvent& event)
{
    Derived d;
    d.events = {event, appRelease(QStringLiteral("r23"), QStringLiteral("2.3"), QStringLiteral("2025-02-10"),
                                  Verdict::noClearChange)};
    d.downloads.insert(event.appleID, summaryDownloads());
    d.releaseDiffs.insert(event.id, sampleDiff());
    d.results.insert(event.appleID, {addressedFix(event.version)});
    d.findings = {threeSuggestions(event.appleID)};
    d.detected = d.findings;
    return d;
}

} // namespace qf::test
