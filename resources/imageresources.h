#pragma once

namespace resources {

// Registers the windows' pictures (":/resources/images/...") with Qt's resource system.
// The pictures live in a static library, so a program registers them explicitly before it
// first uses one; calling this more than once is harmless.
void initImages();

}  // namespace resources
