/*
 * Builds the ratings part of an app's page in two steps: ratingsModel turns the dashboard's stored
 * rows into finished texts, and ratingsSection lays those texts out as widgets. The rows cover
 * every app, so the model first narrows them to one app ID, then derives the summary line, the
 * growth, the per-country grid and the newest reviews. An app with neither reviews nor counted
 * ratings yields no model and hence no widget. The buttons keep no state of their own: a click
 * writes a review sheet target into the shared DashboardState, with a country from the grid and
 * without one from the button under the reviews.
 */
#include "dashboard/lifetime/RatingsSection.h"

#include "dashboard/DashboardState.h"
#include "dashboard/SheetPresenters.h"
#include "dashboard/lifetime/LifetimeSections.h"
#include "dashboard/sheets/ReviewRow.h"
#include "dashboard/sheets/SheetParts.h"
#include "insight/AnalyticsBreakdowns.h"
#include "insight/Formatters.h"
#include "insight/SortOrders.h"
#include "rules/FreeAndRatings.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace qf {

namespace {

// Serves both as the cap on listed reviews and as the threshold for the button that opens them
// all, so the two can't disagree: five reviews are all listed without a button, six list five and
// add it.
constexpr int kNewestShown = 5;

// The two metrics are halves of one average: for the same territory key, the star total is divided
// by the number of ratings.
const QString kRatingsMetric = QStringLiteral("ratings.territory");
const QString kStarsMetric = QStringLiteral("ratingStars.territory");
// The average and count of a country with written reviews but no ratings on the latest day.
const QString kNoFigure = QStringLiteral("\u2013");
const QString kInfo = QStringLiteral("Written reviews come from App Store Connect, back to launch. The App "
                                     "Store's average and count also include "
                                     "ratings without text, summed over every country's store. Apple gives "
                                     "only today's numbers, so Quillfen saves "
                                     "them each day from the first sync on.");

// Works in two passes, since the latest day must be known before any row can be picked. The first
// pass finds that day, the second gathers stars and rating counts from it alone. A country with 18
// stars over 4 ratings then reads 4.5 with a star. Written reviews aren't bound to that day: all
// of the app's reviews count.
std::optional<QList<CountryRating>> countryRatingRows(const QString& appleID,
                                                      const Rows<DailyBreakdown>& rows,
                                                      const Rows<CustomerReview>& appReviews,
                                                      const icu::Locale& locale)
{
    // Days are compared as text, which relies on their text sorting in date order. The empty start
    // value sorts before any day, so the first row of the app replaces it.
    QString latest;
    bool any = false;
    for (const auto& row : rows) {
        if (row->appleID == appleID) {
            any = true;
            latest = std::max(latest, row->day.text());
        }
    }
    // Tells "no rating data at all" apart from an empty list, which means the app has rows but no
    // country to show.
    if (!any)
        return std::nullopt;
    QHash<QString, qint64> stars;
    std::vector<const DailyBreakdown*> counted;
    for (const auto& row : rows) {
        if (row->appleID != appleID || row->day != latest)
            continue;
        // Star rows of one country add up, while each ratings row becomes a grid row of its own,
        // so a country is expected to have a single ratings row per day. Requiring a count of at
        // least 1 also keeps the division below from dividing by zero.
        if (row->metric == kStarsMetric)
            stars[row->key] += row->count;
        else if (row->metric == kRatingsMetric && row->count >= 1)
            counted.push_back(row.get());
    }
    std::sort(counted.begin(), counted.end(),
              [](const DailyBreakdown* a, const DailyBreakdown* b) { return countThenKeyOrder(*a, *b); });
    const QHash<QString, Rows<CustomerReview>> written = groupReviewsByTerritory(appReviews);
    QList<CountryRating> result;
    QSet<QString> listed;
    for (const DailyBreakdown* row : counted) {
        // A country without a stars row reads as 0 stars here, and one without reviews as 0
        // written, because value() falls back to a default.
        result.append({row->key, territoryText(row->key, locale),
                       oneDecimal(double(stars.value(row->key)) / double(row->count), locale) +
                           QStringLiteral("\u2605"),
                       groupedWholeNumber(row->count, locale), qint64(written.value(row->key).size())});
        listed.insert(row->key);
    }
    // Countries with written reviews but no ratings that day still get their row, so that the
    // Written column adds up to the reviews the rating line counts.
    QList<CountryRating> writtenOnly;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        if (!listed.contains(it.key()))
            writtenOnly.append({it.key(), territoryText(it.key(), locale), kNoFigure, kNoFigure,
                                qint64(it->size())});
    }
    // A hash iterates in no fixed order, so the list needs a complete ordering: more reviews
    // first, then the key. Two countries with 2 reviews each thus keep the same places on every
    // build.
    std::sort(writtenOnly.begin(), writtenOnly.end(), [](const CountryRating& a, const CountryRating& b) {
        return a.written != b.written ? a.written > b.written : a.key < b.key;
    });
    // Countries with ratings stay ahead, even of one that has more written reviews but no figures.
    return result + writtenOnly;
}

