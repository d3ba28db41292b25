#pragma once

#include "overview/Binding.h"
#include "overview/OverviewPieces.h"
#include "overview/PortfolioOrder.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;

namespace qf {

class HoverKey;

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
// the rows and whose rows open their app.
QWidget* appsTable(const PortfolioOverview& overview, const QList<PortfolioOverview::AppRow>& rows,
                   const AppsTableInputs& in);

} // namespace qf
