#pragma once

#include "apps/ebank/ebank_ui/pagewindow/singlepagehost.h"

class BrowserContext;
class QWidget;

// What the engine and the context see of a window that shows one page (the main and the
// dialog windows): its page and the context. Kept apart so the windows' headers carry no
// engine detail beyond the interface they implement.
struct SinglePageState
{
    SinglePageState(QWidget *window, BrowserContext *context) : m_page(window, context), m_context(context) {}

    // The page host; its widget is the window's container handle.
    SinglePageHost m_page;
    // The application context; not owned.
    BrowserContext *m_context = nullptr;
};
