#pragma once

#include "insight/Comparison.h"
#include "insight/KeywordOverlap.h"
#include "insight/ListingChange.h"
#include "insight/SearchLanguage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace qf::test {

// A keyword field of limit 100 (or the given one) holding the text.
Brain::SearchField field(const QString& text, int limit = 100, QStringList repeated = {}, QStringList doubled = {},
                         qint64 junk = 0);

// A language whose keyword field leaves about `gain` words of 7 characters free and nothing else.
Brain::SearchLanguage languageWithGain(const QString& locale, int gain);

// Seven store languages, Japanese among them, of mixed room and problems.
QList<Brain::SearchLanguage> sevenLanguages();

// A comparison of three metrics: one up, one down where lower is better, one unchanged.
Brain::Comparison threeMetrics();

// Two languages' stores copying another store's keywords.
QList<Brain::KeywordOverlap> twoOverlaps();

// A keyword change in two languages, enough words to wrap.
Brain::ListingChange wrappingChange();

// The accessible name of a widget as assistive tools read it, and how many children they see.
QString accessibleName(QWidget* widget);
int accessibleChildCount(QWidget* widget);

// Screenshots the view that make builds on a padded page, light and dark, at the narrowest card
// width and a wide window's; prepare may act on the shown view first.
void shootEvidence(const QString& name, const std::function<QWidget*(QWidget*)>& make,
                   const std::function<void(QWidget*)>& prepare = {});

// What a tooltip shows once Qt has read it.
QString shownToolTip(const QString& toolTip);

} // namespace qf::test
