/*
 * Turns two page sets of one app into a list of changes, in which languages with the same change
 * share a row. versionDiff matches languages by identifier, runs the comparers of fieldTable on
 * each language both sets have, and files a field as changed or unchanged, or leaves it out when
 * no language could be compared. Keywords are compared word by word, longer texts line by line
 * through lineDifference, and the other fields as whole values. lineDifference searches forwards
 * for the shortest edit script, then walks back from the end to collect its lines. The summary is
 * built from the finished lists alone.
 */
#include "rules/VersionDiff.h"

#include "rules/SharedKeywords.h"
#include "rules/StoreLocales.h"
#include "rules/TextKit.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace qf {

namespace Brain {

VersionDiff::Change VersionDiff::Change::words(QStringList removed, QStringList added)
{
    return Change{Kind::words, std::move(removed), std::move(added), {}, {}};
}

VersionDiff::Change VersionDiff::Change::lines(QStringList removed, QStringList added)
{
    return Change{Kind::lines, std::move(removed), std::move(added), {}, {}};
}

VersionDiff::Change VersionDiff::Change::value(QString old, QString new_)
{
    return Change{Kind::value, {}, {}, std::move(old), std::move(new_)};
}

int VersionDiff::changeCount(const QStringList& added, const QStringList& removed, const QList<Field>& fields)
{
    qsizetype count = added.size() + removed.size();
    for (const Field& field : fields)
        count += field.rows.size();
    return int(count);
}

QString VersionDiff::summaryParts(const QStringList& added, const QStringList& removed, const QList<Field>& fields)
{
    QStringList parts;
    for (const Field& field : fields) {
        // Drops the bracketed part of a label, so "Website link (Marketing URL)" reads "website
        // link".
        const qsizetype cut = field.name.indexOf(QLatin1String(" ("));
        QString part = (cut < 0 ? field.name : field.name.left(cut)).toLower();
        QStringList names;
        for (const Row& row : field.rows) {
            for (const QString& name : row.names) {
                if (!names.contains(name))
                    names.append(name);
            }
        }
        // A category row carries no names, so its part stays the bare label, such as "primary
        // category".
        if (!names.isEmpty()) {
            std::sort(names.begin(), names.end());
            part += QLatin1String(" in ") + namedLanguagesText(names);
        }
        parts.append(part);
    }
    if (!added.isEmpty()) {
        parts.append(QString::number(added.size()) + QLatin1String(" new language") +
                     (added.size() == 1 ? QString() : QStringLiteral("s")));
    }
    // One removed language is named, as in "German removed"; several are counted, as in "2
    // languages removed".
    if (!removed.isEmpty())
        parts.append(namedLanguagesText(removed) + QLatin1String(" removed"));
    return parts.join(QLatin1String(", "));
}

} // namespace Brain

