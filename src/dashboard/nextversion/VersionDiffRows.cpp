/*
 * Turns a version comparison into the rows of the diff table and the texts around it. The
 * constructor builds the rows in input order, removed and added languages before field changes,
 * and then arranges them in three blocks: warned rows not about one language, the other rows not
 * about one language, and one group for each remaining language. The result is stored in m_rows,
 * and the divider and cell methods take indexes into it. They compare a row with its neighbour
 * above, so they depend on the rows of one language standing together.
 */
#include "dashboard/nextversion/VersionDiffRows.h"

#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"

#include <QMap>
#include <algorithm>

namespace qf {

namespace {

// Both texts have to begin with "Language " because isLanguageRow knows these rows by that prefix
// alone.
const QString kLanguageRemoved = QStringLiteral("Language removed");
const QString kLanguageAdded = QStringLiteral("Language added");
const QString kDash = QStringLiteral("\u2014");
const QString kMinus = QStringLiteral("\u2212 ");

bool isLanguageRow(const VersionDiffRows::Row& row)
{
    return row.what.startsWith(QStringLiteral("Language "));
}

QString lineCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

// Names in plain code-point order, independent of the locale and of UTF-16 surrogates.
bool codePointLess(const QString& a, const QString& b)
{
    // Compared as UTF-16, U+1F600 (D83D DE00) would come before U+FF21; as whole code points it
    // comes after.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

// The live cell tells what was there or goes away, the draft cell what takes its place. The
// emptied flag becomes the row's warning, which decides both its place in the table and its part
// in removalCount.
VersionDiffRows::Row fieldRow(const QString& name, const Brain::VersionDiff::Row& change)
{
    using Kind = Brain::VersionDiff::Change::Kind;
    VersionDiffRows::Row row;
    row.what = name;
    row.names = change.names;
    row.warn = change.emptied;
    const Brain::VersionDiff::Change& c = change.change;
    const StyledText emptied{QStringLiteral("empty"), PaletteColor::rust, std::nullopt};
    switch (c.kind) {
    // Removed words "a" and "b" with nothing added give "− a, b", struck through, beside a plain
    // dash. If the field was emptied, "empty" in rust stands in place of the dash.
    case Kind::words:
        row.live = c.removed.isEmpty()
                       ? StyledText{kDash, std::nullopt, std::nullopt}
                       : StyledText{kMinus + c.removed.join(QStringLiteral(", ")), PaletteColor::coral, PaletteColor::coral};
        if (change.emptied)
            row.draft = emptied;
        else if (c.added.isEmpty())
            row.draft = {kDash, std::nullopt, std::nullopt};
        else
            row.draft = {QStringLiteral("+ ") + c.added.join(QStringLiteral(", ")), PaletteColor::teal, std::nullopt};
        break;
    case Kind::lines:
        // The cells hold only the counts, such as "1 line" and "3 lines". The lines themselves
        // travel in row.lines, which is set for this kind alone and makes the view offer to unfold
        // the row.
        row.live = {lineCountText(c.removed.size()), std::nullopt, std::nullopt};
        row.draft = change.emptied ? emptied : StyledText{lineCountText(c.added.size()), PaletteColor::teal, std::nullopt};
        row.lines = VersionDiffRows::LineChange{c.removed, c.added};
        break;
    case Kind::value: {
        row.live = {c.old.isEmpty() ? QStringLiteral("none") : c.old, std::nullopt, std::nullopt};
        QString text = c.new_;
        if (text.isEmpty())
            text = change.emptied ? QStringLiteral("empty") : QStringLiteral("none");
        row.draft = {text, change.emptied ? PaletteColor::rust : PaletteColor::teal, std::nullopt};
        break;
    }
    }
    return row;
}

} // namespace

VersionDiffRows::VersionDiffRows(const Brain::VersionDiff& diff, const icu::Locale& locale)
    : m_diff(diff), m_locale(locale)
{
    QList<Row> all;
    // One row covers all the removed languages. Its warning puts it in the first block, and
    // removalCount later counts each of its names.
    if (!diff.removed.isEmpty())
        all.append({kLanguageRemoved, diff.removed, {QStringLiteral("page"), std::nullopt, std::nullopt},
                    {QStringLiteral("none"), PaletteColor::rust, std::nullopt}, true, std::nullopt});
    if (!diff.added.isEmpty())
        all.append({kLanguageAdded, diff.added, {QStringLiteral("none"), std::nullopt, std::nullopt},
                    {QStringLiteral("new page"), PaletteColor::teal, std::nullopt}, false, std::nullopt});
    for (const Brain::VersionDiff::Field& field : diff.fields) {
        for (const Brain::VersionDiff::Row& change : field.rows)
            all.append(fieldRow(field.name, change));
    }

    QList<Row> warned;
    QList<Row> general;
    // Groups in order of first appearance; the sort below is stable.
    QList<QList<Row>> groups;
    QMap<QString, qsizetype> groupOf;
    for (const Row& row : all) {
        // A warned row about one language stays in its language's group, so the sort below moves
        // the whole group up instead of tearing the row out of it.
        if (!isSingleLanguage(row)) {
            (row.warn ? warned : general).append(row);
            continue;
        }
        const QString& name = row.names.first();
        const auto found = groupOf.constFind(name);
        if (found == groupOf.cend()) {
            // The map keeps an index, not a pointer, because appending to groups can move its
            // elements. The size before the append is the index of the new group.
            groupOf.insert(name, groups.size());
            groups.append({row});
        } else {
            groups[*found].append(row);
        }
    }
    const auto hasWarning = [](const QList<Row>& group) {
        return std::any_of(group.cbegin(), group.cend(), [](const Row& row) { return row.warn; });
    };
    // Groups holding a warning come first, and names decide within each half: with a warning only
    // in "ja", the groups "de", "fr", "ja" become "ja", "de", "fr". Rows inside a group keep their
    // input order.
    std::stable_sort(groups.begin(), groups.end(), [&](const QList<Row>& a, const QList<Row>& b) {
        const bool warnA = hasWarning(a);
        const bool warnB = hasWarning(b);
        if (warnA != warnB)
            return warnA;
        return codePointLess(a.first().names.first(), b.first().names.first());
    });

    m_rows = warned + general;
    for (const QList<Row>& group : groups)
        m_rows += group;
}

bool VersionDiffRows::isSingleLanguage(const Row& row)
{
    return row.names.size() == 1 && !isLanguageRow(row);
}

int VersionDiffRows::removalCount() const
{
    int count = 0;
    for (const Row& row : m_rows) {
        // A row without names is about the whole app and counts as 1. Two removed languages, one
        // field emptied in one language and one emptied for the whole app make 2 + 1 + 1 = 4.
        if (row.warn)
            count += std::max<int>(1, int(row.names.size()));
    }
    return count;
}

QString VersionDiffRows::countText(qint64 count, const QString& one, const QString& many) const
{
    return groupedWholeNumber(count, m_locale) + u' ' + (count == 1 ? one : many);
}

QString VersionDiffRows::removalText() const
{
    return countText(removalCount(), QStringLiteral("thing removed"), QStringLiteral("things removed"));
}

QString VersionDiffRows::changeCountText() const
{
    return countText(m_rows.size(), QStringLiteral("change"), QStringLiteral("changes"));
}

QString VersionDiffRows::languageText(const Row& row) const
{
    const qsizetype k = row.names.size();
    if (k == 0)
        return QStringLiteral("Whole app");
    if (!isLanguageRow(row)) {
        // With 39 languages in the diff, 39 names read "All 39", 12 read "12 of 39", and 3 are
        // listed by name. A single name is shown as such even when the diff has just one language.
        if (k != 1 && k == m_diff.languages)
            return QStringLiteral("All ") + groupedWholeNumber(k, m_locale);
        if (k < 4)
            return andListText(row.names, m_locale);
        return groupedWholeNumber(k, m_locale) + QStringLiteral(" of ") + groupedWholeNumber(m_diff.languages, m_locale);
    }
    if (k < 4)
        return andListText(row.names, m_locale);
    return countText(k, QStringLiteral("language"), QStringLiteral("languages"));
}

bool VersionDiffRows::dividerAbove(int i) const
{
    // Row 0 has a divider, and other indexes outside the table have none. This check also keeps
    // the lookups of row i and row i - 1 below within range.
    if (i <= 0 || i >= m_rows.size())
        return i == 0;
    const Row& row = m_rows.at(i);
    if (!isSingleLanguage(row))
        return true;
    const Row& previous = m_rows.at(i - 1);
    return !isSingleLanguage(previous) || previous.names.first() != row.names.first();
}

QString VersionDiffRows::languageCell(int i) const
{
    const Row& row = m_rows.at(i);
    // The name appears on the first row of its group, where the divider stands; the rows below it
    // leave the cell empty.
    if (isSingleLanguage(row))
        return dividerAbove(i) ? row.names.first() : QString();
    return languageText(row);
}

QString VersionDiffRows::languageToolTip(int i) const
{
    const Row& row = m_rows.at(i);
    return isSingleLanguage(row) ? QString() : andListText(row.names, m_locale);
}

QString VersionDiffRows::unchangedText() const
{
    if (m_diff.unchanged.isEmpty())
        return {};
    return QStringLiteral("Unchanged: ") + andListText(m_diff.unchanged, m_locale) + u'.';
}

} // namespace qf
