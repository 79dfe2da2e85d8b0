#pragma once

#include "apps/ebank/ebank_ui/views/createview.h"

namespace ebank_ui {

// The builder of each window kind as the client ships it; empty for a kind whose window
// is not part of this build.
ViewFactory WindowBuilder(ViewType type);

}  // namespace ebank_ui
