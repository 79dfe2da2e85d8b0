#pragma once
// A typed argument list of a process message: strings, 32-bit integers, booleans and doubles.

#include "vennic/client/engine_types.h"

#include <QString>
#include <variant>
#include <vector>

namespace vennic {

enum ValueType {
    VTYPE_INVALID = 0,
    VTYPE_NULL = 1,
    VTYPE_BOOL = 2,
    VTYPE_INT = 3,
    VTYPE_DOUBLE = 4,
    VTYPE_STRING = 5,
};

class ListValue {
public:
    static RefPtr<ListValue> Create();

    size_t GetSize() const;
    // Grows with null entries or drops entries from the end.
    bool SetSize(size_t size);
    bool Clear();

    // VTYPE_INVALID for an index past the end.
    ValueType GetType(size_t index) const;
    // Each getter answers the type's zero value when the entry is of another type.
    bool GetBool(size_t index) const;
    int GetInt(size_t index) const;
    double GetDouble(size_t index) const;
    QString GetString(size_t index) const;

    // Setting past the end grows the list.
    bool SetNull(size_t index);
    bool SetBool(size_t index, bool value);
    bool SetInt(size_t index, int value);
    bool SetDouble(size_t index, double value);
    bool SetString(size_t index, const QString &value);

    RefPtr<ListValue> Copy() const;

private:
    using Value = std::variant<std::monostate, bool, int, double, QString>;
    template <class T>
    bool set(size_t index, T value);

    std::vector<Value> m_values;
};

}  // namespace vennic
