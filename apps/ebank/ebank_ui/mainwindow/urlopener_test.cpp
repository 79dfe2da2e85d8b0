#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"

#include <gtest/gtest.h>

#include <vector>

TEST(UrlOpenerTest, ReplacedOpenerReceivesValidUrlsOnly)
{
    std::vector<QUrl> opened;
    const ebank_ui::UrlOpener previous = ebank_ui::SetUrlOpener([&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_FALSE(previous);  // the system's opener was in use

    EXPECT_TRUE(ebank_ui::OpenUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.pdf"))));
    EXPECT_FALSE(ebank_ui::OpenUrl(QUrl()));
    EXPECT_FALSE(ebank_ui::OpenUrl(QUrl::fromLocalFile(QString())));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), QStringLiteral("/tmp/a b.pdf"));

    const ebank_ui::UrlOpener mine = ebank_ui::SetUrlOpener(ebank_ui::UrlOpener());
    EXPECT_TRUE(mine);
}
