#include <QApplication>

#include "platform/core/memory.h"
#include "platform/modal.h"
#include "app/frmStartup.h"
#include "app/toolwindows.h"
#include "engine/ui/enginewindow.h"
#include "shared/scratch.h"

int main(int argc, char** argv) {
    orv::KeepFreedMemoryForReuse();
    // What killed runs left in the temporary folder (a staged set's copies, a preview).
    orv::RemovePrivateFilesOfEndedRuns();
    QApplication app(argc, argv);
    orv::InstallQtPlatform();
    orv::engine::InstallEngineWindows();
    int rc = 0;
    {
        orv::frmStartup w;
        w.show();
        rc = app.exec();
    }
    // Tool windows still open when the program ends go with it.
    orv::UnloadAllToolWindows();
    return rc;
}
