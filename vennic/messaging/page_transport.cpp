/*
 * Builds the script that gives a document its link to the browser side, by filling a JavaScript
 * template. In the top frame the first run opens the channel and keeps the transport on the window
 * under a Symbol.for key, so a second script there shares it instead of opening another.
 * Sub-frames look the same key up through window.top, which throws for another origin and leaves
 * them null. Once the channel is ready, the reply signal is connected before the queued messages
 * are posted, so no answer to them is missed.
 */
#include "vennic/messaging/page_transport.h"

#include "vennic/messaging/page_channel.h"

#include <QFile>

namespace vennic {
namespace {

// Qt's channel client; it lives inside the wrapper's function, so pages do not see it.
QString channelClient()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // qFatal ends the process, so a build without this resource stops here instead of giving pages
    // a script that fails at QWebChannel.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("vennic: Qt WebChannel's page client is missing");
    return QString::fromUtf8(file.readAll());
}

// %1: Qt's channel client, %2: the name of the channel object, %3: the page script.
const char kWrapper[] = R"js((function () {
'use strict';
%1
var KEY = Symbol.for('vennic.pageTransport');

function topTransport(webChannelTransport) {
    var receivers = [];
    var queue = [];
    var channelObject = null;
    var objects = null;
    var objectWaiters = [];
    var transport = {
        send: function (fullName, typedArgs) {
            if (channelObject)
                channelObject.post(fullName, typedArgs);
            else
                queue.push([fullName, typedArgs]);
        },
        addReceiver: function (receive) {
            receivers.push(receive);
            return function () {
                var at = receivers.indexOf(receive);
                if (at >= 0)
                    receivers.splice(at, 1);
            };
        },
        object: function (name, receive) {
            if (objects)
                receive(objects[name] || null);
            else
                objectWaiters.push([name, receive]);
        }
    };
    new QWebChannel(webChannelTransport, function (channel) {
        objects = channel.objects;
        objectWaiters.splice(0).forEach(function (waiter) {
            waiter[1](objects[waiter[0]] || null);
        });
        channelObject = channel.objects['%2'];
        channelObject.reply.connect(function (fullName, values) {
            receivers.slice().forEach(function (receive) {
                try {
                    receive(fullName, values);
                } catch (e) {
                }
            });
        });
        var queued = queue;
        queue = [];
        queued.forEach(function (message) {
            channelObject.post(message[0], message[1]);
        });
    });
    return transport;
}

function frameTransport(top) {
    return {
        send: function (fullName, typedArgs) {
            top.send(fullName, typedArgs);
        },
        addReceiver: function (receive) {
            var remove = top.addReceiver(receive);
            window.addEventListener('pagehide', remove);
            return remove;
        },
        object: function (name, receive) {
            top.object(name, receive);
        }
    };
}

var transport = null;
if (window.top === window) {
    transport = window[KEY] || null;
    if (!transport && typeof qt === 'object' && qt && qt.webChannelTransport) {
        transport = topTransport(qt.webChannelTransport);
        Object.defineProperty(window, KEY, { value: transport });
    }
} else {
    var top = null;
    try {
        top = window.top[KEY] || null;
    } catch (e) {
        // Another origin: no way to the browser side from here.
    }
    if (top)
        transport = frameTransport(top);
}

(function (pageTransport) {
%3
}).call(window, transport);
})();
)js";

}  // namespace

// pageScript becomes a function body, so it may leave early with a top-level return, and it runs
// under the wrapper's strict mode.
QString PageTransportScript(const QString &pageScript)
{
    // Read on the first call only; later calls reuse the text.
    static const QString client = channelClient();
    // One arg call with three strings fills the places in a single pass: a "%1" inside pageScript
    // stays as it is, where chained calls could replace it.
    return QString::fromLatin1(kWrapper).arg(client, PageChannel::ObjectName(), pageScript);
}

}  // namespace vennic
