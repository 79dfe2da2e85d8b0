#pragma once
// Extra information handed to a new page. The client creates it empty and never reads it.

#include "vennic/client/engine_types.h"

#include <QVariantMap>

namespace vennic {

class DictionaryValue {
public:
    static RefPtr<DictionaryValue> Create();

    size_t GetSize() const;
    bool HasKey(const QString &key) const;
    QVariant GetValue(const QString &key) const;
    void SetValue(const QString &key, const QVariant &value);

private:
    QVariantMap m_values;
};

}  // namespace vennic
