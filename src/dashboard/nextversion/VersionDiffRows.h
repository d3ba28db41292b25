#pragma once

#include "platform/Locale.h"
#include "rules/VersionDiff.h"
#include "ui/theme/Palette.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <unicode/locid.h>

namespace qf {

// A text of the diff table with its own colour and strike line, each absent for the default.
struct StyledText {
    QString text;
    std::optional<PaletteColor> color;
    std::optional<PaletteColor> strike;

    friend bool operator==(const StyledText&, const StyledText&) = default;
};

// The table of a listing diff: one row per change, ordered so that removals and each language's
// changes stand together.
class VersionDiffRows
{
public:
    struct LineChange {
        QStringList removed;
        QStringList added;

        friend bool operator==(const LineChange&, const LineChange&) = default;
    };

    struct Row {
        QString what;
        QStringList names;
        StyledText live;
        StyledText draft;
        bool warn = false;
        std::optional<LineChange> lines;

        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit VersionDiffRows(const Brain::VersionDiff& diff, const icu::Locale& locale = userLocale());

    const QList<Row>& rows() const { return m_rows; }
    const Brain::VersionDiff& diff() const { return m_diff; }

    // A row about one language's field, as opposed to one about the whole app, several
    // languages, or adding and removing languages.
    static bool isSingleLanguage(const Row& row);

    // How many things the version side loses: each warned row's names, at least 1 per row.
    int removalCount() const;
    // "1 thing removed", "3 things removed".
    QString removalText() const;
    // "1 change", "4 changes".
    QString changeCountText() const;
    // The language cell of a row that isn't about one language.
    QString languageText(const Row& row) const;
    // Whether a divider stands above row i: a new language, or any row not about one language.
    bool dividerAbove(int i) const;
    // What the language column shows for row i.
    QString languageCell(int i) const;
    // The names of row i as a list, for the language cell's help text; empty for one language.
    QString languageToolTip(int i) const;
    // "Unchanged: Name and Subtitle."; empty when every compared field changed.
    QString unchangedText() const;

private:
    QString countText(qint64 count, const QString& one, const QString& many) const;

    Brain::VersionDiff m_diff;
    icu::Locale m_locale;
    QList<Row> m_rows;
};

} // namespace qf
