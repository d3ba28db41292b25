#pragma once

#include "ui/theme/Palette.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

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

} // namespace qf::test
