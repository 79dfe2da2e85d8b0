/*
 * Connects a page's web channel with the engine's message handling in both directions. A message
 * from the page is stored with the document that was newest on its arrival, and goes to the client
 * from the front of a queue once that document's standing is known. New messages, changes in the
 * page's documents and an expired deadline all lead to the same delivery loop. Messages to the
 * page come through a sink set on the browser and leave as a signal.
 */
#include "vennic/messaging/page_channel.h"

#include "vennic/app/client_app_renderer.h"
#include "vennic/client/browser.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/frame.h"
#include "vennic/client/page_adapter.h"
#include "vennic/messaging/message_conversion.h"
#include "vennic/messaging/page_request_hooks.h"

#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>

namespace vennic {

namespace {

// How long a page command waits for the relay to settle its document. The relay reports within
// milliseconds; this only bounds a relay that has gone quiet, on a machine however slow.
constexpr int kSettleDeadlineMs = 60000;

// Null for a missing browser and for a page that is no PageAdapter, so callers need a single test.
PageAdapter *pageOf(const RefPtr<Browser> &browser)
{
    return browser ? qobject_cast<PageAdapter *>(browser->GetQtPage()) : nullptr;
}

}  // namespace

PageChannel::PageChannel(const RefPtr<Browser> &browser, QObject *parent) : QObject(parent), m_browser(browser)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &PageChannel::giveUp);
    if (PageAdapter *page = pageOf(browser))
        connect(page, &PageAdapter::mainDocumentsChanged, this, &PageChannel::deliverSettled);
}

QString PageChannel::ObjectName()
{
    return QStringLiteral("vennicPage");
}

void PageChannel::Attach(const RefPtr<Browser> &browser)
{
    QWebEnginePage *page = browser ? browser->GetQtPage() : nullptr;
    // A page that already has a channel is left alone, so a second call changes nothing.
    if (!page || page->webChannel())
        return;
    // The page owns the channel and the channel owns the object, so both go when the page does.
    auto *channel = new QWebChannel(page);
    auto *object = new PageChannel(browser, channel);
    channel->registerObject(ObjectName(), object);
    PageRequestHooks::Attach(browser, channel);
    page->setWebChannel(channel);

    QPointer<PageChannel> target(object);
    std::weak_ptr<Browser> weak = browser;
    // Holds the object by QPointer and the browser by weak_ptr, so the sink keeps neither alive
    // and notices when the object is gone.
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
    PageAdapter *page = pageOf(m_browser.lock());
    if (!page)
        return;
    // The document is noted now, because the page may have moved on to another one by the time the
    // message is delivered.
    m_waiting.push_back({page->MainDocuments().Newest(), fullName, typedArgs});
    deliverSettled();
}

void PageChannel::deliverSettled()
{
    while (!m_waiting.empty()) {
        // Looked up afresh on each turn, since the client's handler called in the turn before may
        // have closed the browser.
        RefPtr<Browser> browser = m_browser.lock();
        PageAdapter *page = pageOf(browser);
        RefPtr<ClientHandler> client = browser ? browser->GetHost()->GetClient() : nullptr;
        if (!page || !client) {
            m_waiting.clear();
            break;
        }
        const MainFrameDocuments &documents = page->MainDocuments();
        const Waiting &next = m_waiting.front();
        const MainFrameDocuments::Standing standing = documents.StandingOf(next.document);
        if (standing == MainFrameDocuments::Standing::Waiting) {
            // A running deadline is not restarted, so further posts cannot put off the limit of
            // the message in front.
            if (!m_deadline.isActive())
                m_deadline.start(kSettleDeadlineMs);
            return;
        }
        // Taken out of the queue before the client is called: if the handler causes another
        // delivery, this message is not delivered twice.
        const Waiting message = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Stopped per message, so that the next unsettled document gets the full time.
        m_deadline.stop();
        // Only the standing Served passes true; any other settled standing passes false.
        const RefPtr<Frame> sender = Frame::OfDocument(browser, documents.UrlOf(message.document),
                                                       standing == MainFrameDocuments::Standing::Served);
        client->OnProcessMessageReceived(browser, sender, PID_RENDERER, MessageFromPage(message.fullName, message.typedArgs));
    }
    m_deadline.stop();
}

void PageChannel::giveUp()
{
    PageAdapter *page = pageOf(m_browser.lock());
    if (!page || m_waiting.empty())
        return;
    qWarning("The relay never reported the document a page command came from: it is not taken for the client's");
    // Settles the document, not the message: the message stays queued, and the delivery below
    // decides on it by the document's new standing.
    page->GiveUpOnDocument(m_waiting.front().document);
    deliverSettled();
}

}  // namespace vennic
