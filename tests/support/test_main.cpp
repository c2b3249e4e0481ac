// Test main for every test executable: a QApplication (offscreen) and the Qt
// platform services, so window tests and plain tests share one entry point.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/modal.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    orv::InstallQtPlatform();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
