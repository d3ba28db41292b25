/*
 * Converts the enums of a suggestion to text and, for progress, back again. The progress texts
 * live in rawValue alone: parsing and hashing both go through it, so a changed text changes all
 * three together.
 */
#include "insight/Suggestion.h"

#include <QHashFunctions>

namespace qf {

QString kindText(Suggestion::Kind kind)
{
    // There is no default case, so compilers can warn about an enumerator left out; a value
    // outside the enum falls through to an empty string.
    switch (kind) {
    case Suggestion::Kind::listingChange:
        return QStringLiteral("listingChange");
    case Suggestion::Kind::localization:
        return QStringLiteral("localization");
    case Suggestion::Kind::reviews:
        return QStringLiteral("reviews");
    case Suggestion::Kind::money:
        return QStringLiteral("money");
    case Suggestion::Kind::listing:
        return QStringLiteral("listing");
    case Suggestion::Kind::monetize:
        return QStringLiteral("monetize");
    }
    return {};
}

QString rawValue(Suggestion::Progress progress)
{
    switch (progress) {
    case Suggestion::Progress::new_:
        return QStringLiteral("New");
    case Suggestion::Progress::open:
        return QStringLiteral("Still open");
    case Suggestion::Progress::improving:
        return QStringLiteral("Improving");
    }
    return {};
}

std::optional<Suggestion::Progress> suggestionProgressFromRawValue(QStringView text)
{
    // A new progress value must be added to this list too, or its text will not parse.
    for (const auto progress : {Suggestion::Progress::new_, Suggestion::Progress::open,
                                Suggestion::Progress::improving}) {
        if (text == rawValue(progress))
            return progress;
    }
    return std::nullopt;
}

size_t qHash(Suggestion::Progress progress, size_t seed) noexcept
{
    // Equal values give equal texts and so equal hashes, as QHash requires.
    return ::qHash(rawValue(progress), seed);
}

} // namespace qf
