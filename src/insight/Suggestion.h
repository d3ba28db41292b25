#pragma once

#include "insight/Comparison.h"
#include "insight/DraftStatus.h"
#include "insight/Fact.h"
#include "insight/KeywordOverlap.h"
#include "insight/ListingChange.h"
#include "insight/Market.h"
#include "insight/Options.h"
#include "insight/RatingGap.h"
#include "insight/ReviewLine.h"
#include "insight/SearchLanguage.h"
#include "insight/StoreAssets.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace qf {

// One piece of advice for one app. Its identity within the app is `key`, the rule key.
struct Suggestion {
    enum class Kind { listingChange, localization, reviews, money, listing, monetize };

    // How a suggestion still shown has moved since it was first seen; the raw value is its
    // display text.
    enum class Progress { new_, open, improving };

    Kind kind = Kind::listing;
    QString key;
    QString title;
    QString detail;
    QString next;
    double score = 0;
    bool bestPractice = false;
    std::optional<QStringList> steps;
    std::optional<QList<Brain::SearchLanguage>> search;
    std::optional<Brain::ListingChange> change;
    std::optional<QString> alternative;
    std::optional<QList<Brain::Market>> markets;
    std::optional<QList<Brain::ReviewLine>> reviews;
    std::optional<QList<Brain::KeywordOverlap>> overlaps;
    std::optional<Brain::Options> options;
    std::optional<Brain::Comparison> comparison;
    std::optional<Brain::RatingGap> ratingGap;
    QStringList subject;
    QStringList parts;
    // Set after the rules ran, from the version in preparation; no rule fills it.
    std::optional<Brain::DraftStatus> draft;
    std::optional<QList<Brain::Fact>> facts;
    std::optional<QList<Brain::StoreAssets>> stores;
};

// The case name as written out ("listingChange").
QString kindText(Suggestion::Kind kind);

QString rawValue(Suggestion::Progress progress);
// Exactly "New", "Still open" or "Improving"; nothing for any other text.
std::optional<Suggestion::Progress> suggestionProgressFromRawValue(QStringView text);
size_t qHash(Suggestion::Progress progress, size_t seed = 0) noexcept;

// The advice for one app.
struct Finding {
    QString appleID;
    QList<Suggestion> suggestions;
};

} // namespace qf
