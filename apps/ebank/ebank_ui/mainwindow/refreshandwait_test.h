#pragma once
// The browser-configuration refresh for tests that want its result: started, then waited for.

#include "apps/ebank/ebank_ui/mainwindow/browserconfigrefresh.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

namespace mainwindowtest {

inline ebank_ui::BrowserConfigRefreshResult RefreshAndWait(const ebank_ui::BrowserConfigSources &sources)
{
    QObject owner;
    int answers = 0;
    ebank_ui::BrowserConfigRefreshResult result;
    ebank_ui::RefreshBrowserConfig(sources, &owner, [&](const ebank_ui::BrowserConfigRefreshResult &r) {
        ++answers;
        result = r;
    });
    EXPECT_EQ(answers, 0) << "answered before the event loop ran";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 60000));
    EXPECT_EQ(answers, 1);
    return result;
}

}  // namespace mainwindowtest
