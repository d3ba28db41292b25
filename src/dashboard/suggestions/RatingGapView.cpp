/*
 * Sets the number of ratings against the number of downloads, as two bars with texts and, when
 * there is a rating, a line with the average. ratingGapTexts works out the wording and the ratio
 * without touching any widget; the constructor calls it once and lays out the result. The view is
 * itself the evidence block, so the joined accessible name is set on it directly.
 */
#include "dashboard/suggestions/RatingGapView.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceTexts.h"
#include "insight/Formatters.h"
#include "setup/WrappingLabel.h"

#include <QBoxLayout>
#include <QGridLayout>

#include <algorithm>

namespace qf {

// With 4 ratings and 1000 downloads the ratio is 0.004, and 1 / 0.004 = 250 gives "4 ratings:
// about 1 in 250 people".
RatingGapTexts ratingGapTexts(const Brain::RatingGap& gap, const icu::Locale& locale)
{
    RatingGapTexts texts;
    texts.ratio = double(gap.ratings) / double(std::max<qint64>(1, gap.downloads));
    texts.downloads = groupedWholeNumber(gap.downloads, locale) + QStringLiteral(" downloads");
    texts.ratings = groupedWholeNumber(gap.ratings, locale) +
                    (gap.ratings == 1 ? QStringLiteral(" rating") : QStringLiteral(" ratings"));
    // Without a rating the ratio is 0, so the division below must stay inside this test; the stars
    // stay unset as well.
    if (gap.ratings >= 1) {
        const auto people = qint64(roundHalfAway(1.0 / texts.ratio));
        texts.ratings += QStringLiteral(": about 1 in %1 people").arg(groupedWholeNumber(people, locale));
        RatingGapTexts::Stars stars;
        // Halves round up for a positive average, so 4.5 gives five stars and 4.4 gives four.
        stars.stars = starsText(qint64(roundHalfAway(gap.average)));
        stars.average = oneDecimal(gap.average, locale);
        // Compares the average before any rounding for display, so 4.46 still takes the second
        // sentence.
        stars.sentence = gap.average >= 4.5
                             ? QStringLiteral("Everyone who rated likes it. The only gap is how few people rate.")
                             : QStringLiteral("average from %1 ratings").arg(groupedWholeNumber(gap.ratings, locale));
        texts.stars = stars;
    }
    return texts;
}

// The scale of 1.0 and the minimum of 3 are the values the view passes to ValueBar. An area of 320
// and a fraction of 0.004 come to 1.28, which is raised to 3.
qreal ratingBarWidth(qreal area, double fraction)
{
    return leadingBarWidth(area, fraction, 1.0, 3);
}

RatingGapView::RatingGapView(Brain::RatingGap gap, const icu::Locale& locale, QWidget* parent) : EvidenceBlock(parent)
{
    const RatingGapTexts texts = ratingGapTexts(gap, locale);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Downloads are the full scale at 1.0, and the ratings bar is drawn as a part of it.
    const struct
    {
        const char* name;
        double fraction;
        ColorRef color;
        QString text;
    } rows[2] = {
        {"downloads", 1.0, neutralBarColor(), texts.downloads},
        {"ratings", texts.ratio, PaletteColor::teal, texts.ratings},
    };
    // One grid for both rows, so that the two bars share one width and compare.
    auto* bars = new QGridLayout;
    bars->setHorizontalSpacing(10);
    bars->setVerticalSpacing(6);
    for (int i = 0; i < 2; ++i) {
        const auto& r = rows[i];
        auto* bar = new ValueBar(r.fraction, 1.0, r.color, this, 3);
        // The bar is named "downloadsBar" or "ratingsBar", and the text beside it takes the plain
        // name.
        bar->setObjectName(QString::fromLatin1(r.name) + QStringLiteral("Bar"));
        bar->setMinimumWidth(100);
        bar->setMaximumWidth(320);
        auto* text = new PlainLabel(r.text, this);
        text->setObjectName(QString::fromLatin1(r.name));
        text->setFont(Fonts::tabular(FontRole::detail));
        text->setColor(PaletteColor::inkSecondary);
        bars->addWidget(bar, i, 0, Qt::AlignVCenter);
        bars->addWidget(text, i, 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    bars->setColumnStretch(0, 1);
    // Column 2 holds no widget; its stretch shares the spare width with the bars, so the texts
    // stay beside them.
    bars->setColumnStretch(2, 1);
    column->addLayout(bars);
    QStringList spoken{texts.downloads, texts.ratings};

    if (texts.stars) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* stars = new PlainLabel(texts.stars->stars, FontRole::text, this);
        stars->setObjectName(QStringLiteral("stars"));
        stars->setColor(PaletteColor::coral);
        auto* average = new PlainLabel(texts.stars->average, this);
        average->setObjectName(QStringLiteral("average"));
        average->setFont(weightedFont(FontRole::text, QFont::DemiBold));
        auto* sentence = new WrappingLabel(texts.stars->sentence, FontRole::text, this);
        sentence->setObjectName(QStringLiteral("sentence"));
        sentence->setColor(PaletteColor::inkSecondary);
        line->addWidget(stars, 0, Qt::AlignVCenter);
        line->addWidget(average, 0, Qt::AlignVCenter);
        line->addWidget(sentence, 1, Qt::AlignVCenter);
        column->addLayout(line);
        // The row of star characters is left out, since the average says the same in a form that
        // can be read aloud.
        spoken << texts.stars->average << texts.stars->sentence;
    }
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

} // namespace qf
