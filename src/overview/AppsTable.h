#pragma once

#include "overview/Binding.h"
#include "overview/OverviewPieces.h"
#include "overview/PortfolioOrder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>

class QFrame;
class QGridLayout;
class QScrollArea;

namespace qf {

class HoverKey;
class PlainLabel;

struct AppsTableInputs
{
    Rows<TrackedApp> apps; // for the icons
    PortfolioOrder order;
    std::function<void(const PortfolioOrder&)> setOrder;
    HoverKey* hoveredRow = nullptr;
    HoverKey* hoveredFlag = nullptr;
    OpenDestination open;
    icu::Locale locale = userLocale();
};

// Opens the row's app on its Lifetime tab.
void openRow(const PortfolioOverview::AppRow& row, const OpenDestination& open);

// One market of a row: its flag, and while hovered a small popup with its share.
class MarketFlag : public QWidget
{
    Q_OBJECT

public:
    MarketFlag(const QString& rowID, const PortfolioOverview::Market& market, bool byProceeds, HoverKey* hovered,
               QWidget* parent = nullptr);
    ~MarketFlag() override;

    // Shows another market in place, as a period switch does.
    void setMarket(const QString& rowID, const PortfolioOverview::Market& market, bool byProceeds);

    QString key() const { return m_key; }
    // The popup while it shows; null otherwise.
    QFrame* popover() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hoverChanged();

    QString m_key;
    QString m_flag;
    QString m_name;
    QString m_share;
    QPointer<HoverKey> m_hovered;
    QPointer<QFrame> m_popover;
};

// The section of every app that sold in the period: the title, then a grid whose heads rank
// the rows and whose rows open their app. New rows keep the widgets of the apps that stay and
// only set their texts, so a period switch or a new ranking builds little.
class AppsTable : public QWidget
{
    Q_OBJECT

public:
    explicit AppsTable(QWidget* parent = nullptr);
    ~AppsTable() override;

    void setRows(const PortfolioOverview& overview, const QList<PortfolioOverview::AppRow>& rows,
                 const AppsTableInputs& in);

private:
    struct Row;
    std::unique_ptr<Row> makeRow(const PortfolioOverview::AppRow& appRow, const AppsTableInputs& in);
    void fillRow(Row& row, const PortfolioOverview::AppRow& appRow, const PortfolioOverview& overview,
                 const AppsTableInputs& in);
    // Breaks the long heads onto two lines while the table's width can't hold them on one.
    void fitHeads();
    void showHeadTitles(bool broken);

    PlainLabel* m_subtitle = nullptr;
    QGridLayout* m_grid = nullptr;
    QScrollArea* m_scroller = nullptr;
    QList<QWidget*> m_heads;
    PortfolioOrder m_headsOrder;
    bool m_brokenHeads = false;
    int m_oneLineWidth = 0;
    std::unordered_map<QString, std::unique_ptr<Row>> m_rows;
};

AppsTable* appsTable(const PortfolioOverview& overview, const QList<PortfolioOverview::AppRow>& rows,
                     const AppsTableInputs& in);

} // namespace qf
