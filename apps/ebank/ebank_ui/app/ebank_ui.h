#pragma once
// Start of the Qt side of the browser process: single instance, the application object,
// the 50 ms pump timer and the event loop. Main thread only; sub-processes never call these.

class QObject;

namespace ebank_ui {

// Writes the single-instance server name; ends the process with status 0 when another
// client of this user runs. Otherwise creates the QApplication (Qt's high-DPI scaling off),
// the single-instance server, the pump timer (not started) and the quit path of SIGTERM
// and SIGINT. Called once, after vennic::InitCef and before any window exists.
void AppInit(int argc, char **argv);

// Starts the pump timer (50 ms); needs AppInit.
void StartMessageLoop();
// Stops the pump timer; stopping a stopped timer does nothing.
void StopMessageLoop();
// Runs the event loop until it is quit, then returns 0. Returns at once when the loop was
// asked to quit before it ran.
int AppExec();
// Quits the event loop (queued, so it may be called from any handler of the loop), also
// when it has not started yet.
void QuitMessageLoop();

// The application's quit path: stops the pump timer and quits the event loop.
void TryToTerminateApplication();

// Whether the pump timer exists and whether it runs (for tests and the shut-down order).
bool IsMessageLoopCreated();
bool IsMessageLoopRunning();

}  // namespace ebank_ui