namespace {

using Change = Brain::VersionDiff::Change;

// One language's answer for one field: whether it could be compared, and its change if any.
struct FieldOutcome {
    // Kept apart from `change`, because a field without a change may be either equal or impossible
    // to compare, and versionDiff lists only the first as unchanged.
    bool comparable = false;
    std::optional<Change> change;
    bool emptied = false;
};

FieldOutcome compareValues(const std::optional<QString>& old, const std::optional<QString>& changed)
{
    FieldOutcome outcome;
    // A value absent on either side leaves the field not comparable. An empty string is a value,
    // so going from text to "" is a change.
    if (!old || !changed)
        return outcome;
    outcome.comparable = true;
    if (*old != *changed) {
        outcome.change = Change::value(*old, *changed);
        outcome.emptied = changed->isEmpty() && !old->isEmpty();
    }
    return outcome;
}

// The entries of `a`, in order and with repeats, that `b` lacks, case ignored.
QStringList wordsMissingFrom(const QStringList& a, const QStringList& b)
{
    QSet<QString> present;
    for (const QString& entry : b)
        present.insert(entry.toLower());
    QStringList missing;
    for (const QString& entry : a) {
        if (!present.contains(entry.toLower()))
            missing.append(entry);
    }
    return missing;
}

FieldOutcome compareKeywords(const Brain::Page& old, const Brain::Page& changed)
{
    const QStringList oldEntries = keywordEntries(old.keywords);
    const QStringList newEntries = keywordEntries(changed.keywords);
    // Both directions ask only whether a word is present, so a new order, another case or a
    // different number of repeats is no change: "Photo, edit" against "edit, photo, photo" gives
    // two empty lists.
    QStringList removed = wordsMissingFrom(oldEntries, newEntries);
    QStringList added = wordsMissingFrom(newEntries, oldEntries);
    FieldOutcome outcome{true, std::nullopt, false};
    if (!removed.isEmpty() || !added.isEmpty()) {
        outcome.change = Change::words(std::move(removed), std::move(added));
        outcome.emptied = !oldEntries.isEmpty() && newEntries.isEmpty();
    }
    return outcome;
}

FieldOutcome compareLines(const QString& old, const QString& changed)
{
    // textLines trims lines and drops empty ones before the comparison, so changed indentation or
    // added blank lines are no change.
    const QStringList oldLines = textLines(old);
    const QStringList newLines = textLines(changed);
    LineDifference difference = lineDifference(oldLines, newLines);
    FieldOutcome outcome{true, std::nullopt, false};
    if (!difference.isEmpty()) {
        outcome.change = Change::lines(std::move(difference.removed), std::move(difference.added));
        outcome.emptied = !oldLines.isEmpty() && newLines.isEmpty();
    }
    return outcome;
}

bool hasScreenshots(const QMap<QString, qint64>& assets)
{
    for (auto it = assets.cbegin(); it != assets.cend(); ++it) {
        // An entry with a count of 0 is no screenshot, so the key alone isn't enough.
        if (it.key().startsWith(QLatin1String("shot:")) && it.value() >= 1)
            return true;
    }
    return false;
}

FieldOutcome compareAssets(const Brain::Page& old, const Brain::Page& changed)
{
    FieldOutcome outcome;
    if (!old.assets || !changed.assets)
        return outcome;
    outcome.comparable = true;
    // The summaries are compared, not the maps, so a change that leaves the largest count of each
    // family alone is no change: with 5 and 3 iPhone screenshots under two keys, going from 3 to 2
    // still reads "5 iPhone screenshots".
    const QString oldSummary = assetSummary(*old.assets);
    const QString newSummary = assetSummary(*changed.assets);
    if (oldSummary != newSummary) {
        outcome.change = Change::value(oldSummary, newSummary);
        // Looks at screenshots alone; losing a video is a change but doesn't mark the field as
        // emptied.
        outcome.emptied = hasScreenshots(*old.assets) && !hasScreenshots(*changed.assets);
    }
    return outcome;
}

using Comparer = std::function<FieldOutcome(const Brain::Page&, const Brain::Page&)>;

// The order here is the order of the fields in the diff and in its summary. The labels are shown
// as they stand in `fields` and `unchanged`, and summaryParts lowercases them and cuts them at "
// (". The table is built once, on the first call.
const QList<std::pair<QString, Comparer>>& fieldTable()
{
    static const QList<std::pair<QString, Comparer>> table{
        {QStringLiteral("Name"), [](const Brain::Page& o, const Brain::Page& n) { return compareValues(o.name, n.name); }},
        {QStringLiteral("Subtitle"),
         [](const Brain::Page& o, const Brain::Page& n) { return compareValues(o.subtitle, n.subtitle); }},
        {QStringLiteral("Keywords"), compareKeywords},
        {QStringLiteral("Promotional text"),
         [](const Brain::Page& o, const Brain::Page& n) { return compareLines(o.promo, n.promo); }},
        {QStringLiteral("Description"),
         [](const Brain::Page& o, const Brain::Page& n) { return compareLines(o.description, n.description); }},
        {QStringLiteral("Website link (Marketing URL)"),
         [](const Brain::Page& o, const Brain::Page& n) { return compareValues(o.marketing, n.marketing); }},
        {QStringLiteral("Support link (Support URL)"),
         [](const Brain::Page& o, const Brain::Page& n) { return compareValues(o.support, n.support); }},
        {QStringLiteral("Screenshots and video"), compareAssets},
    };
    return table;
}

QString categoryText(const QString& identifier)
{
    return identifier.isEmpty() ? QStringLiteral("none") : categoryName(identifier);
}

// Identifiers of `from` that `other` lacks, as display names in plain character order.
QStringList namesOnlyIn(const Brain::PageSet& from, const Brain::PageSet& other, const icu::Locale& locale)
{
    QStringList names;
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        if (!other.contains(it.key()))
            names.append(localeName(it.key(), locale));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

namespace Brain {

VersionDiff versionDiff(const PageSet& older, const PageSet& newer, const std::optional<QStringList>& olderCategories,
                        const std::optional<QStringList>& newerCategories, const icu::Locale& locale)
{
    VersionDiff diff;
    // The same helper serves both directions: what only the newer set has was added, what only the
    // older one has was removed.
    diff.added = namesOnlyIn(newer, older, locale);
    diff.removed = namesOnlyIn(older, newer, locale);

    std::vector<std::pair<QString, QString>> common; // (display name, identifier)
    for (auto it = older.cbegin(); it != older.cend(); ++it) {
        if (newer.contains(it.key()))
            common.emplace_back(localeName(it.key(), locale), it.key());
    }
    // Sorting by display name here puts the names inside each row in ascending order, since rows
    // are filled in this order. Languages with equal names keep their order from `older`.
    std::stable_sort(common.begin(), common.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    diff.languages = int(common.size());

    for (const auto& [label, compare] : fieldTable()) {
        QList<VersionDiff::Row> rows;
        bool comparable = false;
        for (const auto& [name, identifier] : common) {
            const FieldOutcome outcome = compare(older.value(identifier), newer.value(identifier));
            comparable = comparable || outcome.comparable;
            if (!outcome.change)
                continue;
            // Languages whose change is equal in kind and in all its texts share one row. If
            // German and French both lose the same line, the second finds the first one's row and
            // only adds its name. Rows therefore stand in the order of their first language.
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [&](const VersionDiff::Row& r) { return r.change == *outcome.change; });
            if (row != rows.end())
                row->names.append(name);
            else
                rows.append(VersionDiff::Row{{name}, *outcome.change, outcome.emptied});
        }
        // A field with a row is changed, one compared in at least one language without a row is
        // unchanged, and one that no language could compare appears in neither list.
        if (!rows.isEmpty())
            diff.fields.append(VersionDiff::Field{label, rows});
        else if (comparable)
            diff.unchanged.append(label);
    }

    // The size check must come before the loop, which reads entries 0 (primary) and 1 (secondary)
    // of both lists.
    if (olderCategories && newerCategories && olderCategories->size() == 2 && newerCategories->size() == 2 &&
        !common.empty()) {
        const QString labels[] = {QStringLiteral("Primary category"), QStringLiteral("Secondary category")};
        for (qsizetype i = 0; i < 2; ++i) {
            const QString& old = olderCategories->at(i);
            const QString& changed = newerCategories->at(i);
            if (old == changed) {
                diff.unchanged.append(labels[i]);
                continue;
            }
            VersionDiff::Row row{{}, Change::value(categoryText(old), categoryText(changed)),
                                 changed.isEmpty() && !old.isEmpty()};
            diff.fields.append(VersionDiff::Field{labels[i], {row}});
        }
    }
    return diff;
}

} // namespace Brain

QString assetSummary(const QMap<QString, qint64>& assets)
{
    // Each family keeps its largest count, not the sum: iPhone entries of 5 and 3 give "5 iPhone
    // screenshots", not 8.
    qint64 iphone = 0;
    qint64 ipad = 0;
    qint64 video = 0;
    for (auto it = assets.cbegin(); it != assets.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("shot:APP_IPHONE")))
            iphone = std::max(iphone, it.value());
        else if (it.key().startsWith(QLatin1String("shot:APP_IPAD")))
            ipad = std::max(ipad, it.value());
        else if (it.key().startsWith(QLatin1String("video:")))
            video = std::max(video, it.value());
    }
    QStringList parts;
    const std::pair<qint64, const char*> counts[] = {
        {iphone, "iPhone screenshot"}, {ipad, "iPad screenshot"}, {video, "video"}};
    for (const auto& [count, word] : counts) {
        if (count > 0)
            parts.append(QString::number(count) + QLatin1Char(' ') + QLatin1String(word) +
                         (count == 1 ? QString() : QStringLiteral("s")));
    }
    return parts.isEmpty() ? QStringLiteral("none, shows the primary language's") : parts.join(QLatin1String(", "));
}

