/*
 * Decides which context menu a click gets, in two steps. EngineContextMenu builds a default menu
 * from the type flags, and ApplyContextMenuRules edits such a model in place, dropping what the
 * switches forbid and replacing or extending the rest by what was clicked. Both take their labels
 * from ContextMenuLabel.
 */
#include "vennic/browser/context_menu_rules.h"

namespace vennic {
namespace {

void addItem(ContextMenuModel &model, int id)
{
    model.AddItem(id, ContextMenuLabel(id));
}

void setLabel(ContextMenuModel &model, int id)
{
    // Does nothing when the model lacks the item, so callers need not check first.
    model.SetLabel(id, ContextMenuLabel(id));
}

}  // namespace

QString ContextMenuLabel(int id)
{
    switch (id) {
    case MENU_ID_BACK: return QStringLiteral("后退");
    case MENU_ID_FORWARD: return QStringLiteral("前进");
    case MENU_ID_RELOAD: return QStringLiteral("刷新");
    case MENU_ID_RELOAD_NOCACHE: return QStringLiteral("强制刷新");
    case MENU_ID_STOPLOAD: return QStringLiteral("停止加载");
    case MENU_ID_UNDO: return QStringLiteral("撤销");
    case MENU_ID_REDO: return QStringLiteral("重做");
    case MENU_ID_CUT: return QStringLiteral("剪切");
    case MENU_ID_COPY: return QStringLiteral("复制");
    case MENU_ID_PASTE: return QStringLiteral("粘贴");
    case MENU_ID_DELETE: return QStringLiteral("删除");
    case MENU_ID_SELECT_ALL: return QStringLiteral("全选");
    case MENU_ID_PRINT: return QStringLiteral("打印");
    case MENU_ID_VIEW_SOURCE: return QStringLiteral("源代码");
    case MENU_ID_OPEN_LINK_NEW_TAB: return QStringLiteral("在新标签页中打开(&T)");
    case MENU_ID_COPY_LINK_ADDRESS: return QStringLiteral("复制链接地址(&C)");
    case MENU_ID_DEVTOOLS: return QStringLiteral("开发者工具");
    case MENU_ID_OPEN_IMAGE_NEW_TAB: return QStringLiteral("在新标签页中打开图片(&T)");
    case MENU_ID_COPY_IMAGE_ADDRESS: return QStringLiteral("复制图片地址(&C)");
    case MENU_ID_SAVE_IMAGE_AS: return QStringLiteral("图片另存为...");
    // Ids without a case, the separator's among them, get a null string.
    default: return QString();
    }
}

ContextMenuModel EngineContextMenu(const ContextMenuParams &params)
{
    ContextMenuModel model;
    // The first match wins: selected text inside an edit field gets the edit menu, not the lone
    // Copy item. Flags that match no branch give an empty model.
    if (params.typeFlags & CM_TYPEFLAG_EDITABLE) {
        addItem(model, MENU_ID_UNDO);
        addItem(model, MENU_ID_REDO);
        model.AddSeparator();
        addItem(model, MENU_ID_CUT);
        addItem(model, MENU_ID_COPY);
        addItem(model, MENU_ID_PASTE);
        addItem(model, MENU_ID_DELETE);
        model.AddSeparator();
        addItem(model, MENU_ID_SELECT_ALL);
    } else if (params.typeFlags & CM_TYPEFLAG_SELECTION) {
        addItem(model, MENU_ID_COPY);
    } else if (params.typeFlags & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
        addItem(model, MENU_ID_BACK);
        addItem(model, MENU_ID_FORWARD);
        model.AddSeparator();
        addItem(model, MENU_ID_PRINT);
        addItem(model, MENU_ID_VIEW_SOURCE);
    }
    return model;
}

void ApplyContextMenuRules(ContextMenuModel &model, const ContextMenuParams &params,
                           const ContextMenuSwitches &switches)
{
    if (!switches.contextMenu) {
        model.Clear();
        return;
    }

    setLabel(model, MENU_ID_VIEW_SOURCE);
    if (model.HasCommand(MENU_ID_PRINT) && !switches.canPrint)
        model.Remove(MENU_ID_PRINT);
    if (model.HasCommand(MENU_ID_VIEW_SOURCE) && !switches.canViewSource)
        model.Remove(MENU_ID_VIEW_SOURCE);
    // Removal can empty the model: a selection menu holds only Copy, so without canCopy nothing is
    // left to show unless the page branch adds items.
    if (model.HasCommand(MENU_ID_COPY) && !switches.canCopy)
        model.Remove(MENU_ID_COPY);

    // Tested before media, so an image inside a link gets the link menu.
    if (params.typeFlags & CM_TYPEFLAG_LINK) {
        model.Clear();
        addItem(model, MENU_ID_OPEN_LINK_NEW_TAB);
        if (switches.canCopy) {
            model.AddSeparator();
            addItem(model, MENU_ID_COPY_LINK_ADDRESS);
        }
        return;
    }

    if (params.typeFlags & CM_TYPEFLAG_MEDIA) {
        // Other media keep the menu as filtered so far.
        if (params.mediaType != CM_MEDIATYPE_IMAGE)
            return;
        model.Clear();
        // canCopy also governs opening the image in a new tab. With neither canCopy nor canSave
        // the model stays empty and no menu appears.
        if (switches.canCopy) {
            addItem(model, MENU_ID_OPEN_IMAGE_NEW_TAB);
            model.AddSeparator();
            addItem(model, MENU_ID_COPY_IMAGE_ADDRESS);
        }
        if (switches.canSave)
            addItem(model, MENU_ID_SAVE_IMAGE_AS);
        return;
    }

    // Appends to the default menu. With printing, source and devtools allowed, its five entries
    // (Back, Forward, separator, Print, View source) grow to nine.
    if (params.typeFlags & CM_TYPEFLAG_PAGE) {
        setLabel(model, MENU_ID_BACK);
        setLabel(model, MENU_ID_FORWARD);
        addItem(model, MENU_ID_RELOAD);
        addItem(model, MENU_ID_RELOAD_NOCACHE);
        addItem(model, MENU_ID_STOPLOAD);
        if (!switches.canPrint)
            model.Remove(MENU_ID_PRINT);
        else
            setLabel(model, MENU_ID_PRINT);
        if (!switches.canShowDevtools)
            model.Remove(MENU_ID_DEVTOOLS);
        else
            addItem(model, MENU_ID_DEVTOOLS);
    }

    if ((params.typeFlags & CM_TYPEFLAG_EDITABLE) && switches.canCopy) {
        // Relies on the edit ids being contiguous, 110 to 116. A new id inside that range needs
        // its own case in ContextMenuLabel, or its label would be blanked here.
        for (int id = MENU_ID_UNDO; id <= MENU_ID_SELECT_ALL; ++id)
            setLabel(model, id);
    }
}

}  // namespace vennic
