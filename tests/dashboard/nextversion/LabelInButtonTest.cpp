#include "dashboard/nextversion/FlatRowButton.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/LiftButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qf {
namespace {

// Pixels within a small distance of the colour: the glyphs' cores, not their blended edges.
int pixelsOf(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <= 30)
                ++count;
        }
    }
    return count;
}

QImage shot(QWidget& widget)
{
    QCoreApplication::sendPostedEvents();
    return widget.grab().toImage();
}

struct Holder
{
    const char* name;
    std::function<std::unique_ptr<QWidget>(PlainLabel*)> make;
};

const Holder kHolders[] = {
    {"plain widget", [](PlainLabel* label) {
         auto w = std::make_unique<QWidget>();
         (new QVBoxLayout(w.get()))->addWidget(label);
         return w;
     }},
    {"FlatRowButton", [](PlainLabel* label) {
         auto b = std::make_unique<FlatRowButton>();
         b->addWidget(label);
         return std::unique_ptr<QWidget>(std::move(b));
     }},
    {"LiftButton", [](PlainLabel* label) {
         auto b = std::make_unique<LiftButton>();
         (new QVBoxLayout(b->content()))->addWidget(label);
         return std::unique_ptr<QWidget>(std::move(b));
     }},
    {"HoverButton", [](PlainLabel* label) {
         auto b = std::make_unique<HoverButton>();
         (new QVBoxLayout(b.get()))->addWidget(label);
         return std::unique_ptr<QWidget>(std::move(b));
     }},
};

// A coloured label paints its colour wherever it sits, also after the appearance changes under
// it: a button hands its children its button-text role, not the window-text one.
TEST(LabelInButtonTest, ColouredLabelPaintsItsColourInsideEveryButton)
{
    for (const PaletteColor colour : {PaletteColor::rust, PaletteColor::teal}) {
        for (const Holder& holder : kHolders) {
            SCOPED_TRACE(holder.name);
            auto* label = new PlainLabel(QStringLiteral("2 things removed"), FontRole::text);
            label->setColor(colour);
            std::unique_ptr<QWidget> widget = holder.make(label);
            widget->resize(widget->sizeHint().expandedTo(QSize(220, 40)));
            for (const bool dark : {false, true}) {
                Theme::instance().setDark(dark);
                const int painted = pixelsOf(shot(*widget), Palette::color(colour, dark));
                EXPECT_GT(painted, 40) << (dark ? "dark" : "light");
            }
            Theme::instance().setDark(false);
        }
    }
}

// Without a colour of its own, a label in a button keeps the parent's text colour.
TEST(LabelInButtonTest, UncolouredLabelFollowsItsParent)
{
    FlatRowButton button;
    auto* label = new PlainLabel(QStringLiteral("2 things removed"), FontRole::text);
    button.addWidget(label);
    EXPECT_EQ(label->foregroundRole(), QPalette::ButtonText);
}

} // namespace
} // namespace qf
