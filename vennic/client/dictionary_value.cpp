/*
 * Keeps values by name in one map: setting a key again replaces its value, and reading a missing
 * key gives an invalid QVariant, which HasKey can tell apart.
 */
#include "vennic/client/dictionary_value.h"

namespace vennic {

RefPtr<DictionaryValue> DictionaryValue::Create()
{
    return std::make_shared<DictionaryValue>();
}

size_t DictionaryValue::GetSize() const
{
    return size_t(m_values.size());
}

bool DictionaryValue::HasKey(const QString &key) const
{
    return m_values.contains(key);
}

QVariant DictionaryValue::GetValue(const QString &key) const
{
    return m_values.value(key);
}

void DictionaryValue::SetValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

}  // namespace vennic
