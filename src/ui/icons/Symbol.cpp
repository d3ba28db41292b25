/*
 * Looks up symbols in one table and turns them into icons or single-colour pixmaps. Each row names
 * either a desktop theme icon or a bundled SVG, and both symbolIcon and symbolPixmap branch on
 * which it is. symbolPixmap passes a drawing callback to tintedPixmap, which paints it into a
 * transparent square, replaces its colours and keeps the result in QPixmapCache. Theme icons
 * depend on the search paths and theme names from setUpIconTheme, so that has to run before they
 * are asked for.
 */
#include "ui/icons/Symbol.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <array>

namespace qf {
namespace {

// symbolInfo uses the enum value as the index, so the rows must keep the enum's order and a new
// symbol needs its row at the same place. The size must match too: one too large still compiles
// and leaves zeroed rows at the end. Each row sets exactly one of theme name and resource. A
// resource is a file name that may differ from the symbol's, as in barChart and "chart-bar".
constexpr std::array<SymbolInfo, 67> kSymbols = {{
    {Symbol::gear, "gear", "emblem-system-symbolic", nullptr},
    {Symbol::bell, "bell", "preferences-system-notifications-symbolic", nullptr},
    {Symbol::bellSlash, "bellSlash", "notifications-disabled-symbolic", nullptr},
    {Symbol::robot, "robot", nullptr, "robot"},
    {Symbol::lifebuoy, "lifebuoy", "help-browser-symbolic", nullptr},
    {Symbol::info, "info", "help-about-symbolic", nullptr},
    {Symbol::appStore, "appStore", nullptr, "app-store"},
    {Symbol::chartLineUp, "chartLineUp", nullptr, "chart-line-up"},
    {Symbol::fourSquares, "fourSquares", "view-grid-symbolic", nullptr},
    {Symbol::download, "download", "folder-download-symbolic", nullptr},
    {Symbol::handCoins, "handCoins", nullptr, "hand-coins"},
    {Symbol::pulse, "pulse", nullptr, "pulse"},
    {Symbol::lightbulb, "lightbulb", nullptr, "lightbulb"},
    {Symbol::rocket, "rocket", nullptr, "rocket"},
    {Symbol::clockwiseArrow, "clockwiseArrow", "view-refresh-symbolic", nullptr},
    {Symbol::chevronLeft, "chevronLeft", "go-previous-symbolic", nullptr},
    {Symbol::chevronRight, "chevronRight", "go-next-symbolic", nullptr},
    {Symbol::checkCircle, "checkCircle", "emblem-default-symbolic", nullptr},
    {Symbol::exclamationCircle, "exclamationCircle", "emblem-important-symbolic", nullptr},
    {Symbol::magnifyingGlass, "magnifyingGlass", "system-search-symbolic", nullptr},
    {Symbol::globe, "globe", nullptr, "globe"},
    {Symbol::appWindow, "appWindow", nullptr, "app-window"},
    {Symbol::compass, "compass", nullptr, "compass"},
    {Symbol::questionMark, "questionMark", nullptr, "question-mark"},
    {Symbol::flag, "flag", nullptr, "flag"},
    {Symbol::padlock, "padlock", "changes-prevent-symbolic", nullptr},
    {Symbol::squareArrowOut, "squareArrowOut", "send-to-symbolic", nullptr},
    {Symbol::twoSheets, "twoSheets", "edit-copy-symbolic", nullptr},
    {Symbol::checkmark, "checkmark", "object-select-symbolic", nullptr},
    {Symbol::terminal, "terminal", "utilities-terminal-symbolic", nullptr},
    {Symbol::key, "key", "dialog-password-symbolic", nullptr},
    {Symbol::idBadge, "idBadge", nullptr, "id-badge"},
    {Symbol::storefront, "storefront", nullptr, "storefront"},
    {Symbol::fileArrowUp, "fileArrowUp", "document-send-symbolic", nullptr},
    {Symbol::caretRight, "caretRight", "pan-end-symbolic", nullptr},
    {Symbol::caretDown, "caretDown", "pan-down-symbolic", nullptr},
    {Symbol::stackedPictures, "stackedPictures", nullptr, "stacked-pictures"},
    {Symbol::percent, "percent", nullptr, "percent"},
    {Symbol::upDownArrows, "upDownArrows", nullptr, "up-down-arrows"},
    {Symbol::sparkle, "sparkle", nullptr, "sparkle"},
    {Symbol::star, "star", "starred-symbolic", nullptr},
    {Symbol::zoomOut, "zoomOut", nullptr, "zoom-out"},
    {Symbol::arrowDown, "arrowDown", nullptr, "arrow-down"},
    {Symbol::caretUp, "caretUp", "go-up-symbolic", nullptr},
    {Symbol::coins, "coins", nullptr, "coins"},
    {Symbol::barChart, "barChart", nullptr, "chart-bar"},
    {Symbol::receiptSlash, "receiptSlash", nullptr, "receipt-slash"},
    {Symbol::bolt, "bolt", nullptr, "bolt"},
    {Symbol::calendarCheck, "calendarCheck", nullptr, "calendar-check"},
    {Symbol::trendUp, "trendUp", nullptr, "trend-up"},
    {Symbol::trendDown, "trendDown", nullptr, "trend-down"},
    {Symbol::equals, "equals", nullptr, "equals"},
    {Symbol::hourglass, "hourglass", nullptr, "hourglass"},
    {Symbol::arrowsSplit, "arrowsSplit", nullptr, "arrows-split"},
    {Symbol::receipt, "receipt", nullptr, "receipt"},
    {Symbol::notePencil, "notePencil", nullptr, "note-pencil"},
    {Symbol::chainLink, "chainLink", nullptr, "chain-link"},
    {Symbol::phone, "phone", nullptr, "phone"},
    {Symbol::tablet, "tablet", nullptr, "tablet"},
    {Symbol::desktop, "desktop", nullptr, "desktop"},
    {Symbol::goggles, "goggles", nullptr, "goggles"},
    {Symbol::watch, "watch", nullptr, "watch"},
    {Symbol::television, "television", nullptr, "television"},
    {Symbol::severalDevices, "severalDevices", nullptr, "devices"},
    {Symbol::timer, "timer", nullptr, "timer"},
    {Symbol::trashCan, "trashCan", nullptr, "trash-can"},
    {Symbol::beetle, "beetle", nullptr, "beetle"},
}};

// "robot" becomes ":/qf/symbols/robot.svg".
QString resourcePath(const char* name)
{
    return QStringLiteral(":/qf/symbols/%1.svg").arg(QLatin1String(name));
}

} // namespace

// The span views a constant table, so it stays valid for the whole run.
std::span<const SymbolInfo> symbolTable()
{
    return kSymbols;
}

const SymbolInfo& symbolInfo(Symbol symbol)
{
    // The index is not checked, so the argument must be a declared enumerator.
    return kSymbols[static_cast<size_t>(symbol)];
}

void setUpIconTheme()
{
    // Folders Qt already searches keep their place at the front; the data folders go behind them,
    // without duplicates.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    // The fallback theme is consulted for names that the current theme lacks.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // An empty theme name finds nothing, not even in the fallback theme.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
}

// The icon keeps its own colours; symbolPixmap is the tinted counterpart. The resource is tested
// first because themeName is null in those rows.
QIcon symbolIcon(Symbol symbol)
{
    const SymbolInfo& info = symbolInfo(symbol);
    if (info.resource)
        return QIcon(resourcePath(info.resource));
    return QIcon::fromTheme(QLatin1String(info.themeName));
}

QPixmap tintedPixmap(const QString& cacheName, int size, const QColor& color, qreal devicePixelRatio,
                     const std::function<void(QPainter&, int pixels)>& paint)
{
    // Everything that changes the pixels must be in the key. The drawing callback is not, so two
    // different drawings need two cache names. The colour is written as eight hex digits with
    // alpha, so translucent variants stay apart: symbol 0 at size 16, opaque 0x006D77 and ratio 2
    // gives "qf-symbol-0-16-ff006d77-2".
    const QString key = QStringLiteral("%1-%2-%3-%4")
                            .arg(cacheName)
                            .arg(size)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    QPixmap cached;
    // On a hit the callback does not run at all, so it must not be relied on for side effects.
    if (QPixmapCache::find(key, &cached))
        return cached;

    // Size 16 at ratio 1.25 gives 20 device pixels. The minimum of 1 avoids a null image, on which
    // a painter cannot start.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and leftover alpha would show up as coverage in the
    // tint.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The callback has to leave the painter's transform and clip as it found them, because the
        // fill below uses the same painter and must reach the whole square.
        paint(p, pixels);
        // Keep only the coverage, in the wanted colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn scales the colour by the alpha already there: a half-covered pixel ends up with
        // half the colour's alpha, and an untouched one stays transparent.
        p.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // The ratio makes the pixmap count in logical pixels again: 32 device pixels at ratio 2 are
    // laid out as 16. It is set before the insert so that cached copies carry it.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The cache may drop entries when it is full; the next request then simply draws again.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap symbolPixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    // The name holds the enum's number, which changes when symbols are reordered, so it suits a
    // cache in memory but not a stored key.
    const QString name = QStringLiteral("qf-symbol-%1").arg(int(symbol));
    return tintedPixmap(name, size, color, devicePixelRatio, [symbol](QPainter& p, int pixels) {
        const SymbolInfo& info = symbolInfo(symbol);
        if (info.resource) {
            QSvgRenderer svg(resourcePath(info.resource));
            // The drawing is stretched to fill the square, so the SVGs should have a square view
            // box to keep their proportions.
            svg.render(&p, QRectF(0, 0, pixels, pixels));
        } else {
            // The image has no pixel ratio of its own while it is painted, so this rectangle is in
            // device pixels.
            QIcon::fromTheme(QLatin1String(info.themeName)).paint(&p, QRect(0, 0, pixels, pixels));
        }
    });
}

QIcon appIcon()
{
    return QIcon(QStringLiteral(":/qf/app/com.ostwick.quillfen.svg"));
}

} // namespace qf
