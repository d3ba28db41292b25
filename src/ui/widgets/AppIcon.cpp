/*
 * Draws an app's icon in a rounded square, or a coloured square with initials when no stored icon
 * decodes. AppIcon keeps the decoded image and a rendered copy with cut corners, and it lays an
 * AppIconPlaceholder over itself as a child while the image is null. Both the constructor and
 * setApp store the image and name first and then call showPlaceholder, which brings the child in
 * line with them. The initials and colour are worked out once from the name, so a new name needs a
 * new placeholder.
 */
#include "ui/widgets/AppIcon.h"

#include "store/Entities.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace qf {
namespace {

// Icons of the store are rounded by this share of their side.
constexpr qreal kCornerShare = 0.225;

// Both widgets use this outline, so icons and placeholders have the same shape; a side of 40 gives
// a corner radius of 9.
QPainterPath roundedSquare(int size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size, size), kCornerShare * size, kCornerShare * size);
    return path;
}

} // namespace

QString appInitials(const QString& name)
{
    QString initials;
    int taken = 0;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts)) {
        // Empty parts were skipped, so a first code point exists. Going through UCS-4 keeps a
        // letter outside the basic plane whole instead of testing half a surrogate pair.
        const char32_t first = word.toUcs4().constFirst();
        // Such a word is passed over without using up one of the two places: "my 2nd Great App"
        // gives "MG".
        if (!QChar::isLetter(first))
            continue;
        initials += QString::fromUcs4(&first, 1).toUpper();
        if (++taken == 2)
            break;
    }
    return initials;
}

QColor appPlaceholderColor(const QString& name)
{
    // The order is part of the result: moving or adding an entry changes the colours of existing
    // names.
    static const std::array<QColor, 7> colours = {
        QColor(0x00, 0x6D, 0x77), QColor(0x2A, 0x6F, 0x97), QColor(0x46, 0x8F, 0xAF), QColor(0x52, 0xB6, 0x9A),
        QColor(0xE2, 0x95, 0x78), QColor(0x41, 0x5A, 0x77), QColor(0x1E, 0x60, 0x91),
    };
    quint64 sum = 0;
    for (const char32_t scalar : name.toUcs4())
        sum += scalar;
    // "Ab" sums to 65 + 98 = 163, and 163 % 7 = 2 picks the third colour. An empty name sums to 0
    // and gets the first.
    return colours[sum % colours.size()];
}

AppIconPlaceholder::AppIconPlaceholder(const QString& name, int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_initials(appInitials(name)), m_color(appPlaceholderColor(name))
{
    setFixedSize(size, size);
}

void AppIconPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedSquare(m_size), m_color);
    if (m_initials.isEmpty())
        return;
    QFont font = this->font();
    // A size of 40 gives 16 pixels. Qt accepts only pixel sizes above 0, hence the lower bound for
    // tiny icons.
    font.setPixelSize(qMax(1, qRound(0.4 * m_size)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, m_size, m_size), Qt::AlignCenter, m_initials);
}

AppIcon::AppIcon(const TrackedApp& app, int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    m_iconData = app.iconData;
    if (m_iconData)
        m_image = QImage::fromData(*m_iconData);
    m_name = app.name;
    showPlaceholder();
}

void AppIcon::setApp(const TrackedApp& app)
{
    if (app.iconData != m_iconData) {
        m_iconData = app.iconData;
        m_image = m_iconData ? QImage::fromData(*m_iconData) : QImage();
        // The rendered copy belongs to the old image and must go with it, or paintEvent would keep
        // drawing the old icon.
        m_rendered = QImage();
        update();
    }
    if (app.name != m_name && m_placeholder) {
        // deleteLater acts only when the event loop runs again, so the old placeholder is hidden
        // now to keep it from showing beside its replacement.
        m_placeholder->hide();
        m_placeholder->deleteLater();
        m_placeholder = nullptr;
    }
    m_name = app.name;
    showPlaceholder();
}

void AppIcon::showPlaceholder()
{
    if (!m_image.isNull()) {
        if (m_placeholder) {
            m_placeholder->hide();
            m_placeholder->deleteLater();
            m_placeholder = nullptr;
        }
        return;
    }
    // An existing placeholder already matches the name, because setApp removes it when the name
    // changes.
    if (m_placeholder)
        return;
    m_placeholder = new AppIconPlaceholder(m_name, m_size, this);
    m_placeholder->move(0, 0);
    // A child added to a parent that is already visible stays hidden until shown.
    m_placeholder->show();
}

void AppIcon::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    // Qt clips without antialiasing, so the corners are cut by filling the rounded square and
    // drawing the image only where it is, at the screen's own density.
    const qreal dpr = devicePixelRatioF();
    // Rendered once and reused until the icon changes or the window moves to a screen of another
    // density; a side of 40 at ratio 1.5 makes 60 pixels.
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != dpr) {
        m_rendered = QImage(QSize(m_size, m_size) * dpr, QImage::Format_ARGB32_Premultiplied);
        m_rendered.fill(Qt::transparent);
        QPainter c(&m_rendered);
        c.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        c.scale(dpr, dpr);
        c.fillPath(roundedSquare(m_size), Qt::black);
        // SourceIn keeps the image in proportion to the alpha already there, so the black shows
        // nowhere and only its smooth edge remains. The image is stretched to the square whatever
        // its own proportions.
        c.setCompositionMode(QPainter::CompositionMode_SourceIn);
        c.drawImage(QRectF(0, 0, m_size, m_size), m_image);
        c.end();
        // Set after painting: the painter scales by itself on an image with a ratio, which would
        // add to the scale above.
        m_rendered.setDevicePixelRatio(dpr);
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_rendered);
}

} // namespace qf
