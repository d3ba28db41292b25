#pragma once

#include "insight/RatingGap.h"
#include "platform/Locale.h"

#include "dashboard/suggestions/EvidenceBlock.h"

#include <optional>

#include <unicode/locid.h>

namespace qf {

// What the rating-gap evidence writes.
struct RatingGapTexts
{
    double ratio = 0; // ratings ÷ max(1, downloads)
    QString downloads; // "<n> downloads", always plural
    QString ratings;   // "<n> rating(s)", and ": about 1 in <m> people" with any rating
    struct Stars
    {
        QString stars; // filled then empty, five in all
        QString average;
        QString sentence;
    };
    std::optional<Stars> stars; // only with a rating
};

RatingGapTexts ratingGapTexts(const Brain::RatingGap& gap, const icu::Locale& locale = userLocale());

// The area's width times the fraction, at least 3 points; a width that is not finite counts as 0.
qreal ratingBarWidth(qreal area, double fraction);

// Downloads against ratings as two bars, and the average with its stars.
class RatingGapView : public EvidenceBlock
{
    Q_OBJECT

public:
    explicit RatingGapView(Brain::RatingGap gap, const icu::Locale& locale = userLocale(), QWidget* parent = nullptr);
};

} // namespace qf
