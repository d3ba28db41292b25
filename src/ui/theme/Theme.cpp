/*
 * Holds the application's one light-or-dark flag and turns it into a Qt palette. A call to setDark
 * stores the flag, then emits darkChanged, and the connection made by install rebuilds the
 * application palette from that signal. After the signal, setDark asks the widgets to repaint, so
 * code that reads colours while painting picks up the new flag. install has to run once at
 * start-up, since before it neither the style nor the palette follows the theme.
 */
#include "ui/theme/Theme.h"

#include "ui/theme/Palette.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace qf {

// The object is created on first use and not deleted, so it outlives the QApplication and can
// still be reached while other statics are destroyed.
Theme& Theme::instance()
{
    static Theme* theme = new Theme;
    return *theme;
}

void Theme::setDark(bool dark)
{
    // Setting the value already held emits nothing and repaints nothing, which also ends any loop
    // between a bound control and this property.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged(dark);
    // Painted widgets hold no colours, so one repaint shows the new appearance.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* w : QApplication::allWidgets())
            w->update();
    }
}

// Works from the argument alone and does not read the shared flag, so either appearance can be
// built at any time.
QPalette Theme::makePalette(bool dark)
{
    const QColor background = Palette::color(PaletteColor::background, dark);
    const QColor surface = Palette::color(PaletteColor::surface, dark);
    const QColor ink = Palette::color(PaletteColor::ink, dark);
    const QColor secondary = Palette::color(PaletteColor::inkSecondary, dark);
    const QColor teal = Palette::color(PaletteColor::teal, dark);
    const QColor onInk = Palette::color(PaletteColor::onInk, dark);

    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::Base, surface);
        p.setColor(group, QPalette::AlternateBase, Palette::color(PaletteColor::sidebar, dark));
        p.setColor(group, QPalette::Button, surface);
        p.setColor(group, QPalette::ToolTipBase, surface);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::ToolTipText, ink);
        p.setColor(group, QPalette::BrightText, onInk);
        p.setColor(group, QPalette::Highlight, teal);
        p.setColor(group, QPalette::HighlightedText, onInk);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Link, teal);
        p.setColor(group, QPalette::LinkVisited, teal);
        // Light is 20 % brighter than the surface, while Midlight stays the surface itself.
        p.setColor(group, QPalette::Light, surface.lighter(120));
        p.setColor(group, QPalette::Midlight, surface);
        p.setColor(group, QPalette::Mid, Palette::color(PaletteColor::slate, dark));
        p.setColor(group, QPalette::Dark, secondary);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 90));
    }
    // The loop above gave the Disabled group full-strength ink, so these three roles must be
    // overwritten after it. Placeholder text is not overwritten and looks the same when disabled.
    QColor disabled = secondary;
    disabled.setAlphaF(0.6f);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

void Theme::install(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(makePalette(instance().dark()));
    // The app is the context object, so the connection ends with it and the longer-lived theme
    // cannot call into a destroyed application. Each call adds another connection.
    QObject::connect(&instance(), &Theme::darkChanged, &app,
                     [&app](bool dark) { app.setPalette(makePalette(dark)); });
}

} // namespace qf
