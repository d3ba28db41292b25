/*
 * Supplies the evidence icons as tinted pixmaps and a fixed-size widget that shows one. A table
 * gives each icon a name and a source, which is either an icon from the desktop theme or an SVG
 * drawing held here. The enum value is the index into that table, both for the name and for the
 * drawing. The widget asks for its pixmap while painting, so colour and pixel ratio are those of
 * the moment.
 */
#include "dashboard/suggestions/EvidenceIcons.h"
#include "ui/icons/Symbol.h"

#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace qf {
namespace {

// One row of the table. Each row sets either themeName or svg and leaves the other null, and the
// drawing code picks its path by whether svg is set.
struct IconSource
{
    EvidenceIcon icon;
    const char* name;
    const char* themeName; // a freedesktop icon, or nullptr for our own drawing
    const char* svg;
};

// Our own drawings on a 16-point grid, filled; only their coverage is used.
constexpr char kHandHeart[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path d="M8 7.2C6.6 5.6 4.2 6 4.2 4c0-1.2 1-2 2-2 .8 0 1.4.4 1.8 1 .4-.6 1-1 1.8-1 1 0 2 .8 2 2 0 2-2.4 1.6-3.8 3.2z"/>)"
    R"(<path d="M1 10h2.2l2.6-1.2c.6-.3 1.3-.2 1.8.2l.9.7h2.3c.6 0 1 .4 1 1s-.4 1-1 1H7.5v.6h3.6l2.6-1.6c.5-.3 1.1-.2 1.4.3.3.4.2 1-.2 1.3L11.6 14.3H5.4L3.2 13H1z"/>)"
    R"(</svg>)";
constexpr char kMegaphone[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path d="M13 2v11L8.5 10.5H6.8l.9 3.5H5.5l-1-3.5H3.5C2.1 10.5 1 9.4 1 8s1.1-2.5 2.5-2.5h5z"/>)"
    R"(<path d="M14 6h1v4h-1z"/>)"
    R"(</svg>)";
// The box is filled, but the bow is an open outline, so it turns filling off and uses a stroke.
// The stroke's black does not show, as the tint supplies the colour.
constexpr char kGift[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path d="M1.5 5h13v3h-13zM2.5 9h5v6h-5zM8.5 9h5v6h-5z"/>)"
    R"(<path d="M7.5 5C6 5 3.5 4.6 3.5 3c0-1 .7-1.6 1.6-1.6 1.4 0 2.4 1.6 2.9 3.1.5-1.5 1.5-3.1 2.9-3.1.9 0 1.6.6 1.6 1.6 0 1.6-2.5 2-4 2z" fill="none" stroke="#000" stroke-width="1.1"/>)"
    R"(</svg>)";
// With the even-odd rule the inner bar lies inside two shapes and so becomes a hole in the disc.
constexpr char kMinusCircle[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path fill-rule="evenodd" d="M8 1a7 7 0 1 1 0 14A7 7 0 0 1 8 1zM4.5 7.2v1.6h7V7.2z"/>)"
    R"(</svg>)";

// A Latin A beside a CJK character.
constexpr char kTranslation[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" fill="none" stroke="#000" stroke-width="1.3" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M1.2 10.5 4.2 2l3 8.5M2.3 7.6h3.8"/>)"
    R"(<path d="M11.6 5.8v1.1M8.6 7.6h6.2M9.5 8C10.4 11 12 13.3 14.8 14.4M13.9 8C13 11 11.4 13.3 8.6 14.4"/>)"
    R"(</svg>)";
// A bubble with two lines of text cut out of it.
constexpr char kSpeechBubble[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
    R"(<path fill-rule="evenodd" d="M2.2 1.8h11.6c.7 0 1.2.5 1.2 1.2v7.6c0 .7-.5 1.2-1.2 1.2H7.3L3.6 15v-3.2H2.2c-.7 0-1.2-.5-1.2-1.2V3c0-.7.5-1.2 1.2-1.2zM4 4.9v1.3h8V4.9zM4 7.7V9h5.5V7.7z"/>)"
    R"(</svg>)";
// A capital and a small letter a.
constexpr char kLetterCase[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M.9 13.5 4.6 2.5l3.7 11M2.2 9.6h4.8"/>)"
    R"(<ellipse cx="12.1" cy="11.2" rx="2.2" ry="2.4"/><path d="M14.3 7.6v5.9"/>)"
    R"(</svg>)";

// The rows must stand in the order of the enum's values, since the lookup goes by position and
// does not compare the icon field. A new icon needs its row at the matching place, or it and the
// ones after it would show the wrong drawings.
constexpr IconSource kSources[] = {
    {EvidenceIcon::padlockOpen, "padlockOpen", "changes-allow-symbolic", nullptr},
    {EvidenceIcon::arrowsClockwise, "arrowsClockwise", "media-playlist-repeat-symbolic", nullptr},
    {EvidenceIcon::handHeart, "handHeart", nullptr, kHandHeart},
    {EvidenceIcon::shieldCheck, "shieldCheck", "security-high-symbolic", nullptr},
    {EvidenceIcon::arrowCounterClockwise, "arrowCounterClockwise", "object-rotate-left-symbolic", nullptr},
    {EvidenceIcon::checkCircle, "checkCircle", "emblem-default-symbolic", nullptr},
    {EvidenceIcon::star, "star", "starred-symbolic", nullptr},
    {EvidenceIcon::megaphone, "megaphone", nullptr, kMegaphone},
    {EvidenceIcon::gift, "gift", nullptr, kGift},
    {EvidenceIcon::minusCircle, "minusCircle", nullptr, kMinusCircle},
    {EvidenceIcon::warningCircle, "warningCircle", "emblem-important-symbolic", nullptr},
    {EvidenceIcon::clockArrow, "clockArrow", "document-open-recent-symbolic", nullptr},
    {EvidenceIcon::translation, "translation", nullptr, kTranslation},
    {EvidenceIcon::speechBubble, "speechBubble", nullptr, kSpeechBubble},
    {EvidenceIcon::letterCase, "letterCase", nullptr, kLetterCase},
};

const IconSource& source(EvidenceIcon icon)
{
    return kSources[int(icon)];
}

} // namespace

QString evidenceIconName(EvidenceIcon icon)
{
    return QString::fromLatin1(source(icon).name);
}

QPixmap evidenceIconPixmap(EvidenceIcon icon, int size, const QColor& color, qreal devicePixelRatio)
{
    // The name differs for each icon, such as qf-evidence-icon-2 for the value 2. Size, colour and
    // pixel ratio are not part of it and are passed on separately.
    const QString name = QStringLiteral("qf-evidence-icon-%1").arg(int(icon));
    // The icon is captured by value, so the drawing function does not depend on this call's
    // parameter.
    return tintedPixmap(name, size, color, devicePixelRatio, [icon](QPainter& p, int pixels) {
        const IconSource& from = source(icon);
        if (from.svg) {
            QSvgRenderer svg(QByteArray(from.svg));
            // The 16-point drawing is scaled to the whole square: at 32 pixels every unit of the
            // grid covers 2.
            svg.render(&p, QRectF(0, 0, pixels, pixels));
        } else {
            // If the theme has no icon of this name, fromTheme returns a null icon, which paints
            // nothing.
            QIcon::fromTheme(QLatin1String(from.themeName)).paint(&p, QRect(0, 0, pixels, pixels));
        }
    });
}

EvidenceIconView::EvidenceIconView(EvidenceIcon icon, int size, ColorRef color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(color)
{
    // Layouts cannot stretch the view, so the square painted below fills it exactly.
    setFixedSize(size, size);
}

void EvidenceIconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The target is in logical units, while the pixel ratio lets the pixmap hold more detail: size
    // 16 at a ratio of 2 still covers 16 by 16 units.
    p.drawPixmap(QRect(0, 0, m_size, m_size), evidenceIconPixmap(m_icon, m_size, m_color.resolve(), devicePixelRatioF()));
}

} // namespace qf
