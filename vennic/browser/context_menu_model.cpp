/*
 * Keeps menu entries in one vector in insertion order and searches it linearly by id, so edits
 * leave the order of the remaining entries unchanged.
 */
#include "vennic/browser/context_menu_model.h"

#include <algorithm>

namespace vennic {

void ContextMenuModel::AddItem(int id, const QString &label)
{
    m_items.push_back({id, label});
}

void ContextMenuModel::AddSeparator()
{
    // A separator is an ordinary entry, so HasCommand(kMenuSeparatorId) finds it and Remove with
    // that id takes out the first one.
    m_items.push_back({kMenuSeparatorId, QString()});
}

bool ContextMenuModel::HasCommand(int id) const
{
    return std::any_of(m_items.begin(), m_items.end(), [id](const ContextMenuItem &item) { return item.id == id; });
}

bool ContextMenuModel::Remove(int id)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [id](const ContextMenuItem &item) { return item.id == id; });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

bool ContextMenuModel::SetLabel(int id, const QString &label)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [id](const ContextMenuItem &item) { return item.id == id; });
    if (it == m_items.end())
        return false;
    it->label = label;
    return true;
}

}  // namespace vennic
