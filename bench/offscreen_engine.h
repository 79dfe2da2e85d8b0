#pragma once
// Qt WebEngine for a benchmark: no display, no sandbox, and no name that reaches a resolver
// outside the machine.
#include <QByteArray>
#include <QCoreApplication>

namespace bench {

constexpr char kLoopbackOnlyFlags[] = "--host-resolver-rules=\"MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\"";

// Call before the QApplication. chromiumFlags go to the engine as they stand; they must keep
// every name off the outside resolvers.
inline void prepareOffscreenEngine(const char *chromiumFlags = kLoopbackOnlyFlags)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace bench
