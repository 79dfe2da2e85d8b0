#include "vennic/browser/key_table.h"

namespace vennic {
namespace {

KeyDecision emit(int keyCode)
{
    return {KeyAction::Emit, keyCode, true};
}

KeyDecision consumeWith(KeyAction action)
{
    return {action, 0, true};
}

}  // namespace

KeyDecision DecidePreKeyEvent(const KeyEventInfo &event, const KeySwitches &switches)
{
    if (event.type != KEYEVENT_RAWKEYDOWN)
        return {};

    const int key = event.windowsKeyCode;
    const bool withControl = event.modifiers == kEventFlagControl;
    const bool withCommand = event.modifiers == kEventFlagCommand;

    if ((key == kVkC || key == kVkV) && (withControl || withCommand)) {
        if (!switches.canCopy)
            return consumeWith(KeyAction::RefuseClipboard);
        if (withCommand)
            return {key == kVkV ? KeyAction::Paste : KeyAction::Copy, 0, false};
        return {};
    }
    if (key == kVkS && withControl && !switches.canSave)
        return consumeWith(KeyAction::None);
    if (key == kVkP && withControl && !switches.canPrint)
        return consumeWith(KeyAction::None);
    if (key == kVkEscape)
        return emit(kVkEscape);
    if (key == kVk0 && withControl)
        return consumeWith(KeyAction::ZoomReset);
    if (key == kVkF && withControl)
        return emit(kVkF);
    if (key == kVkW && withControl)
        return emit(kVkW);
    if (key == kVkF5 && event.modifiers == 0)
        return emit(kVkF5);
    if (key == kVkF11)
        return emit(kVkF11);
    if (key == kVkOemPlus && withControl)
        return consumeWith(KeyAction::ZoomIn);
    if (key == kVkOemMinus && withControl)
        return consumeWith(KeyAction::ZoomOut);
    return {};
}

DevtoolsKeyDecision DecideKeyEvent(const KeyEventInfo &event, const KeySwitches &switches)
{
    if (event.focusOnEditableField || event.windowsKeyCode != kVkF12)
        return {};
    return {true, event.type == KEYEVENT_RAWKEYDOWN && switches.canShowDevtools};
}

std::string RefusedClipboardLine(const KeyEventInfo &event)
{
    return "ClientHandler::OnPreKeyEvent-event.type\xEF\xBC\x9A" + std::to_string(event.type)
        + "  windows_key_code\xEF\xBC\x9A" + std::to_string(event.windowsKeyCode)
        + "  modifiers\xEF\xBC\x9A" + std::to_string(event.modifiers) + "\n\n\n";
}

}  // namespace vennic
