#pragma once

#include "ui/widgets/Donut.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace qf {

class HoverKey;

// One legend entry: the caller's lead mark (an icon, a flag, a colour dot), the slice's key
// shrinking to 0.85 before it is cut, and its share of total (0% when total is not above 0),
// which is never compressed. The key and the share are named "key" and "share".
QWidget* shareLegendLabel(const DonutSlice& slice, double total,
                          const std::function<QWidget*(const DonutSlice&)>& leading, QWidget* parent = nullptr);

// Wraps legend content so that it takes part in the page's highlight: the pointer anywhere on
// the row sets its key, and the row fades while another key is hovered.
class DonutLegendRow : public QWidget
{
    Q_OBJECT

public:
    DonutLegendRow(QWidget* content, const QString& key, HoverKey* hovered, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    qreal opacity() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qreal targetOpacity() const;
    void hoverChanged();

    QString m_key;
    QPointer<HoverKey> m_hovered;
    QGraphicsOpacityEffect* m_effect;
    QVariantAnimation* m_animation;
};

} // namespace qf
