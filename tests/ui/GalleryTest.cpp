/*
 * Shows a fresh gallery for each appearance and width, puts its buttons into their hovered and
 * pressed states, and checks that a screenshot file exists for each.
 */
#include "KitGallery.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(GalleryTest, KitInLightAndDark)
{
    test::inLightAndDark([](const QString& appearance) {
        for (const int width : {480, 1200}) {
            test::KitGallery gallery;
            test::fitToWidth(gallery, width);
            gallery.show();
            // A failure leaves only the lambda, skipping the remaining widths of this appearance.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
            gallery.showButtonStates();
            QTest::qWait(260); // the hover transitions end
            test::fitToWidth(gallery, width);
            const QString path = test::saveScreenshot(gallery, QStringLiteral("kit-%1-%2").arg(appearance).arg(width));
            EXPECT_TRUE(QFile::exists(path));
        }
    });
}

} // namespace
} // namespace qf