QStringList textLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // Takes the piece from `start` up to, but not including, `end`. Two breaks in a row give an
    // empty piece, which is dropped here.
    const auto take = [&](qsizetype end) {
        QString line = trimmedSpacesAndTabs(QStringView(text).mid(start, end - start));
        if (!line.isEmpty())
            lines.append(std::move(line));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Every newline character is a break of its own, a surrogate pair never one.
        if (isLineBreak(text.at(i).unicode())) {
            take(i);
            start = i + 1;
        }
    }
    // The last line has no break after it, so the loop never takes it.
    take(text.size());
    return lines;
}

namespace {

// The furthest x reached on each diagonal k = x − y by the edit step before d, which is all that
// step d reads: entry (k + d − 1) / 2 for k = −(d − 1), −(d − 1) + 2, …, d − 1.
using Frontier = std::vector<qsizetype>;

// One step at a time of a greedy search for the shortest edit script. On a path, x counts the
// lines of `old` used so far and y those of `changed`; a deletion raises x, an insertion raises y,
// and equal lines raise both for free. The lists are held by reference and must outlive the
// object.
class EditSearch
{
public:
    EditSearch(const QStringList& old, const QStringList& changed) : m_old(old), m_changed(changed) {}

    // Takes the diagonal further out by an insertion only when it reaches strictly further, which
    // prefers the deletion on a tie.
    static bool goesDown(const Frontier& before, qsizetype k, qsizetype d)
    {
        // The outermost diagonals have a neighbour on one side only: −d can be reached only by an
        // insertion, d only by a deletion. Testing them first also keeps `at` inside the frontier.
        return k == -d || (k != d && at(before, k - 1, d) < at(before, k + 1, d));
    }

