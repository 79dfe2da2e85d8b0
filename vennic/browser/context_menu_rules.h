#pragma once

#include "vennic/browser/context_menu_model.h"

#include <QString>

namespace vennic {

// The engine's context-menu type flags and media types.
enum ContextMenuTypeFlags {
    CM_TYPEFLAG_NONE = 0,
    CM_TYPEFLAG_PAGE = 1,
    CM_TYPEFLAG_FRAME = 2,
    CM_TYPEFLAG_LINK = 4,
    CM_TYPEFLAG_MEDIA = 8,
    CM_TYPEFLAG_SELECTION = 16,
    CM_TYPEFLAG_EDITABLE = 32,
};

enum ContextMenuMediaType {
    CM_MEDIATYPE_NONE = 0,
    CM_MEDIATYPE_IMAGE = 1,
    CM_MEDIATYPE_VIDEO = 2,
    CM_MEDIATYPE_AUDIO = 3,
    CM_MEDIATYPE_FILE = 4,
    CM_MEDIATYPE_PLUGIN = 5,
};

// What was right-clicked.
struct ContextMenuParams {
    int typeFlags = CM_TYPEFLAG_PAGE;
    int mediaType = CM_MEDIATYPE_NONE;
    QString linkUrl;
    QString sourceUrl;
};

// The process-wide switches the menu rules read.
struct ContextMenuSwitches {
    bool contextMenu = true;
    bool canCopy = true;
    bool canSave = true;
    bool canPrint = true;
    bool canViewSource = true;
    bool canShowDevtools = true;
};

// The menu the engine itself would offer before the rules shape it: the editing items in an
// editable field, copy over a selection, otherwise the page items.
ContextMenuModel EngineContextMenu(const ContextMenuParams &params);

// Shapes the menu from the switches and what was clicked. An empty result shows no menu.
void ApplyContextMenuRules(ContextMenuModel &model, const ContextMenuParams &params,
                           const ContextMenuSwitches &switches);

// The client's label of a menu id; empty for an id it does not name.
QString ContextMenuLabel(int id);

}  // namespace vennic
