#pragma once
// Small engine-neutral types shared by the engine client and the layers above it. Numbers
// are Chromium's, so code written against them keeps meaning what it meant.

#include <QRect>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QWidget;

namespace vennic {

// A counted reference to an engine object.
template <class T>
using RefPtr = std::shared_ptr<T>;

// Request and response headers; several values per name are allowed.
using HeaderMap = std::multimap<QString, QString>;

// The widget that hosts a page (or the pages of a window).
using WindowHandle = QWidget *;

enum ProcessId { PID_BROWSER = 0, PID_RENDERER = 1 };

enum WindowOpenDisposition {
    WOD_UNKNOWN = 0,
    WOD_CURRENT_TAB = 1,
    WOD_SINGLETON_TAB = 2,
    WOD_NEW_FOREGROUND_TAB = 3,
    WOD_NEW_BACKGROUND_TAB = 4,
    WOD_NEW_POPUP = 5,
    WOD_NEW_WINDOW = 6,
    WOD_SAVE_TO_DISK = 7,
    WOD_OFF_THE_RECORD = 8,
    WOD_IGNORE_ACTION = 9,
};

enum JSDialogType { JSDIALOGTYPE_ALERT = 0, JSDIALOGTYPE_CONFIRM = 1, JSDIALOGTYPE_PROMPT = 2 };

enum FileDialogMode {
    FILE_DIALOG_OPEN = 0,
    FILE_DIALOG_OPEN_MULTIPLE = 1,
    FILE_DIALOG_OPEN_FOLDER = 2,
    FILE_DIALOG_SAVE = 3,
};

enum LogSeverity {
    LOGSEVERITY_DEFAULT = 0,
    LOGSEVERITY_VERBOSE = 1,
    LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
    LOGSEVERITY_INFO = 2,
    LOGSEVERITY_WARNING = 3,
    LOGSEVERITY_ERROR = 4,
    LOGSEVERITY_FATAL = 5,
    LOGSEVERITY_DISABLE = 99,
};

// Page transition core values (the qualifier bits are never set here).
enum TransitionType {
    TT_LINK = 0,
    TT_EXPLICIT = 1,
    TT_AUTO_SUBFRAME = 3,
    TT_MANUAL_SUBFRAME = 4,
    TT_FORM_SUBMIT = 7,
    TT_RELOAD = 8,
};

// Resource types of a request, as Chromium numbers them.
enum ResourceType {
    RT_MAIN_FRAME = 0,
    RT_SUB_FRAME = 1,
    RT_STYLESHEET = 2,
    RT_SCRIPT = 3,
    RT_IMAGE = 4,
    RT_FONT_RESOURCE = 5,
    RT_SUB_RESOURCE = 6,
    RT_OBJECT = 7,
    RT_MEDIA = 8,
    RT_WORKER = 9,
    RT_SHARED_WORKER = 10,
    RT_PREFETCH = 11,
    RT_FAVICON = 12,
    RT_XHR = 13,
    RT_PING = 14,
    RT_SERVICE_WORKER = 15,
    RT_CSP_REPORT = 16,
    RT_PLUGIN_RESOURCE = 17,
};

enum TerminationStatus {
    TS_ABNORMAL_TERMINATION = 0,
    TS_PROCESS_WAS_KILLED = 1,
    TS_PROCESS_CRASHED = 2,
    TS_PROCESS_OOM = 3,
};

// Answer of the resource-load step of the request policy.
enum ReturnValue { RV_CANCEL = 0, RV_CONTINUE = 1, RV_CONTINUE_ASYNC = 2 };

// Chromium's network error codes that the client names.
enum ErrorCode {
    ERR_NONE = 0,
    ERR_FAILED = -2,
    ERR_ABORTED = -3,
    ERR_FILE_NOT_FOUND = -6,
    ERR_TIMED_OUT = -7,
    ERR_NETWORK_CHANGED = -21,
    ERR_CONNECTION_REFUSED = -102,
    ERR_NAME_NOT_RESOLVED = -105,
    ERR_INTERNET_DISCONNECTED = -106,
    ERR_ADDRESS_UNREACHABLE = -109,
    ERR_NAME_RESOLUTION_FAILED = -137,
    ERR_SSL_CLIENT_AUTH_SIGNATURE_FAILED = -141,
    ERR_EMPTY_RESPONSE = -324,
};

// A part of a page that moves its window when dragged. Qt WebEngine reports none.
struct DraggableRegion {
    QRect bounds;
    bool draggable = false;
};

// The size and place a page asked for a window it opens (window.open's features), in screen
// coordinates; a value the page did not ask for is not set.
struct PopupFeatures {
    int x = 0;
    bool xSet = false;
    int y = 0;
    bool ySet = false;
    int width = 0;
    bool widthSet = false;
    int height = 0;
    bool heightSet = false;
};

// Where a new page is placed: a child of parent_view at bounds.
struct WindowInfo {
    WindowHandle parent_view = nullptr;
    QRect bounds;
    bool hidden = false;
};

// Per-page engine settings. The client passes the defaults everywhere.
struct BrowserSettings {
};

}  // namespace vennic
