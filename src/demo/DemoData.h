#pragma once

#include "demo/DemoRandom.h"
#include "store/CatalogProduct.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qf {

class ModelContext;

struct DemoApp
{
    QString appleID;
    QString name;
    QString bundleID;
    QString symbol; // of renderDemoIcon
    quint32 top = 0;
    quint32 bottom = 0;
    bool monetized = false;
    QList<CatalogProduct> catalog;
    QString keywords; // comma-separated, in the order the releases added them
    QString description;
};

// The demo account's apps, in the order they are made.
const QList<DemoApp>& demoApps();
// The released versions, each app's oldest first.
const QList<DemoVersion>& demoVersions();

// The 365 day keys before `today`, oldest first.
QStringList demoDays(const QString& today);

// Fills the context with the demo account: apps, versions and listings, a year of daily activity
// ending yesterday, ratings, reviews and past suggestions, all counted back from today's day key,
// then saves once. The same day gives the same data. A failed save is reported on standard error
// and otherwise ignored: the demo then opens empty.
void generateDemoData(ModelContext& context);

} // namespace qf
