#pragma once

#include "insight/ReviewLine.h"
#include "platform/Locale.h"

#include <QWidget>

#include <unicode/locid.h>

namespace qf {

// "<country> · <short date>"; a day that does not parse shows as stored.
QString reviewPlaceText(const Brain::ReviewLine& review, const icu::Locale& locale = userLocale());

// The written reviews behind a suggestion: stars, title, place and day, and up to two lines of text.
class ReviewsView : public QWidget
{
    Q_OBJECT

public:
    explicit ReviewsView(QList<Brain::ReviewLine> reviews, const icu::Locale& locale = userLocale(),
                         QWidget* parent = nullptr);
};

} // namespace qf