    static qsizetype at(const Frontier& before, qsizetype k, qsizetype d)
    {
        // Step d − 1 touches every second diagonal, so halving packs them without gaps: for d = 3
        // the diagonals −2, 0 and 2 are entries 0, 1 and 2.
        return before[std::size_t((k + d - 1) / 2)];
    }

    // Runs step d from `before` into `after`; true when it reaches the end of both lists.
    bool step(const Frontier& before, qsizetype d, Frontier& after) const
    {
        // `after` is overwritten while `before` is still being read, so the two must be different
        // vectors.
        after.assign(std::size_t(d + 1), 0);
        for (qsizetype k = -d; k <= d; k += 2) {
            // An insertion keeps x and comes from k + 1; a deletion adds 1 to x and comes from k −
            // 1. Step 0 starts at the beginning and reads nothing from `before`, which is empty
            // then.
            qsizetype x = d == 0 ? 0 : (goesDown(before, k, d) ? at(before, k + 1, d) : at(before, k - 1, d) + 1);
            qsizetype y = x - k;
            // An edit may carry x or y past the end of its list, so both bounds are tested before
            // the lines are compared.
            while (x < m_old.size() && y < m_changed.size() && m_old.at(x) == m_changed.at(y)) {
                ++x;
                ++y;
            }
            after[std::size_t((k + d) / 2)] = x;
            if (x >= m_old.size() && y >= m_changed.size())
                return true;
        }
        return false;
    }

private:
    const QStringList& m_old;
    const QStringList& m_changed;
};

} // namespace

