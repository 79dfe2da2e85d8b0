#pragma once

#include <Qt>

namespace vennic {

// Qt's key and modifiers turned into the Windows key code and the engine's modifier flags
// that the key table works with. Shifted symbols map to the key that carries them on a
// US layout (Shift+= is the plus/equals key), keypad keys to the keypad codes.
int WindowsKeyCodeFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
int EventFlagsFromQt(Qt::KeyboardModifiers modifiers);

}  // namespace vennic
