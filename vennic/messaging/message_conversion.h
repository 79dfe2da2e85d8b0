#pragma once
// The two conversions between a page's channel and the engine's process messages. Pure: no
// page or channel is needed.
//
// From the page, each argument arrives tagged, as its script value's type decided it:
// ["s", text], ["i", 32-bit integer], ["b", boolean], ["d", number or "NaN"/"Infinity"/
// "-Infinity"]; anything else leaves its position unset (null when a later position is set,
// absent at the end).

#include "vennic/client/process_message.h"

#include <QString>
#include <QVariantList>

namespace vennic {

// The message a page sends: named fullName, the tagged arguments at their own positions.
RefPtr<ProcessMessage> MessageFromPage(const QString &fullName, const QVariantList &typedArgs);

// The values a message carries to the page, in order: null, booleans, integers, doubles and
// strings as themselves; an entry of any other type as null.
QVariantList ValuesForPage(const ProcessMessage &message);

}  // namespace vennic
