#include "vennic/browser/context_menu_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace vennic {
namespace {

constexpr int SEP = kMenuSeparatorId;

std::vector<int> ids(const ContextMenuModel &model)
{
    std::vector<int> out;
    for (const ContextMenuItem &item : model.Items())
        out.push_back(item.id);
    return out;
}

QString labelOf(const ContextMenuModel &model, int id)
{
    for (const ContextMenuItem &item : model.Items()) {
        if (item.id == id)
            return item.label;
    }
    return QStringLiteral("<absent>");
}

// A model as the engine labels it in its own words, so that the test sees which labels
// the rules set.
ContextMenuModel engineModel(std::initializer_list<int> itemIds)
{
    ContextMenuModel model;
    for (int id : itemIds) {
        if (id == SEP)
            model.AddSeparator();
        else
            model.AddItem(id, QStringLiteral("engine-%1").arg(id));
    }
    return model;
}

ContextMenuParams params(int typeFlags, int mediaType = CM_MEDIATYPE_NONE)
{
    ContextMenuParams p;
    p.typeFlags = typeFlags;
    p.mediaType = mediaType;
    return p;
}

ContextMenuModel shaped(const ContextMenuParams &p, const ContextMenuSwitches &s)
{
    ContextMenuModel model = EngineContextMenu(p);
    ApplyContextMenuRules(model, p, s);
    return model;
}

const ContextMenuSwitches kAllOn{};
const ContextMenuSwitches kMenuOff{false, true, true, true, true, true};
// What the program entry sets: no context menu, no view source, no developer tools.
const ContextMenuSwitches kShipped{false, true, true, true, false, false};

TEST(ContextMenuRules, NoMenuAnywhereWhenTheMenuIsOff)
{
    const int cases[] = {CM_TYPEFLAG_PAGE, CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK,
                         CM_TYPEFLAG_PAGE | CM_TYPEFLAG_MEDIA, CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE,
                         CM_TYPEFLAG_PAGE | CM_TYPEFLAG_SELECTION};
    for (int flags : cases) {
        EXPECT_TRUE(shaped(params(flags, CM_MEDIATYPE_IMAGE), kMenuOff).IsEmpty()) << flags;
        EXPECT_TRUE(shaped(params(flags, CM_MEDIATYPE_IMAGE), kShipped).IsEmpty()) << flags;
    }
}

TEST(ContextMenuRules, PageWithEverythingAllowed)
{
    const ContextMenuModel m = shaped(params(CM_TYPEFLAG_PAGE), kAllOn);
    EXPECT_EQ(ids(m), (std::vector<int>{MENU_ID_BACK, MENU_ID_FORWARD, SEP, MENU_ID_PRINT, MENU_ID_VIEW_SOURCE,
                                        MENU_ID_RELOAD, MENU_ID_RELOAD_NOCACHE, MENU_ID_STOPLOAD, MENU_ID_DEVTOOLS}));
    EXPECT_EQ(labelOf(m, MENU_ID_RELOAD), QStringLiteral("刷新"));
    EXPECT_EQ(labelOf(m, MENU_ID_RELOAD_NOCACHE), QStringLiteral("强制刷新"));
    EXPECT_EQ(labelOf(m, MENU_ID_STOPLOAD), QStringLiteral("停止加载"));
    EXPECT_EQ(labelOf(m, MENU_ID_DEVTOOLS), QStringLiteral("开发者工具"));
}

TEST(ContextMenuRules, PageLabelsAndRemovals)
{
    ContextMenuModel m = engineModel({MENU_ID_BACK, MENU_ID_FORWARD, SEP, MENU_ID_PRINT, MENU_ID_VIEW_SOURCE});
    ApplyContextMenuRules(m, params(CM_TYPEFLAG_PAGE), kAllOn);
    EXPECT_EQ(labelOf(m, MENU_ID_BACK), QStringLiteral("后退"));
    EXPECT_EQ(labelOf(m, MENU_ID_FORWARD), QStringLiteral("前进"));
    EXPECT_EQ(labelOf(m, MENU_ID_PRINT), QStringLiteral("打印"));
    EXPECT_EQ(labelOf(m, MENU_ID_VIEW_SOURCE), QStringLiteral("源代码"));

    ContextMenuSwitches s;
    s.canPrint = false;
    s.canViewSource = false;
    s.canShowDevtools = false;
    m = engineModel({MENU_ID_BACK, MENU_ID_FORWARD, SEP, MENU_ID_PRINT, MENU_ID_VIEW_SOURCE});
    ApplyContextMenuRules(m, params(CM_TYPEFLAG_PAGE), s);
    EXPECT_EQ(ids(m), (std::vector<int>{MENU_ID_BACK, MENU_ID_FORWARD, SEP, MENU_ID_RELOAD,
                                        MENU_ID_RELOAD_NOCACHE, MENU_ID_STOPLOAD}));
}

TEST(ContextMenuRules, LinkOffersOpenAndCopyOnlyWhenCopyIsAllowed)
{
    const ContextMenuParams link = params(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK);
    ContextMenuModel m = shaped(link, kAllOn);
    EXPECT_EQ(ids(m), (std::vector<int>{MENU_ID_OPEN_LINK_NEW_TAB, SEP, MENU_ID_COPY_LINK_ADDRESS}));
    EXPECT_EQ(labelOf(m, MENU_ID_OPEN_LINK_NEW_TAB), QStringLiteral("在新标签页中打开(&T)"));
    EXPECT_EQ(labelOf(m, MENU_ID_COPY_LINK_ADDRESS), QStringLiteral("复制链接地址(&C)"));

    ContextMenuSwitches noCopy;
    noCopy.canCopy = false;
    m = shaped(link, noCopy);
    EXPECT_EQ(ids(m), (std::vector<int>{MENU_ID_OPEN_LINK_NEW_TAB}));
}

TEST(ContextMenuRules, ImageItemsFollowCopyAndSave)
{
    const ContextMenuParams image = params(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_MEDIA, CM_MEDIATYPE_IMAGE);
    struct {
        bool canCopy;
        bool canSave;
        std::vector<int> expected;
    } const cases[] = {
        {true, true, {MENU_ID_OPEN_IMAGE_NEW_TAB, SEP, MENU_ID_COPY_IMAGE_ADDRESS, MENU_ID_SAVE_IMAGE_AS}},
        {true, false, {MENU_ID_OPEN_IMAGE_NEW_TAB, SEP, MENU_ID_COPY_IMAGE_ADDRESS}},
        {false, true, {MENU_ID_SAVE_IMAGE_AS}},
        {false, false, {}},
    };
    for (const auto &c : cases) {
        ContextMenuSwitches s;
        s.canCopy = c.canCopy;
        s.canSave = c.canSave;
        EXPECT_EQ(ids(shaped(image, s)), c.expected) << c.canCopy << c.canSave;
    }
    const ContextMenuModel m = shaped(image, kAllOn);
    EXPECT_EQ(labelOf(m, MENU_ID_OPEN_IMAGE_NEW_TAB), QStringLiteral("在新标签页中打开图片(&T)"));
    EXPECT_EQ(labelOf(m, MENU_ID_COPY_IMAGE_ADDRESS), QStringLiteral("复制图片地址(&C)"));
    EXPECT_EQ(labelOf(m, MENU_ID_SAVE_IMAGE_AS), QStringLiteral("图片另存为..."));
}

TEST(ContextMenuRules, OtherMediaKeepTheEngineMenuAfterTheRemovals)
{
    ContextMenuSwitches s;
    s.canViewSource = false;
    s.canShowDevtools = false;
    ContextMenuModel m = engineModel({MENU_ID_BACK, MENU_ID_FORWARD, SEP, MENU_ID_PRINT, MENU_ID_VIEW_SOURCE});
    ApplyContextMenuRules(m, params(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_MEDIA, CM_MEDIATYPE_VIDEO), s);
    EXPECT_EQ(ids(m), (std::vector<int>{MENU_ID_BACK, MENU_ID_FORWARD, SEP, MENU_ID_PRINT}));
    // No page labels, no added items: the media case stops before them.
    EXPECT_EQ(labelOf(m, MENU_ID_BACK), QStringLiteral("engine-100"));
}

TEST(ContextMenuRules, EditableFieldLabelsOnlyWithCopy)
{
    const std::initializer_list<int> editing = {MENU_ID_UNDO, MENU_ID_REDO, SEP, MENU_ID_CUT, MENU_ID_COPY,
                                                MENU_ID_PASTE, MENU_ID_DELETE, SEP, MENU_ID_SELECT_ALL};
    const ContextMenuParams editable = params(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE);
    ContextMenuSwitches s;
    s.canShowDevtools = false;

    ContextMenuModel m = engineModel(editing);
    ApplyContextMenuRules(m, editable, s);
    EXPECT_EQ(ids(m), (std::vector<int>{MENU_ID_UNDO, MENU_ID_REDO, SEP, MENU_ID_CUT, MENU_ID_COPY, MENU_ID_PASTE,
                                        MENU_ID_DELETE, SEP, MENU_ID_SELECT_ALL, MENU_ID_RELOAD,
                                        MENU_ID_RELOAD_NOCACHE, MENU_ID_STOPLOAD}));
    const char *const labels[] = {"撤销", "重做", "剪切", "复制", "粘贴", "删除", "全选"};
    const int labelled[] = {MENU_ID_UNDO, MENU_ID_REDO, MENU_ID_CUT, MENU_ID_COPY, MENU_ID_PASTE, MENU_ID_DELETE,
                            MENU_ID_SELECT_ALL};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(labelOf(m, labelled[i]), QString::fromUtf8(labels[i]));

    s.canCopy = false;
    m = engineModel(editing);
    ApplyContextMenuRules(m, editable, s);
    EXPECT_FALSE(m.HasCommand(MENU_ID_COPY));
    EXPECT_EQ(labelOf(m, MENU_ID_PASTE), QStringLiteral("engine-114"));
}

TEST(ContextMenuRules, SelectionWithoutCopyLosesCopy)
{
    ContextMenuSwitches s;
    s.canCopy = false;
    s.canShowDevtools = false;
    const ContextMenuModel m = shaped(params(CM_TYPEFLAG_PAGE | CM_TYPEFLAG_SELECTION), s);
    EXPECT_EQ(ids(m), (std::vector<int>{MENU_ID_RELOAD, MENU_ID_RELOAD_NOCACHE, MENU_ID_STOPLOAD}));
}

}  // namespace
}  // namespace vennic
