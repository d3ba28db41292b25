#pragma once

#include "support/Screenshot.h"
#include "ui/theme/Palette.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace qf::test {

// A page inside the dashboard's padding, on the page background, for screenshots.
class PageHost : public QWidget
{
public:
    explicit PageHost(QWidget* page)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Palette::background());
        setPalette(palette);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(32, 24, 32, 24);
        column->addWidget(page);
    }
};

// Shoots a page made afresh in light and dark at each width, as "<name>-<look>-<width>".
inline void shootPage(const std::function<QWidget*()>& make, const QString& name, std::initializer_list<int> widths)
{
    inLightAndDark([&](const QString& look) {
        for (const int width : widths) {
            PageHost host(make());
            host.show();
            fitToWidth(host, width);
            saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
        }
    });
}

} // namespace qf::test
