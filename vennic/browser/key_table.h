#pragma once

#include <string>

namespace vennic {

// The engine's key event types.
enum KeyEventType {
    KEYEVENT_RAWKEYDOWN = 0,
    KEYEVENT_KEYDOWN = 1,
    KEYEVENT_KEYUP = 2,
    KEYEVENT_CHAR = 3,
};

// The engine's modifier flags (only those the key table and the conversion use).
constexpr int kEventFlagCapsLock = 1;
constexpr int kEventFlagShift = 2;
constexpr int kEventFlagControl = 4;
constexpr int kEventFlagAlt = 8;
constexpr int kEventFlagCommand = 128;
constexpr int kEventFlagKeyPad = 512;

// Windows key codes the key table names.
constexpr int kVkEscape = 27;
constexpr int kVk0 = 48;
constexpr int kVkC = 67;
constexpr int kVkF = 70;
constexpr int kVkP = 80;
constexpr int kVkS = 83;
constexpr int kVkV = 86;
constexpr int kVkW = 87;
constexpr int kVkF5 = 116;
constexpr int kVkF11 = 122;
constexpr int kVkF12 = 123;
constexpr int kVkOemPlus = 187;
constexpr int kVkOemMinus = 189;

// One key event as the key table sees it.
struct KeyEventInfo {
    int type = KEYEVENT_RAWKEYDOWN;
    int modifiers = 0;
    int windowsKeyCode = 0;
    bool focusOnEditableField = false;
};

// The process-wide switches the key table reads.
struct KeySwitches {
    bool canCopy = true;
    bool canSave = true;
    bool canPrint = true;
    bool canShowDevtools = true;
};

enum class KeyAction {
    None,             // nothing to do here
    Copy,             // the focused frame copies
    Paste,            // the focused frame pastes
    RefuseClipboard,  // a forbidden copy or paste: write the diagnostic line
    Emit,             // hand the key code to the application
    ZoomReset,
    ZoomIn,
    ZoomOut,
};

struct KeyDecision {
    KeyAction action = KeyAction::None;
    int emittedKeyCode = 0;  // for KeyAction::Emit
    bool consumed = false;   // true: the page never sees the event
};

// The shortcuts examined before the page sees a key. Only raw key-down events count.
// "With Control" means the modifiers are exactly Control; any further flag makes another
// combination. The engine copies and pastes on Control+C / Control+V by itself, so those
// get no explicit copy or paste here (doing both would paste twice); Command+C / Command+V,
// which the engine does not bind on this platform, do.
KeyDecision DecidePreKeyEvent(const KeyEventInfo &event, const KeySwitches &switches);

// The developer-tools key, examined after the page has had the key: F12 outside an editable
// field is always consumed; a raw key-down of it opens the tools when they are allowed.
struct DevtoolsKeyDecision {
    bool consumed = false;
    bool openDevtools = false;
};
DevtoolsKeyDecision DecideKeyEvent(const KeyEventInfo &event, const KeySwitches &switches);

// The line written to standard output when a copy or paste shortcut is refused.
std::string RefusedClipboardLine(const KeyEventInfo &event);

}  // namespace vennic
