#pragma once

#include <QString>

namespace ebank_ui {

// Whether a window may open an address a page gives it (loadUrl, showMainPage, addNewPage):
// http, https or an archive host's. Another scheme (file:, data:, javascript:, ...) would let a
// page read local files or run script under a window's trust. A refusal is logged under
// command, without the address.
bool PageMayOpenAddress(const char *command, const QString &address);

}  // namespace ebank_ui
