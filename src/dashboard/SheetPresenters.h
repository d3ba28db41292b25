#pragma once

#include "dashboard/sheets/MarketsSheet.h"
#include "dashboard/sheets/ReviewSheet.h"

#include <QList>
#include <QPair>
#include <QString>

class QBoxLayout;
class QDialog;
class QWidget;

namespace qf {

class DashboardState;

// The analytics turn-on sheet; closing it clears `turningOnAnalytics`.
QDialog* makeTurnOnSheet(DashboardState& state, QWidget* parent = nullptr);

// What a release tab shows when the app has no release yet.
QWidget* releaseTabEmptyState(QWidget* parent = nullptr);

// The prices sheet is shown while an app is set for it; hiding it clears the app, showing it
// through this does nothing.
bool marketsSheetShown(const DashboardState& state);
void setMarketsSheetShown(DashboardState& state, bool shown);

// The product an app's prices show: the remembered choice while the app still sells it, else
// the first product ("" without any). A stale choice is kept, not erased.
QString productChoice(const DashboardState& state, const QString& appleID, const Markets& markets);
MarketsSheet::Picked productBinding(DashboardState& state, const QString& appleID, const Markets& markets);

// Null while no app is set for the sheet or the app has no prices.
MarketsSheet* marketsSheetContent(DashboardState& state, QWidget* parent = nullptr);

ReviewSheet* reviewSheetContent(DashboardState& state, const ReviewSheet::Target& target, QWidget* parent = nullptr);

// The app's releases as (live day, version), in the derived value's order.
QList<QPair<QString, QString>> releaseDays(const DashboardState& state, const QString& appleID);

// The items of the analytics row: the information symbol, the note and, only while the app's
// analytics are "off", "Turn on…", which opens the turn-on sheet.
void addAnalyticsHeader(QBoxLayout* row, DashboardState& state, const QString& note, const QString& appleID);

} // namespace qf
