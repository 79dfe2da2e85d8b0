#pragma once

#include <QString>

namespace system_info {

// A DMI attribute file's text as the value it holds: surrounding white space and the line end
// removed.
QString dmiValue(const QString &attributeText);

// The machine's serial number (/sys/class/dmi/id/product_serial); the empty text when the
// file cannot be read, as for ordinary users on most systems.
QString platformSerial();

}  // namespace system_info
