/*
 * Checks that window creation picks the factory of the requested kind and hands it the context and
 * popup info. The fixture swaps recording factories into the process-wide table and restores the
 * saved ones afterwards, so no real window is built and later tests find the table as it was.
 */
#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/views/createview.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RecordingView : public BrowserView
{
public:
    RecordingView(ViewType type, const PopupViewInfo &info, BrowserContext *context)
        : type(type), info(info), context(context)
    {
    }
    vennic::WindowHandle GetContanierHandle() override { return nullptr; }

    ViewType type;
    PopupViewInfo info;
    BrowserContext *context;
};

// Installs recording builders for the three kinds and puts the shipped ones back after.
class CreateViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (ViewType type : {ViewType::Main, ViewType::Browser, ViewType::Dialog})
            saved[static_cast<int>(type)] = ebank_ui::SetViewFactory(
                type, [type](const PopupViewInfo &info, BrowserContext *context) {
                    // type is captured by value, so the view reports which factory built it, not
                    // what the caller asked for.
                    return new RecordingView(type, info, context);
                });
    }
    void TearDown() override
    {
        // saved was filled by enum value, so index i is also the kind to restore.
        for (int i = 0; i < 3; ++i)
            ebank_ui::SetViewFactory(static_cast<ViewType>(i), saved[i]);
    }

    static std::unique_ptr<RecordingView> build(BrowserView *view)
    {
        // The downcast holds only for views from the recording factories; a null view gives an
        // empty pointer, which the tests assert against.
        return std::unique_ptr<RecordingView>(static_cast<RecordingView *>(view));
    }

    ebank_ui::ViewFactory saved[3];
    // A made-up address that is only passed along and compared; dereferencing it would be invalid.
    BrowserContext *const context = reinterpret_cast<BrowserContext *>(0x1234);
};

}  // namespace

TEST_F(CreateViewTest, EachKindGetsItsBuilderAndTheContext)
{
    for (ViewType type : {ViewType::Main, ViewType::Browser, ViewType::Dialog}) {
        auto view = build(ebank_ui::CreateView(context, type));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->type, type);
        EXPECT_EQ(view->context, context);
    }
}

TEST_F(CreateViewTest, DialogWithoutInfoIsBlankAndUnplaced)
{
    auto view = build(ebank_ui::CreateView(context, ViewType::Dialog));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->info.url, L"about:blank");
    EXPECT_EQ(view->info.width, 0);
    EXPECT_EQ(view->info.height, 0);
    EXPECT_EQ(view->info.x, 0);
    EXPECT_EQ(view->info.y, 0);
}

TEST_F(CreateViewTest, DialogTakesTheCallersInfo)
{
    PopupViewInfo info{922, 464, 10, 20, L"http://cdn.example.test/halvor/dist/download.html"};
    auto view = build(ebank_ui::CreateView(info, context, ViewType::Dialog));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->info.width, 922);
    EXPECT_EQ(view->info.height, 464);
    EXPECT_EQ(view->info.x, 10);
    EXPECT_EQ(view->info.y, 20);
    EXPECT_EQ(view->info.url, info.url);
}

TEST_F(CreateViewTest, OtherKindsBuildNothing)
{
    PopupViewInfo info;
    // 3 is the first value past the table, -1 the one before it.
    for (int value : {3, -1, 100}) {
        EXPECT_EQ(ebank_ui::CreateView(context, static_cast<ViewType>(value)), nullptr);
        EXPECT_EQ(ebank_ui::CreateView(info, context, static_cast<ViewType>(value)), nullptr);
        EXPECT_FALSE(ebank_ui::SetViewFactory(static_cast<ViewType>(value), ebank_ui::ViewFactory()));
    }
}

TEST_F(CreateViewTest, AKindWithoutBuilderBuildsNothing)
{
    ebank_ui::ViewFactory previous = ebank_ui::SetViewFactory(ViewType::Browser, ebank_ui::ViewFactory());
    // Not empty, because SetUp() installed a recording factory; TearDown() later restores the one
    // saved before that.
    EXPECT_TRUE(previous);
    EXPECT_EQ(ebank_ui::CreateView(context, ViewType::Browser), nullptr);
}
