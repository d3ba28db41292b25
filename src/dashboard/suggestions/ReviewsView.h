#pragma once

#include "insight/ReviewLine.h"
#include "platform/Locale.h"

#include <QWidget>

#include <unicode/locid.h>

class QVBoxLayout;

namespace qf {

class NearViewWatch;

// "<country> · <short date>"; a day that does not parse shows as stored.
QString reviewPlaceText(const Brain::ReviewLine& review, const icu::Locale& locale = userLocale());

// The written reviews behind a suggestion: stars, title, place and day, and up to two lines of text.
// A suggestion may carry hundreds: the first few are made at once, the others as the view of the
// scroll area holding them nears, in its place a blank of about their height until then.
class ReviewsView : public QWidget
{
    Q_OBJECT

public:
    // About how tall one review is at the usual widths.
    static constexpr int estimatedReviewHeight = 70;
    static constexpr int firstMade = 10;

    explicit ReviewsView(QList<Brain::ReviewLine> reviews, const icu::Locale& locale = userLocale(),
                         QWidget* parent = nullptr);

    int count() const { return int(m_reviews.size()); }
    // Reviews are made in order; those made are named "review<index>".
    int madeCount() const { return m_made; }

private:
    void make(int upTo);
    QWidget* block(int index) const;
    // Makes the reviews the view nears; when the blank is above the view, keeps what is on screen
    // in place as they grow.
    void buildInView();

    QList<Brain::ReviewLine> m_reviews;
    icu::Locale m_locale;
    QVBoxLayout* m_column;
    QWidget* m_rest = nullptr;
    NearViewWatch* m_near = nullptr;
    int m_made = 0;
};

} // namespace qf
