#pragma once

#include "insight/LifetimeTypes.h"
#include "platform/Locale.h"

#include <QList>
#include <QString>

#include <unicode/locid.h>

class QWidget;

namespace qf {

// One named referrer as its row shows it: a globe for a website, an app window otherwise.
struct ReferrerRowTexts
{
    QString name;
    bool web = false;
    QString count; // with the locale's grouping

    friend bool operator==(const ReferrerRowTexts&, const ReferrerRowTexts&) = default;
};

// The rows of the first five referrers, in list order.
QList<ReferrerRowTexts> referrerRows(const QList<Referrers::Entry>& list, const icu::Locale& locale = userLocale());

QWidget* referrerRow(const ReferrerRowTexts& row);

// The content of the named-referrers card: "Named referrers · <period>" and the rows. The caller
// puts it in its card frame.
QWidget* referrersCard(const QString& period, const QList<Referrers::Entry>& list,
                       const icu::Locale& locale = userLocale());

} // namespace qf
