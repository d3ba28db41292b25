#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test program runs inside a Qt application object, so that event loops, timers and
// signal spies work the same way as in the product.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
