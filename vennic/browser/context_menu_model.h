#pragma once

#include <QString>

#include <vector>

namespace vennic {

// Menu command ids. The engine's own commands keep the engine's numbers; the custom ones
// lie in the engine's range for user commands.
enum ContextMenuId {
    MENU_ID_BACK = 100,
    MENU_ID_FORWARD = 101,
    MENU_ID_RELOAD = 102,
    MENU_ID_RELOAD_NOCACHE = 103,
    MENU_ID_STOPLOAD = 104,
    MENU_ID_UNDO = 110,
    MENU_ID_REDO = 111,
    MENU_ID_CUT = 112,
    MENU_ID_COPY = 113,
    MENU_ID_PASTE = 114,
    MENU_ID_DELETE = 115,
    MENU_ID_SELECT_ALL = 116,
    MENU_ID_PRINT = 131,
    MENU_ID_VIEW_SOURCE = 132,
    MENU_ID_OPEN_LINK_NEW_TAB = 26700,
    MENU_ID_COPY_LINK_ADDRESS = 26701,
    MENU_ID_DEVTOOLS = 26702,
    MENU_ID_OPEN_IMAGE_NEW_TAB = 26703,
    MENU_ID_COPY_IMAGE_ADDRESS = 26704,
    MENU_ID_SAVE_IMAGE_AS = 26706,
};

constexpr int kMenuSeparatorId = -1;

struct ContextMenuItem {
    int id = kMenuSeparatorId;  // kMenuSeparatorId for a separator
    QString label;

    bool isSeparator() const { return id == kMenuSeparatorId; }
    bool operator==(const ContextMenuItem &other) const { return id == other.id && label == other.label; }
};

// An ordered list of menu items with the operations of the engine's menu model that the
// menu rules use. An empty model shows no menu.
class ContextMenuModel
{
public:
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<ContextMenuItem> &Items() const { return m_items; }

    void Clear() { m_items.clear(); }
    void AddItem(int id, const QString &label);
    void AddSeparator();
    bool HasCommand(int id) const;
    // Removes the first item with the id; false when there is none.
    bool Remove(int id);
    // Changes the label of the first item with the id; false when there is none.
    bool SetLabel(int id, const QString &label);

private:
    std::vector<ContextMenuItem> m_items;
};

}  // namespace vennic
