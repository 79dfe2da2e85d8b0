#pragma once
// Driving a QWebEnginePage from a test: load an address and wait for its end, run a script and
// wait for its value.
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace testsupport {

// Loads url in page; true when the load ended, and ended well, within timeoutMs.
inline bool loadPage(QWebEnginePage *page, const QUrl &url, int timeoutMs = 20000)
{
    bool finished = false, ok = false;
    const QMetaObject::Connection connection =
        QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool success) {
            finished = true;
            ok = success;
        });
    page->load(url);
    QTest::qWaitFor([&] { return finished; }, timeoutMs);
    QObject::disconnect(connection);
    return finished && ok;
}

// The value of script run in page's main world; a test failure when none came within 10 s.
inline QVariant runScript(QWebEnginePage *page, const QString &script)
{
    bool done = false;
    QVariant result;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << script.toStdString();
    return result;
}

}  // namespace testsupport
