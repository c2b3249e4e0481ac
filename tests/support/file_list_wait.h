#pragma once
// Waits, running the event loop, until a file list shows a file: the lists follow their
// folder through the file system's change notices, which arrive in their own time.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include "platform/filelists.h"

namespace orv::test {

inline bool Lists(const FileListBox* list, const QString& name) {
    for (int i = 0; i < list->ListCount(); ++i)
        if (list->List(i) == name) return true;
    return false;
}

// True as soon as `list` shows `name`; false when it has not after `ms` milliseconds.
inline bool ListShowsSoon(const FileListBox* list, const QString& name, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!Lists(list, name)) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace orv::test
