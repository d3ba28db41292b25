/*
 * Builds legend entries for a donut and ties each to the page's shared hover key. Pointer events
 * on a row write its key to that HoverKey; its change signal then reaches each connected row,
 * which compares keys and eases its opacity to full or faded. The label builder is separate from
 * the row, so a caller can wrap its result, or other content, in a DonutLegendRow.
 */
#include "ui/widgets/DonutLegend.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PlainLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVariantAnimation>

namespace qf {
namespace {

constexpr int kSpacing = 6;
constexpr int kLeastGap = 4;
constexpr qreal kFadedOpacity = 0.45;
constexpr int kHighlightMs = 150;

} // namespace

QWidget* shareLegendLabel(const DonutSlice& slice, double total,
                          const std::function<QWidget*(const DonutSlice&)>& leading, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both an empty function and a null mark are accepted; either way the gap is skipped too, so
    // the key starts at the entry's edge.
    if (leading) {
        if (QWidget* mark = leading(slice)) {
            row->addWidget(mark, 0, Qt::AlignVCenter);
            row->addSpacing(kSpacing);
        }
    }
    auto* key = new FittedLabel(slice.key, Fonts::text(), 0.85);
    key->setObjectName(QStringLiteral("key"));
    key->setColor(PaletteColor::ink);
    key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(key, 0, Qt::AlignVCenter);
    // This spacer absorbs the spare width, pushing the share to the far end, and still keeps 4
    // pixels between the texts when space is tight.
    row->addSpacerItem(new QSpacerItem(kLeastGap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    QFont shareFont = Fonts::tabular(FontRole::text);
    shareFont.setWeight(QFont::DemiBold);
    // The guard avoids dividing by zero: 1 of 400 passes 0.0025 and reads "<1%", while a total of
    // 0 passes 0.
    auto* share = new PlainLabel(donutShareText(total > 0 ? slice.value / total : 0));
    share->setObjectName(QStringLiteral("share"));
    share->setFont(shareFont);
    share->setColor(PaletteColor::ink);
    share->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(share, 0, Qt::AlignVCenter);
    return entry;
}

DonutLegendRow::DonutLegendRow(QWidget* content, const QString& key, HoverKey* hovered, QWidget* parent)
    : QWidget(parent), m_key(key), m_hovered(hovered), m_effect(new QGraphicsOpacityEffect(this)),
      m_animation(new QVariantAnimation(this))
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The layout makes the row the content's parent, so the row's opacity effect covers it and it
    // is deleted with the row.
    box->addWidget(content);
    // Set directly, so a row created while another key is hovered starts out faded instead of
    // easing there.
    m_effect->setOpacity(targetOpacity());
    setGraphicsEffect(m_effect);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_effect->setOpacity(v.toReal()); });
    if (m_hovered)
        connect(m_hovered, &HoverKey::keyChanged, this, &DonutLegendRow::hoverChanged);
}

qreal DonutLegendRow::opacity() const
{
    return m_effect->opacity();
}

qreal DonutLegendRow::targetOpacity() const
{
    if (!m_hovered || !m_hovered->key() || *m_hovered->key() == m_key)
        return 1.0;
    return kFadedOpacity;
}

// Starts from the opacity reached so far, so a highlight that moves on mid-fade turns round
// without a jump.
void DonutLegendRow::hoverChanged()
{
    m_animation->stop();
    const qreal target = targetOpacity();
    const int duration = Motion::duration(kHighlightMs);
    if (duration == 0 || qFuzzyCompare(target, m_effect->opacity())) {
        m_effect->setOpacity(target);
        return;
    }
    m_animation->setDuration(duration);
    m_animation->setStartValue(m_effect->opacity());
    m_animation->setEndValue(target);
    m_animation->start();
}

void DonutLegendRow::enterEvent(QEnterEvent* event)
{
    if (m_hovered)
        m_hovered->setKey(m_key);
    QWidget::enterEvent(event);
}

void DonutLegendRow::leaveEvent(QEvent* event)
{
    // Clears the key only while it is still this row's; if something else has already set another
    // key, that highlight must survive this leave.
    if (m_hovered && m_hovered->key() == m_key)
        m_hovered->clear();
    QWidget::leaveEvent(event);
}

} // namespace qf