// The country cell: the flag as an image, then the region name as text.
QLayout* countryCell(const CountryRating& row)
{
    const QFont font = Fonts::tabular(FontRole::text);
    // Only the first space separates flag from name, so a region name of several words stays
    // whole. Without any space the index is -1, no flag is added and mid(0) takes the full text as
    // the name.
    const qsizetype space = row.country.indexOf(u' ');
    auto* cell = new QHBoxLayout;
    cell->setContentsMargins(0, 0, 0, 0);
    // Sets the gap to the width of a space in the same font, so image and name stand apart as they
    // would in running text.
    cell->setSpacing(QFontMetrics(font).horizontalAdvance(u' '));
    if (space > 0)
        cell->addWidget(new FlagImage(row.country.left(space), font), 0, Qt::AlignVCenter);
    auto* name = new PlainLabel(row.country.mid(space + 1), FontRole::text);
    name->setObjectName(QStringLiteral("countryRatingCell"));
    name->setFont(font);
    cell->addWidget(name, 0, Qt::AlignVCenter);
    cell->addStretch(1);
    return cell;
}

PlainLabel* semibold(const QString& text, const char* name)
{
    auto* label = new PlainLabel(text, FontRole::text);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

HoverButton* tealButton(const QString& text, const char* name)
{
    auto* button = new HoverButton(text);
    button->setObjectName(QLatin1String(name));
    button->setColor(PaletteColor::teal);
    button->setFontRole(FontRole::text);
    return button;
}

// Grid row 0 holds the titles, so the country at index i sits in row i + 1. Columns 1 and 2 are
// filled from the cells list, and column 3 is a button or a plain 0, depending on whether there
// are reviews to open.
QWidget* countryGrid(DashboardState& state, const QString& appleID, const QList<CountryRating>& rows,
                     const icu::Locale& locale)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("countryRatings"));
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    const QStringList titles{QStringLiteral("Country"), QStringLiteral("Average"), QStringLiteral("Ratings"),
                             QStringLiteral("Written")};
    for (int column = 0; column < titles.size(); ++column) {
        PlainLabel* title = secondaryLabel(titles[column], "countryRatingsTitle");
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        grid->addWidget(title, 0, column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const CountryRating& row = rows[i];
        grid->addLayout(countryCell(row), i + 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        const QStringList cells{row.average, row.count};
        for (int column = 0; column < cells.size(); ++column) {
            auto* cell = new PlainLabel(cells[column], FontRole::text);
            cell->setObjectName(QStringLiteral("countryRatingCell"));
            cell->setFont(Fonts::tabular(FontRole::text));
            // The placeholder text itself marks a missing figure, so the model and this check must
            // keep using the same constant.
            if (cells[column] == kNoFigure)
                cell->setColor(PaletteColor::inkSecondary);
            grid->addWidget(cell, i + 1, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (row.written >= 1) {
            HoverButton* button = tealButton(groupedWholeNumber(row.written, locale), "countryWritten");
            button->setToolTip(QStringLiteral("Show the written reviews from there"));
            // The app ID and key are copied because the rows belong to a model that is gone by the
            // time of a click. Passing the state as context object drops the connection when the
            // state is destroyed, so the captured reference is never used after that.
            QObject::connect(button, &QAbstractButton::clicked, &state, [&state, appleID, key = row.key] {
                state.setReviewSheet(ReviewSheet::Target{appleID, key});
            });
            grid->addWidget(button, i + 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            // Set like the row's other figures, only quieter.
            auto* none = new PlainLabel(QStringLiteral("0"), FontRole::text);
            none->setObjectName(QStringLiteral("countryWrittenNone"));
            none->setFont(Fonts::tabular(FontRole::text));
            none->setColor(PaletteColor::inkSecondary);
            grid->addWidget(none, i + 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // The empty column after the last title takes all spare width, which keeps the four real ones
    // packed to the left.
    grid->setColumnStretch(titles.size(), 1);
    return holder;
}

} // namespace

std::optional<RatingsModel> ratingsModel(const QString& appleID, const Rows<CustomerReview>& reviews,
                                         const Rows<RatingSnapshot>& snapshots,
                                         const Rows<DailyBreakdown>& countryRatings,
                                         const QList<QPair<QString, QString>>& releases,
                                         const icu::Locale& locale)
{
    // Keeps the incoming order, newest first, which the pick of the first five below depends on.
    Rows<CustomerReview> appReviews;
    for (const auto& review : reviews) {
        if (review->appleID == appleID)
            appReviews.push_back(review);
    }
    // Every app's snapshots of every day, oldest first: the app's first from the front, its latest
    // from the back.
    const auto ofApp = [&appleID](const auto& snapshot) { return snapshot->appleID == appleID; };
    // The same test runs from both ends. Once the forward search has found a snapshot the backward
    // one must find one too, so its result is dereferenced without a check. With a single snapshot
    // both point to the same one.
    const auto firstOfApp = std::find_if(snapshots.begin(), snapshots.end(), ofApp);
    const RatingSnapshot* first = firstOfApp == snapshots.end() ? nullptr : firstOfApp->get();
    const RatingSnapshot* latest =
        first ? std::find_if(snapshots.rbegin(), snapshots.rend(), ofApp)->get() : nullptr;
    const bool counted = latest && latest->count > 0;
    // Either source is enough: an app with two reviews and a latest count of 0 still gets a
    // section, with its line taken from the reviews.
    if (appReviews.empty() && !counted)
        return std::nullopt;

    RatingsModel model;
    model.reviewCount = qint64(appReviews.size());
    if (counted) {
        // An average of 4.5 over 12 ratings with 3 reviews gives "4.5★ from 12 ratings, 3 written"
        // in an English locale.
        model.line = oneDecimal(latest->average, locale) + QStringLiteral("\u2605 from ") +
                     groupedWholeNumber(latest->count, locale) +
                     (latest->count == 1 ? QStringLiteral(" rating, ") : QStringLiteral(" ratings, ")) +
                     groupedWholeNumber(model.reviewCount, locale) + QStringLiteral(" written");
        // Only a rise is shown: from 8 to 12 ratings reads +4, while an equal or lower count
        // leaves the growth unset.
        if (first->count < latest->count)
            model.growth = QStringLiteral("\u00b7 +") + groupedWholeNumber(latest->count - first->count, locale) +
                           QStringLiteral(" since ") + screenDate(first->day, currentTime(), locale);
    } else {
        // At least one review exists here, since the early return has ruled out having neither
        // reviews nor ratings.
        QList<qint64> stars;
        for (const auto& review : appReviews)
            stars.append(review->rating);
        model.line = reviewSummaryLine(stars, locale);
    }
    model.countries = countryRatingRows(appleID, countryRatings, appReviews, locale);
    for (size_t i = 0; i < appReviews.size() && i < size_t(kNewestShown); ++i) {
        model.newest.push_back(appReviews[i]);
        // Appended even when no version is found, so that both lists share their indexes and each
        // review row gets its own version.
        model.versions.append(latestOnOrBefore(appReviews[i]->day, releases));
    }
    if (model.reviewCount > kNewestShown)
        model.allReviews = QStringLiteral("All %1 reviews\u2026").arg(groupedWholeNumber(model.reviewCount, locale));
    return model;
}

// Reads the state once and doesn't follow later changes; fresh data needs a new call. The returned
// widget has no parent, so the caller must place it in a layout or otherwise own it, and must
// expect null.
QWidget* ratingsSection(DashboardState& state, const QString& appleID, const icu::Locale& locale)
{
    const std::optional<RatingsModel> model =
        ratingsModel(appleID, state.reviews(), state.ratingSnapshots(), state.countryRatings(),
                     releaseDays(state, appleID), locale);
    if (!model)
        return nullptr;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("ratingsSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionCaption(QStringLiteral("RATINGS"), QStringLiteral("Since launch"), kInfo));

    CardFrame* panel = sectionPanel();
    panel->setObjectName(QStringLiteral("ratingsPanel"));
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(semibold(model->line, "ratingLine"), 0, Qt::AlignBaseline);
    if (model->growth) {
        auto* growth = new PlainLabel(*model->growth, FontRole::text);
        growth->setObjectName(QStringLiteral("ratingGrowth"));
        growth->setColor(PaletteColor::inkSecondary);
        line->addWidget(growth, 0, Qt::AlignBaseline);
    }
    line->addStretch(1);
    inside->addLayout(line);
    if (model->countries)
        inside->addWidget(countryGrid(state, appleID, *model->countries, locale));
    if (!model->newest.empty()) {
        PlainLabel* heading = secondaryLabel(QStringLiteral("Written reviews"), "writtenReviewsTitle");
        QFont font = heading->font();
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        inside->addSpacing(8);
        inside->addWidget(heading);
    }
    for (size_t i = 0; i < model->newest.size(); ++i) {
        auto* row = new ReviewRow(*model->newest[i], model->versions.value(qsizetype(i)), false);
        row->setObjectName(QStringLiteral("lifetimeReviewRow"));
        inside->addSpacing(4);
        inside->addWidget(row);
    }
    if (model->allReviews) {
        HoverButton* all = tealButton(*model->allReviews, "allReviews");
        // Leaves the country unset, unlike the grid's buttons, so the target names only the app.
        QObject::connect(all, &QAbstractButton::clicked, &state, [&state, appleID] {
            state.setReviewSheet(ReviewSheet::Target{appleID, std::nullopt});
        });
        inside->addSpacing(4);
        inside->addWidget(all, 0, Qt::AlignLeft);
    }
    column->addWidget(panel);
    return section;
}

} // namespace qf
