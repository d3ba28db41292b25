#pragma once

#include "insight/Market.h"
#include "platform/Locale.h"
#include "ui/theme/Palette.h"

#include <QWidget>

#include <unicode/locid.h>

namespace qf {

// The largest downloads among the markets, 1 without any.
double marketScale(const QList<Brain::Market>& markets);

// "<downloads> · <share>".
QString marketFigures(const Brain::Market& market, const icu::Locale& locale = userLocale());

// "Page in <language>", or "No <language> page".
QString marketPageText(const Brain::Market& market);

// Where the downloads of the last 90 days came from, and which of those countries lack a page
// in their language.
class MarketsView : public QWidget
{
    Q_OBJECT

public:
    explicit MarketsView(QList<Brain::Market> markets, const icu::Locale& locale = userLocale(),
                         QWidget* parent = nullptr);
};

} // namespace qf
