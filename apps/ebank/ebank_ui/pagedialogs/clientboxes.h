#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace ebank_ui {

// The one way the client shows a box (a message box, a text input): without waiting, so the
// main thread keeps serving every window and page while it is up. The box deletes itself when
// it closes and then hands its result to answered (a QMessageBox's result is the standard
// button chosen, or its escape button's). It opens above every window of the client, staying
// on top itself while any of them does (update windows do), and takes the keyboard focus.
// Modality is the caller's: window-modal for a box about one window, application-modal for
// a question about the whole client.
void ShowAboveClient(QDialog *box, std::function<void(int result)> answered = {});

// True while a window of the client other than except is shown staying on top.
bool ClientWindowStaysOnTop(const QWidget *except = nullptr);

}  // namespace ebank_ui
