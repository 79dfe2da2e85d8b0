#pragma once
// The page side of every page's message channel.
//
// PageTransportScript wraps an application's page script so that it runs once in each
// document, in the page's own world, with `this` the window and one argument:
//
//   pageTransport.send(fullName, typedArgs)   hands a message to the browser side
//                                             (PageChannel::post); sent in order, queued
//                                             until the channel is ready
//   pageTransport.addReceiver(receive)        receive(fullName, values) gets every message
//                                             the browser side sends to the page
//   pageTransport.object(name, receive)       receive(object) gets the channel's object of
//                                             that name (null when there is none), once
//                                             the channel is ready
//
// The top frame owns the channel. A sub-frame of the top frame's origin sends and receives
// through it, and its receiver goes with its document; a sub-frame of another origin gets
// null and has no way to the browser side.

#include <QString>

namespace vennic {

// The whole script to install on a profile (Qt's channel client included).
QString PageTransportScript(const QString &pageScript);

}  // namespace vennic
