#pragma once

#include "ui/theme/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#ifndef QF_SCREENSHOT_DIR
#error "QF_SCREENSHOT_DIR is set by the widget test main's CMake target"
#endif

namespace qf::test {

// Writes what the widget shows to <build>/screenshots/<test>/<name>.png for review; nothing
// compares the pixels. Returns the file's path.
inline QString saveScreenshot(QWidget& widget, const QString& name)
{
    QCoreApplication::sendPostedEvents();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString test = info ? QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') +
                                    QString::fromUtf8(info->name())
                              : QStringLiteral("unknown");
    QDir dir(QStringLiteral(QF_SCREENSHOT_DIR));
    dir.mkpath(test);
    const QString path = dir.filePath(test + QLatin1Char('/') + name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}

// Sizes the page as a window of the given width would show all of it.
inline void fitToWidth(QWidget& page, int width)
{
    page.resize(width, 100);
    QCoreApplication::sendPostedEvents();
    const int height = page.layout()->hasHeightForWidth() ? page.layout()->totalHeightForWidth(width)
                                                         : page.sizeHint().height();
    page.resize(width, height);
    QCoreApplication::sendPostedEvents();
}

// Runs the block once in the light and once in the dark appearance, with "light" or "dark"
// as its argument, and leaves the light one on.
template <class Block>
void inLightAndDark(Block&& block)
{
    for (const bool dark : {false, true}) {
        Theme::instance().setDark(dark);
        QCoreApplication::sendPostedEvents();
        block(QString::fromLatin1(dark ? "dark" : "light"));
    }
    Theme::instance().setDark(false);
}

} // namespace qf::test
