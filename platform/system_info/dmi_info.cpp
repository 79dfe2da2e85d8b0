/*
 * Trims the serial number file from sysfs, so an unreadable file and a blank one look alike.
 */
#include "platform/system_info/dmi_info.h"

#include "platform/system_info/text_file.h"

namespace system_info {

QString dmiValue(const QString &attributeText)
{
    return attributeText.trimmed();
}

QString platformSerial()
{
    return dmiValue(readTextFile(QStringLiteral("/sys/class/dmi/id/product_serial")));
}

}  // namespace system_info
