#pragma once

#include "derived/Derived.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace qf {

class Settings;

// Fills `news` from the value computed so far (moments, analytics state, findings after dismissals,
// progress, results, the day explanation) and the stored reviews and analytics rows, and
// `attention`, the items whose ids are not in "attentionSeen". `appNames` are the stored apps.
//
// The first run that finds apps stored and no "attentionSeen" takes every id of its news as
// seen, so that nothing is new on a first sync. Only a run with `mayWrite` (all rows read)
// writes that baseline; a demo neither reads nor writes it and shows all of its news as new.
void buildNews(Derived& d, const Rows<CustomerReview>& reviews, const QMap<QString, QString>& appNames,
               const Rows<DailyBreakdown>& breakdowns, Settings& settings, const QDateTime& now, bool mayWrite);

} // namespace qf
