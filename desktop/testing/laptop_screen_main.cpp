// GoogleTest main for window tests on a laptop's screen: headless, with one screen of 1366×768
// pixels (the offscreen platform's own is 800×800) and a smaller second one of 1024×600 right of
// it, and the Fusion style that both programs use. Built into the test program as one of its
// sources, in place of desktop_testing's main.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "desktop/app_setup.h"

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(R"({"screens": [
  {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "dpr": 1},
  {"name": "small", "x": 1366, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96, "dpr": 1}
]})") < 0) {
        std::fprintf(stderr, "could not write the screen set-up\n");
        return 1;
    }
    file.close();
    // Qt splits the platform's arguments at colons, which a path with a drive letter ("C:\...")
    // holds on Windows: the file is named relative to its folder, the current one while the
    // platform starts.
    const QString before = QDir::currentPath();
    if (!QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "could not enter the screen set-up's folder\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    QApplication app(argc, argv);
    QDir::setCurrent(before);
    desktop::use_fusion_style();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
