#pragma once

#include "dashboard/lifetime/LifetimeModel.h"
#include "insight/SubscriptionRows.h"
#include "platform/Locale.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QFont>
#include <QList>
#include <QString>

#include <unicode/locid.h>

class QGridLayout;
class QHBoxLayout;
class QWidget;

// The pieces every column of the subscriptions section shares: the header, the group title,
// the before → after pair and the rows of the plain grid.

namespace qf {

class PlainLabel;

// "SUBSCRIPTIONS", "· Before → after" and the info button, in one row.
QWidget* subscriptionsHeader();

// A group's title: detail type, semibold, spaced out, in secondary ink.
PlainLabel* subscriptionGroupTitle(const QString& title);

// A widget holding a row of children `spacing` apart, without margins.
QWidget* subscriptionRow(const QString& name, int spacing, QHBoxLayout** box);

// The role's font, optionally semibold, optionally with monospaced digits.
QFont subscriptionFont(FontRole role, bool semibold = false, bool tabular = false);

// A label in the role with monospaced digits, optionally semibold, in a colour.
PlainLabel* subscriptionLabel(const QString& text, FontRole role, ColorRef colour, bool semibold = false,
                              bool tabular = false);

// A name in secondary ink that wraps when its column is narrower than its line.
PlainLabel* subscriptionName(const QString& text, FontRole role = FontRole::text, bool semibold = false,
                             bool tabular = false);

// The before text and " →" in secondary ink, then the after text in the row's change colour,
// 3 apart, with monospaced digits.
QWidget* subscriptionValues(const SubscriptionRow& row, const MoneyFormat& money, FontRole role = FontRole::text,
                            bool semibold = false, const icu::Locale& locale = userLocale());

// One line of a two-column grid: the name (12 further in when indented), then the pair at the
// trailing edge, semibold unless indented.
void subscriptionRowLine(QGridLayout* grid, int line, const SubscriptionRow& row, const MoneyFormat& money,
                         const icu::Locale& locale = userLocale());

// The rows as such lines, 12 between the columns and 4 between the lines.
QWidget* subscriptionRowGrid(const QList<SubscriptionRow>& rows, const MoneyFormat& money,
                             const icu::Locale& locale = userLocale());

// The group's title in capitals over the grid of its rows.
QWidget* subscriptionPlainGrid(SubscriptionRow::Group group, const QList<SubscriptionRow>& rows,
                               const MoneyFormat& money, const icu::Locale& locale = userLocale());

// The texts of the widget's labels in order, for a column read out as one element.
QString spokenTexts(const QWidget* widget);

} // namespace qf
