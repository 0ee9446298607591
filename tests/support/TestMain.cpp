// The main of every GoogleTest executable: a QCoreApplication exists for the whole run, so
// engine threads with Qt event loops and timers behave as in the programs.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
