#pragma once
// Work that reads files (archive entries, asset files) runs on a worker thread, so that no
// page waits while the main thread reads; its result comes back to the main thread.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace vennic {

// Runs work on a worker thread, then done with its result on the main thread, later, unless
// owner (a main-thread object) has gone by then. work must use only what it holds itself.
template <typename Result>
void RunOffMainThread(QObject *owner, std::function<Result()> work, std::function<void(Result &)> done)
{
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start(QRunnable::create([guard, work, done] {
        auto result = std::make_shared<Result>(work());
        if (QCoreApplication *application = QCoreApplication::instance())  // none once the client is ending
            QMetaObject::invokeMethod(
                application,
                [guard, done, result] {
                    if (guard)
                        done(*result);
                },
                Qt::QueuedConnection);
    }));
}

}  // namespace vennic