// For old [a, b] and changed [b, c] the search ends at step 2. The walk back first finds the
// insertion of c, passes over the shared b, then finds the deletion of a, giving removed [a] and
// added [c].
LineDifference lineDifference(const QStringList& old, const QStringList& changed)
{
    // The walk back from the end needs every step's frontier in reverse order. Keeping them all
    // costs edits × lines; instead every stride-th one is kept and the ones between are computed
    // again from it, a stride at a time, which takes one more forward pass and about
    // 2 × sqrt(lines) frontiers of memory.
    const EditSearch search(old, changed);
    // With 60 and 40 lines the stride is 10. The minimum of 1 keeps the division defined when both
    // lists are empty.
    const qsizetype stride = std::max<qsizetype>(1, qsizetype(std::sqrt(double(old.size() + changed.size()))));
    std::vector<Frontier> checkpoints; // the frontiers before steps 0, stride, 2 × stride, …
    Frontier before;
    Frontier after;
    qsizetype found = 0;
    // Ends at the latest when d equals the total number of lines, which is enough to delete all
    // the old ones and insert all the new ones. Equal lists end at step 0 and leave nothing to
    // walk back.
    for (qsizetype d = 0;; ++d) {
        // Must run before the step, so that the checkpoint at index d / stride holds what step d
        // reads.
        if (d % stride == 0)
            checkpoints.push_back(before);
        if (search.step(before, d, after)) {
            found = d;
            break;
        }
        std::swap(before, after);
    }

    LineDifference difference;
    qsizetype x = old.size();
    qsizetype y = changed.size();
    std::vector<Frontier> span;
    // Handles one stride of steps per round, from the last to the first. With a stride of 10 and
    // 23 edits the rounds cover steps 23 to 20, 19 to 10 and 9 to 1.
    for (qsizetype top = found; top > 0;) {
        const qsizetype base = top / stride * stride;
        span.resize(std::size_t(top - base + 1));
        span[0] = checkpoints[std::size_t(base / stride)];
        // Entry d − base of `span` holds what step d reads. The result of `step` can be ignored,
        // as these steps all come before the first one to reach the end.
        for (qsizetype d = base; d < top; ++d)
            search.step(span[std::size_t(d - base)], d, span[std::size_t(d - base + 1)]);
        // Step 0 is left out, because it makes no edit and only passes over equal lines at the
        // start.
        for (qsizetype d = top; d >= base && d > 0; --d) {
            const Frontier& row = span[std::size_t(d - base)];
            const qsizetype k = x - y;
            // Must be the same choice as in the forward search, or the walk would leave the path
            // that was found.
            const bool down = EditSearch::goesDown(row, k, d);
            const qsizetype previousK = down ? k + 1 : k - 1;
            // Jumps to where the previous step ended, which passes over the equal lines after this
            // edit. From there y is the index of the inserted line, or x that of the deleted one.
            x = EditSearch::at(row, previousK, d);
            y = x - previousK;
            if (down)
                difference.added.prepend(changed.at(y));
            else
                difference.removed.prepend(old.at(x));
        }
        top = base - 1;
    }
    return difference;
}

QString namedLanguagesText(const QStringList& names)
{
    // An empty list would read "0 languages"; summaryParts asks only when it has names.
    if (names.size() == 1)
        return names.first();
    return QString::number(names.size()) + QLatin1String(" languages");
}

} // namespace qf
