#pragma once

#include "apps/ebank/ebank_ui/pagewindow/singlepagehost.h"

class BrowserContext;

// The dialog window's state that the engine and the context see: its page and the context.
class DialogViewImplPrivate
{
public:
    DialogViewImplPrivate(QWidget *window, BrowserContext *context) : m_page(window, context), m_context(context) {}

    // The page host; its widget is the window's container handle.
    SinglePageHost m_page;
    // The application context; not owned.
    BrowserContext *m_context = nullptr;
};
