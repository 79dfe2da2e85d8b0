/*
 * Stores message arguments as variants that remember their exact type. Setters grow the list when
 * needed; getters check both index and type and never convert.
 */
#include "vennic/client/list_value.h"

namespace vennic {

RefPtr<ListValue> ListValue::Create()
{
    return std::make_shared<ListValue>();
}

size_t ListValue::GetSize() const
{
    return m_values.size();
}

bool ListValue::SetSize(size_t size)
{
    // New entries are default-constructed variants, which hold std::monostate and therefore read
    // as null.
    m_values.resize(size);
    return true;
}

bool ListValue::Clear()
{
    m_values.clear();
    return true;
}

ValueType ListValue::GetType(size_t index) const
{
    if (index >= m_values.size())
        return VTYPE_INVALID;
    // These cases follow the order of alternatives in Value: an int is alternative 2 and gives
    // VTYPE_INT, which is 3. Reordering the variant means changing them too.
    switch (m_values[index].index()) {
    case 1: return VTYPE_BOOL;
    case 2: return VTYPE_INT;
    case 3: return VTYPE_DOUBLE;
    case 4: return VTYPE_STRING;
    default: return VTYPE_NULL;
    }
}

bool ListValue::GetBool(size_t index) const
{
    if (index < m_values.size())
        if (auto v = std::get_if<bool>(&m_values[index]))
            return *v;
    return false;
}

int ListValue::GetInt(size_t index) const
{
    if (index < m_values.size())
        if (auto v = std::get_if<int>(&m_values[index]))
            return *v;
    return 0;
}

double ListValue::GetDouble(size_t index) const
{
    // An entry stored as int 5 answers 0.0 here, because get_if matches only the exact type.
    if (index < m_values.size())
        if (auto v = std::get_if<double>(&m_values[index]))
            return *v;
    return 0.0;
}

QString ListValue::GetString(size_t index) const
{
    if (index < m_values.size())
        if (auto v = std::get_if<QString>(&m_values[index]))
            return *v;
    return QString();
}

template <class T>
bool ListValue::set(size_t index, T value)
{
    // Setting index 3 of an empty list resizes it to 4 and leaves entries 0 to 2 null.
    if (index >= m_values.size())
        m_values.resize(index + 1);
    m_values[index] = std::move(value);
    return true;
}

bool ListValue::SetNull(size_t index)
{
    return set(index, std::monostate());
}

bool ListValue::SetBool(size_t index, bool value)
{
    return set(index, value);
}

bool ListValue::SetInt(size_t index, int value)
{
    return set(index, value);
}

bool ListValue::SetDouble(size_t index, double value)
{
    return set(index, value);
}

bool ListValue::SetString(size_t index, const QString &value)
{
    return set(index, value);
}

RefPtr<ListValue> ListValue::Copy() const
{
    auto copy = Create();
    // The entries are copied, so changing either list afterwards leaves the other alone.
    copy->m_values = m_values;
    return copy;
}

}  // namespace vennic
