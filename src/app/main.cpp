#include <QApplication>

#include "platform/modal.h"
#include "shell/frmStartup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orv::InstallQtPlatform();
    orv::frmStartup w;
    w.show();
    return app.exec();
}
