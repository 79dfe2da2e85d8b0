/*
 * Turns tagged page arguments into a process message, and a message's arguments back into plain
 * values. In the first direction the tag and the value's own type must agree, and an entry that
 * fails the test is skipped without moving the others. In the second the entry's stored type picks
 * the getter, and whatever has no page form still takes up its place. Neither direction keeps
 * state.
 */
#include "vennic/messaging/message_conversion.h"

#include <cmath>
#include <limits>

namespace vennic {
namespace {

// Looks at the stored type rather than at convertibility, because QVariant would also turn a
// boolean or the text "12" into a number.
bool isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    }
    return false;
}

// Sets one position from a [tag, value] pair. A false result from the checks here means that the
// list was not touched.
bool setTyped(ListValue &list, size_t index, const QVariant &entry)
{
    if (entry.userType() != QMetaType::QVariantList)
        return false;
    const QVariantList pair = entry.toList();
    if (pair.size() != 2 || pair[0].userType() != QMetaType::QString)
        return false;
    const QString tag = pair[0].toString();
    const QVariant &value = pair[1];
    if (tag == QLatin1String("s") && value.userType() == QMetaType::QString)
        return list.SetString(index, value.toString());
    if (tag == QLatin1String("b") && value.userType() == QMetaType::Bool)
        return list.SetBool(index, value.toBool());
    if (tag == QLatin1String("i") && isNumber(value)) {
        const double number = value.toDouble();
        // Tested while still a double, since casting an out-of-range double to int is undefined.
        // 5.0 passes, 1.5 fails the floor test and 2147483648.0 is one above the maximum. NaN
        // fails too, as it is unequal even to itself.
        if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max())
            return false;
        return list.SetInt(index, static_cast<int>(number));
    }
    if (tag == QLatin1String("d")) {
        if (isNumber(value))
            return list.SetDouble(index, value.toDouble());
        // JSON has no form for these three.
        const QString text = value.toString();
        if (text == QLatin1String("NaN"))
            return list.SetDouble(index, std::numeric_limits<double>::quiet_NaN());
        if (text == QLatin1String("Infinity"))
            return list.SetDouble(index, std::numeric_limits<double>::infinity());
        if (text == QLatin1String("-Infinity"))
            return list.SetDouble(index, -std::numeric_limits<double>::infinity());
    }
    // Ends up here for an unknown tag, a value whose type does not fit its tag, and "d" with other
    // text such as "12".
    return false;
}

}  // namespace

RefPtr<ProcessMessage> MessageFromPage(const QString &fullName, const QVariantList &typedArgs)
{
    RefPtr<ProcessMessage> message = ProcessMessage::Create(fullName.toStdString());
    RefPtr<ListValue> arguments = message->GetArgumentList();
    // The result is not needed: a refused entry leaves a gap, and the next one is still set at its
    // own index.
    for (int i = 0; i < typedArgs.size(); ++i)
        setTyped(*arguments, static_cast<size_t>(i), typedArgs[i]);
    return message;
}

QVariantList ValuesForPage(const ProcessMessage &message)
{
    const RefPtr<ListValue> arguments = message.GetArgumentList();
    QVariantList values;
    values.reserve(int(arguments->GetSize()));
    for (size_t i = 0; i < arguments->GetSize(); ++i) {
        switch (arguments->GetType(i)) {
        case VTYPE_BOOL:
            values.append(arguments->GetBool(i));
            break;
        case VTYPE_INT:
            values.append(arguments->GetInt(i));
            break;
        case VTYPE_DOUBLE:
            values.append(arguments->GetDouble(i));
            break;
        case VTYPE_STRING:
            values.append(arguments->GetString(i));
            break;
        // Something must be appended even for a gap, or the later values would move down one
        // place.
        default:
            values.append(QVariant());
            break;
        }
    }
    return values;
}

}  // namespace vennic
