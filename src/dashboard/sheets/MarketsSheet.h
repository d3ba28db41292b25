#pragma once

#include "insight/InsightTypes.h"

#include <QDialog>
#include <QString>
#include <functional>

namespace qf {

// An app's prices in every country, per product. Its table comes later; for now it names the
// app and closes with "Done".
class MarketsSheet : public QDialog
{
    Q_OBJECT

public:
    // The chosen product's name, shared with the Lifetime tab's prices section.
    struct Picked
    {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    MarketsSheet(const QString& app, const Markets& markets, Picked picked, QWidget* parent = nullptr);

    const QString& app() const { return m_app; }
    const Markets& markets() const { return m_markets; }
    const Picked& picked() const { return m_picked; }
    const QString& searchText() const { return m_search; }

private:
    QString m_app;
    Markets m_markets;
    Picked m_picked;
    QString m_search;
};

} // namespace qf
