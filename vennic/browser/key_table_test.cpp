#include "vennic/browser/key_conversion.h"
#include "vennic/browser/key_table.h"

#include <gtest/gtest.h>

namespace vennic {
namespace {

KeyEventInfo rawDown(int key, int modifiers)
{
    KeyEventInfo event;
    event.type = KEYEVENT_RAWKEYDOWN;
    event.windowsKeyCode = key;
    event.modifiers = modifiers;
    return event;
}

struct KeyCase {
    const char *name;
    int key;
    int modifiers;
    KeySwitches switches;
    KeyAction action;
    int emitted;
    bool consumed;
};

constexpr KeySwitches kAllowed{true, true, true, true};
constexpr KeySwitches kForbidden{false, false, false, false};
constexpr int kCtrl = kEventFlagControl;
constexpr int kCmd = kEventFlagCommand;

TEST(KeyTable, PreKeyRowsInOrder)
{
    const KeyCase cases[] = {
        // Copy and paste: the engine acts on Control by itself; Command needs the explicit action.
        {"ctrl+c allowed", kVkC, kCtrl, kAllowed, KeyAction::None, 0, false},
        {"ctrl+v allowed", kVkV, kCtrl, kAllowed, KeyAction::None, 0, false},
        {"cmd+c allowed", kVkC, kCmd, kAllowed, KeyAction::Copy, 0, false},
        {"cmd+v allowed", kVkV, kCmd, kAllowed, KeyAction::Paste, 0, false},
        {"ctrl+c refused", kVkC, kCtrl, kForbidden, KeyAction::RefuseClipboard, 0, true},
        {"cmd+v refused", kVkV, kCmd, kForbidden, KeyAction::RefuseClipboard, 0, true},
        {"ctrl+shift+v is no paste", kVkV, kCtrl | kEventFlagShift, kForbidden, KeyAction::None, 0, false},
        // Save and print are swallowed only when forbidden.
        {"ctrl+s forbidden", kVkS, kCtrl, kForbidden, KeyAction::None, 0, true},
        {"ctrl+s allowed", kVkS, kCtrl, kAllowed, KeyAction::None, 0, false},
        {"ctrl+p forbidden", kVkP, kCtrl, kForbidden, KeyAction::None, 0, true},
        {"ctrl+p allowed", kVkP, kCtrl, kAllowed, KeyAction::None, 0, false},
        {"cmd+s forbidden", kVkS, kCmd, kForbidden, KeyAction::None, 0, false},
        // Keys handed to the application.
        {"escape", kVkEscape, 0, kAllowed, KeyAction::Emit, kVkEscape, true},
        {"shift+escape", kVkEscape, kEventFlagShift, kAllowed, KeyAction::Emit, kVkEscape, true},
        {"ctrl+f", kVkF, kCtrl, kAllowed, KeyAction::Emit, kVkF, true},
        {"ctrl+shift+f", kVkF, kCtrl | kEventFlagShift, kAllowed, KeyAction::None, 0, false},
        {"ctrl+w", kVkW, kCtrl, kAllowed, KeyAction::Emit, kVkW, true},
        {"f5", kVkF5, 0, kAllowed, KeyAction::Emit, kVkF5, true},
        {"shift+f5", kVkF5, kEventFlagShift, kAllowed, KeyAction::None, 0, false},
        {"f11", kVkF11, 0, kAllowed, KeyAction::Emit, kVkF11, true},
        {"alt+f11", kVkF11, kEventFlagAlt, kAllowed, KeyAction::Emit, kVkF11, true},
        // Zoom.
        {"ctrl+0", kVk0, kCtrl, kAllowed, KeyAction::ZoomReset, 0, true},
        {"ctrl+=", kVkOemPlus, kCtrl, kAllowed, KeyAction::ZoomIn, 0, true},
        {"ctrl+-", kVkOemMinus, kCtrl, kAllowed, KeyAction::ZoomOut, 0, true},
        {"ctrl+shift+=", kVkOemPlus, kCtrl | kEventFlagShift, kAllowed, KeyAction::None, 0, false},
        {"caps lock + ctrl+0", kVk0, kCtrl | kEventFlagCapsLock, kAllowed, KeyAction::None, 0, false},
        // Anything else.
        {"plain a", 'A', 0, kForbidden, KeyAction::None, 0, false},
        {"f12 here", kVkF12, 0, kAllowed, KeyAction::None, 0, false},
    };
    for (const KeyCase &c : cases) {
        const KeyDecision d = DecidePreKeyEvent(rawDown(c.key, c.modifiers), c.switches);
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.emittedKeyCode, c.emitted) << c.name;
        EXPECT_EQ(d.consumed, c.consumed) << c.name;
    }
}

TEST(KeyTable, OnlyRawKeyDownIsExamined)
{
    for (int type : {KEYEVENT_KEYDOWN, KEYEVENT_KEYUP, KEYEVENT_CHAR}) {
        for (int key : {kVkEscape, kVkF11, kVkC}) {
            KeyEventInfo event = rawDown(key, kCtrl);
            event.type = type;
            const KeyDecision d = DecidePreKeyEvent(event, kForbidden);
            EXPECT_EQ(d.action, KeyAction::None);
            EXPECT_FALSE(d.consumed);
        }
    }
}

TEST(KeyTable, F12OutsideEditableFieldsOnly)
{
    KeyEventInfo f12 = rawDown(kVkF12, 0);
    EXPECT_TRUE(DecideKeyEvent(f12, kAllowed).consumed);
    EXPECT_TRUE(DecideKeyEvent(f12, kAllowed).openDevtools);
    // Forbidden tools: still consumed, nothing opens.
    EXPECT_TRUE(DecideKeyEvent(f12, kForbidden).consumed);
    EXPECT_FALSE(DecideKeyEvent(f12, kForbidden).openDevtools);
    // Key up of F12: consumed, opens nothing.
    f12.type = KEYEVENT_KEYUP;
    EXPECT_TRUE(DecideKeyEvent(f12, kAllowed).consumed);
    EXPECT_FALSE(DecideKeyEvent(f12, kAllowed).openDevtools);
    // In a text field the page gets it.
    f12 = rawDown(kVkF12, 0);
    f12.focusOnEditableField = true;
    EXPECT_FALSE(DecideKeyEvent(f12, kAllowed).consumed);
    EXPECT_FALSE(DecideKeyEvent(rawDown(kVkF11, 0), kAllowed).consumed);
}

TEST(KeyTable, RefusedClipboardLine)
{
    EXPECT_EQ(RefusedClipboardLine(rawDown(kVkV, kCmd)),
              "ClientHandler::OnPreKeyEvent-event.type\xEF\xBC\x9A" "0"
              "  windows_key_code\xEF\xBC\x9A" "86  modifiers\xEF\xBC\x9A" "128\n\n\n");
}

TEST(KeyConversion, QtKeysToWindowsCodes)
{
    struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int code;
    } const cases[] = {
        {Qt::Key_C, Qt::ControlModifier, kVkC},
        {Qt::Key_V, Qt::MetaModifier, kVkV},
        {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, kVkF},
        {Qt::Key_0, Qt::ControlModifier, kVk0},
        {Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, 0x60},
        {Qt::Key_ParenRight, Qt::ShiftModifier, kVk0},
        {Qt::Key_Equal, Qt::ControlModifier, kVkOemPlus},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, kVkOemPlus},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {Qt::Key_Minus, Qt::ControlModifier, kVkOemMinus},
        {Qt::Key_Underscore, Qt::ShiftModifier, kVkOemMinus},
        {Qt::Key_Escape, Qt::NoModifier, kVkEscape},
        {Qt::Key_F5, Qt::NoModifier, kVkF5},
        {Qt::Key_F11, Qt::NoModifier, kVkF11},
        {Qt::Key_F12, Qt::NoModifier, kVkF12},
        {Qt::Key_Return, Qt::NoModifier, 0x0D},
        {Qt::Key_Left, Qt::NoModifier, 0x25},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowsKeyCodeFromQt(c.qtKey, c.modifiers), c.code) << std::hex << c.qtKey;
}

TEST(KeyConversion, ModifiersToEventFlags)
{
    EXPECT_EQ(EventFlagsFromQt(Qt::NoModifier), 0);
    EXPECT_EQ(EventFlagsFromQt(Qt::ControlModifier), kEventFlagControl);
    EXPECT_EQ(EventFlagsFromQt(Qt::MetaModifier), kEventFlagCommand);
    EXPECT_EQ(EventFlagsFromQt(Qt::ControlModifier | Qt::ShiftModifier), 6);
    EXPECT_EQ(EventFlagsFromQt(Qt::AltModifier), kEventFlagAlt);
    EXPECT_EQ(EventFlagsFromQt(Qt::ControlModifier | Qt::KeypadModifier), kEventFlagControl | kEventFlagKeyPad);
}

}  // namespace
}  // namespace vennic
