#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>

#include <span>

class QPainter;

namespace qf {

// The icons of every screen, named by what they show. Each is drawn once, in one weight.
enum class Symbol {
    gear,
    bell,
    bellSlash,
    robot,
    lifebuoy,
    info,
    appStore,
    chartLineUp,
    fourSquares,
    download,
    handCoins,
    pulse,
    lightbulb,
    rocket,
    clockwiseArrow,
    chevronLeft,
    chevronRight,
    checkCircle,
    exclamationCircle,
    magnifyingGlass,
    globe,
    appWindow,
    compass,
    questionMark,
    flag,
    padlock,
    squareArrowOut,
    twoSheets,
    checkmark,
    terminal,
    key,
    idBadge,
    storefront,
    fileArrowUp,
    caretRight,
    caretDown,
    stackedPictures,
    percent,
    upDownArrows,
    sparkle,
    star,
    zoomOut,
    arrowDown,
    caretUp,
    coins,
    barChart,
    receiptSlash,
    bolt,
    calendarCheck,
    trendUp,
    trendDown,
    equals,
    hourglass,
    arrowsSplit,
    receipt,
    notePencil,
    chainLink,
    phone,
    tablet,
    desktop,
    goggles,
    watch,
    television,
    severalDevices,
    timer,
    trashCan,
    beetle,
};

struct SymbolInfo
{
    Symbol symbol;
    const char* name;      // for logs and tests
    const char* themeName; // a freedesktop icon name, or nullptr
    const char* resource;  // our own drawing when no icon name fits, or nullptr
};

// Every symbol, in declaration order.
std::span<const SymbolInfo> symbolTable();
const SymbolInfo& symbolInfo(Symbol symbol);

// Lets QIcon::fromTheme find the desktop's icons: the icon folders of every XDG data folder,
// Adwaita as the fallback theme, and hicolor when no theme is set. Call once at start.
void setUpIconTheme();

QIcon symbolIcon(Symbol symbol);

// The symbol's coverage painted in one colour, the way template images are tinted: theme
// icons keep their own colours otherwise. size is in logical pixels.
QPixmap symbolPixmap(Symbol symbol, int size, const QColor& color, qreal devicePixelRatio);

// The same tint over any drawing: paint draws into a square of the given device pixels, and the
// result is cached under cacheName with the size, colour and ratio.
QPixmap tintedPixmap(const QString& cacheName, int size, const QColor& color, qreal devicePixelRatio,
                     const std::function<void(QPainter&, int pixels)>& paint);

// The application's own icon.
QIcon appIcon();

} // namespace qf
