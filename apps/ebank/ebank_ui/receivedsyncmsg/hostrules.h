#pragma once

#include <QString>

// How the host commands read what the system and their tools give. Pure functions.
namespace hostrules {

// The host-file result for name in the text of the host file: found anywhere as a plain,
// case-sensitive substring (comments and longer names count), as indented JSON text. An empty
// name is never found.
QString hostFileResult(const QString &hostsText, const QString &name);

// The address result from the local address, its interface's hardware address and the public
// address, as indented JSON text; the first missing one is named as the failure.
QString addressResult(const QString &localIp, const QString &mac, const QString &remoteIp);

// The sum of the reply times ("time=12.3 ms") in ping's output, in milliseconds; 0 when none.
double pingTimeSum(const QString &output);

}  // namespace hostrules
