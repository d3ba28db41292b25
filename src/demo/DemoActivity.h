#pragma once

#include "demo/DemoRandom.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qf {

class ModelContext;

// One product's sales as they appear in a sales report: who sells it, of which type, in which
// currency.
struct DemoProduct
{
    QString appleID;
    QString productType;
    QString currency;
    QString product;
    QString productName;
};

// Writes one product's sales rows of one day, split over the territories by one offset draw that
// the units and the refunds share. A day with nothing to write takes no draw.
void addDemoSalesRows(ModelContext& context, const DemoProduct& product, const QString& day,
                      const QString& version, double price, qint64 gross, qint64 refunds, quint64& state);

// The year of daily business of the demo apps over `days` (oldest first, the last one yesterday):
// sales rows, subscription events and counts, and store analytics in the last 60 days. Every
// random draw of a generation happens here, in a fixed order. Records are inserted, not saved.
void addDemoActivity(ModelContext& context, const QStringList& days, const QList<DemoVersion>& versions,
                     quint64& state);

} // namespace qf
