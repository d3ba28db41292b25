#pragma once

#include "insight/ListingChange.h"

#include <QWidget>

namespace qf {

// "<name>: taken out <removed>; added <added>", each list joined with ", ".
QString listingChangeAccessibleName(const Brain::ListingChange::Language& language);

// The measured change around a release, then per store language the keywords taken out and
// put in, as chips.
class ListingChangeView : public QWidget
{
    Q_OBJECT

public:
    explicit ListingChangeView(Brain::ListingChange change, QWidget* parent = nullptr);

private:
    QWidget* languageBlock(const Brain::ListingChange::Language& language, int index);

    Brain::ListingChange m_change;
};

} // namespace qf
