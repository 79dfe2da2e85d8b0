#include "vennic/messaging/page_channel.h"

#include "vennic/app/client_app_renderer.h"
#include "vennic/client/browser.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/messaging/message_conversion.h"
#include "vennic/messaging/page_request_hooks.h"

#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>

namespace vennic {

PageChannel::PageChannel(const RefPtr<Browser> &browser, QObject *parent) : QObject(parent), m_browser(browser) {}

QString PageChannel::ObjectName()
{
    return QStringLiteral("vennicPage");
}

void PageChannel::Attach(const RefPtr<Browser> &browser)
{
    QWebEnginePage *page = browser ? browser->GetQtPage() : nullptr;
    if (!page || page->webChannel())
        return;
    auto *channel = new QWebChannel(page);
    auto *object = new PageChannel(browser, channel);
    channel->registerObject(ObjectName(), object);
    PageRequestHooks::Attach(browser, channel);
    page->setWebChannel(channel);

    QPointer<PageChannel> target(object);
    std::weak_ptr<Browser> weak = browser;
    browser->SetRendererMessageSink([target, weak](RefPtr<Frame> frame, RefPtr<ProcessMessage> message) {
        if (!target)
            return;
        // As in a renderer process, the application's message hook sees it first.
        if (ClientAppRenderer().OnProcessMessageReceived(weak.lock(), frame, PID_BROWSER, message))
            return;
        emit target->reply(QString::fromStdString(message->GetName()), ValuesForPage(*message));
    });
}

void PageChannel::post(const QString &fullName, const QVariantList &typedArgs)
{
    RefPtr<Browser> browser = m_browser.lock();
    if (!browser)
        return;
    RefPtr<ClientHandler> client = browser->GetHost()->GetClient();
    if (!client)
        return;
    client->OnProcessMessageReceived(browser, browser->GetMainFrame(), PID_RENDERER,
                                     MessageFromPage(fullName, typedArgs));
}

}  // namespace vennic
