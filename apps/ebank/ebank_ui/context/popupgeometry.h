#pragma once

#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "vennic/client/engine_types.h"

#include <QRect>

namespace ebank_ui {

// The size and place of the window for a page's popup: what the page asked for (window.open's
// features), kept on the screen whose free area is available: no larger than that area and
// moved into it. A side the page left out is centred on the area. Without an asked size the
// width and height stay 0, the window's own default; the url stays empty.
PopupViewInfo PopupWindowGeometry(const vennic::PopupFeatures &features, const QRect &available);

// The same, on the free area of the screen that holds the middle of the asked place (the
// primary screen when none does).
PopupViewInfo PopupWindowGeometry(const vennic::PopupFeatures &features);

}  // namespace ebank_ui
