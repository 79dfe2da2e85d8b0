// What every window shares, on a plain window: saving and opening downloads, the defaults for
// blocked pages, and the page's own dragging of the window.
#include "apps/ebank/ebank_ui/pagewindow/pagewindow.h"

#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/pagewindow/windowdrag.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"

#include <QCursor>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PlainWindow : public QWidget, public PageWindow
{
public:
    PlainWindow() : PageWindow(this) {}
    vennic::WindowHandle GetContanierHandle() override { return this; }
};

class PageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { Config::GetInstance()->init(); }
    void TearDown() override { Config::GetInstance()->setItem(QStringLiteral("downloadPath"), QString()); }

    PlainWindow window;
};

}  // namespace

TEST_F(PageWindowTest, SaveFilePathKeepsDownloadsInsideTheFolder)
{
    const QString downloads = DataPaths::homeFolder() + QStringLiteral("/Downloads/");
    struct Case {
        QString setting;
        std::wstring name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("/tmp/dl"), L"a.pdf", QStringLiteral("/tmp/dl/a.pdf")},
        {QStringLiteral("x"), L"a.pdf", downloads + QStringLiteral("a.pdf")},
        {QString(), L"回单.pdf", downloads + QStringLiteral("回单.pdf")},
        {QStringLiteral("/tmp/dl"), L"../../home/user/.bashrc", QStringLiteral("/tmp/dl/.bashrc")},
        {QStringLiteral("/tmp/dl"), L"/etc/cron.d/job", QStringLiteral("/tmp/dl/job")},
        {QStringLiteral("/tmp/dl"), L"..", QString()},
        {QStringLiteral("/tmp/dl"), L".", QString()},
        {QStringLiteral("/tmp/dl"), L"", QString()},
        {QStringLiteral("/tmp/dl"), L"sub/", QString()},
    };
    for (const Case &c : cases) {
        Config::GetInstance()->setItem(QStringLiteral("downloadPath"), c.setting);
        EXPECT_EQ(QString::fromStdWString(window.GetSaveFilePath(c.name)), c.expected)
            << c.setting.toStdString() << " / " << QString::fromStdWString(c.name).toStdString();
    }
}

TEST_F(PageWindowTest, FilesAndFoldersOpenThroughTheOpener)
{
    std::vector<QUrl> opened;
    ebank_ui::SetUrlOpener([&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    window.OpenFilePath(L"/tmp/dl/a b.pdf");
    window.OpenFile(L"/tmp/dl/a b.pdf");
    window.OpenFilePath(L"");
    window.OpenFile(L"");
    ebank_ui::SetUrlOpener(ebank_ui::UrlOpener());

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/dl")));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QStringLiteral("/tmp/dl/a b.pdf")));
}

TEST_F(PageWindowTest, BlockedNavigationsAndNewPagesAreDropped)
{
    EXPECT_TRUE(window.OnNavigateBlocked(nullptr, L"http://x.test/", "a=1", "text/plain"));
    EXPECT_TRUE(window.OnNewPageBlocked(nullptr, L"http://x.test/"));
}

TEST_F(PageWindowTest, PageDragsTheWindowStepByStep)
{
    PageDrag drag(&window);
    const QPoint start = window.pos();
    QCursor::setPos(300, 300);
    drag.Run({2});  // no drag started: nothing moves
    EXPECT_EQ(window.pos(), start);

    drag.Run({0});
    QCursor::setPos(340, 315);
    drag.Run({2});
    EXPECT_EQ(window.pos(), start + QPoint(40, 15));

    drag.Run({0});  // a start during a drag changes nothing
    QCursor::setPos(345, 315);
    drag.Run({2});
    EXPECT_EQ(window.pos(), start + QPoint(45, 15));

    drag.Run({1});
    QCursor::setPos(400, 400);
    drag.Run({2});
    drag.Run({});
    drag.Run({7});
    EXPECT_EQ(window.pos(), start + QPoint(45, 15));
}
