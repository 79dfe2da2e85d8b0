#pragma once
// Driving a QWebEnginePage from a test: load an address and wait for its end, run a script and
// wait for its value.
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <memory>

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

// The value of script run in page's main world; a test failure when none came within 30 s.
inline QVariant runScript(QWebEnginePage *page, const QString &script)
{
    // Shared with the callback, which may still come after a timeout has ended this call.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->done; }, 30000)) << script.toStdString();
    return answer->value;
}

}  // namespace testsupport
