/*
 * Builds the caption row, panel and label that page sections are put together from, and a widget
 * that paints a flag from a cached pixmap. The flag widget fixes its size from a measurement kept
 * per flag and font, then on each paint asks the shared pixmap cache for a picture of that size
 * and draws one only when the cache has none. The three builder functions return widgets without a
 * parent, so the caller has to put them into a layout, which then takes ownership.
 */
#include "dashboard/lifetime/LifetimeSections.h"

#include "ui/widgets/CardFrame.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>

namespace qf {

QWidget* sectionCaption(const QString& title, const std::optional<QString>& subtitle,
                        const std::optional<QString>& info)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("sectionCaption"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    PlainLabel* heading = secondaryLabel(title, "sectionCaptionTitle");
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    box->addWidget(heading, 0, Qt::AlignVCenter);
    if (subtitle)
        box->addWidget(secondaryLabel(QStringLiteral("\u00b7 ") + *subtitle, "sectionCaptionSubtitle"), 0,
                       Qt::AlignVCenter);
    if (info)
        box->addWidget(new InfoButton(*info), 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, so title, subtitle and button stay together at the
    // left.
    box->addStretch(1);
    return row;
}

CardFrame* sectionPanel()
{
    auto* panel = new CardFrame(PaletteColor::surface, 0.5, 14);
    panel->setPadding(16);
    return panel;
}

PlainLabel* secondaryLabel(const QString& text, const char* name)
{
    auto* label = new PlainLabel(text, FontRole::detail);
    label->setObjectName(QString::fromLatin1(name));
    label->setColor(PaletteColor::inkSecondary);
    return label;
}

namespace {

QSize flagSize(const QString& flag, const QFont& font)
{
    // Lives as long as the program and is not locked, so flags have to be made on the GUI thread.
    static QHash<QString, QSize> sizes;
    const QString key = flag + u'|' + font.key();
    const auto found = sizes.constFind(key);
    if (found != sizes.cend())
        return *found;
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(flag), metrics.height());
    sizes.insert(key, size);
    return size;
}

} // namespace

FlagImage::FlagImage(const QString& flag, const QFont& font, QWidget* parent) : QWidget(parent), m_flag(flag)
{
    setFont(font);
    setFixedSize(flagSize(flag, font));
    setAccessibleName(flag);
}

void FlagImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, image(devicePixelRatioF()));
}

QPixmap FlagImage::image(qreal ratio) const
{
    const QColor ink = palette().color(QPalette::WindowText);
    // Holds what changes the picture: flag, font, ink and pixel ratio. Opaque black at ratio 2
    // ends the key in "-ff000000-2", so a change of theme or screen finds another entry.
    const QString key = QStringLiteral("qf-flag-%1-%2-%3-%4")
                            .arg(m_flag, font().key())
                            .arg(ink.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Sized in device pixels: a 20 by 16 widget at ratio 2 gets 40 by 32. With the ratio set, the
    // painter below still works in widget coordinates.
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is cached and returned.
        QPainter painter(&pixmap);
        painter.setFont(font());
        // Without a colour font the flag shows as two letters in the text's ink.
        painter.setPen(ink);
        painter.drawText(QRect(QPoint(0, 0), size()), Qt::AlignLeft | Qt::AlignVCenter, m_flag);
    }
    // The cache may drop entries at its size limit; the next paint then draws the flag again.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace qf
