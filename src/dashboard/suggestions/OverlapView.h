#pragma once

#include "insight/KeywordOverlap.h"
#include "platform/Locale.h"

#include <QList>
#include <QWidget>

#include <unicode/locid.h>

namespace qf {

// The store's shared words against all its words: shared ÷ max(1, shared + own).
double overlapShare(const Brain::KeywordOverlap::Store& store);

// "40% same as <twin>", or "Same as <twin>" when the store has no words of its own.
QString overlapShareText(const Brain::KeywordOverlap::Store& store, const icu::Locale& locale = userLocale());

// "Shared: …", and on a second line "Its own: …" when there are such words.
QString overlapToolTip(const Brain::KeywordOverlap::Store& store);

// Per language, the stores whose hidden keywords mostly repeat another store's.
class OverlapView : public QWidget
{
    Q_OBJECT

public:
    explicit OverlapView(QList<Brain::KeywordOverlap> overlaps, const icu::Locale& locale = userLocale(),
                         QWidget* parent = nullptr);

private:
    QWidget* storeRow(const Brain::KeywordOverlap::Store& store, const icu::Locale& locale, QWidget* parent);

    QList<Brain::KeywordOverlap> m_overlaps;
};

} // namespace qf
