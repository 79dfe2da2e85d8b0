#pragma once
// A named message between a page's script side and the browser side, with typed arguments.

#include "vennic/client/engine_types.h"
#include "vennic/client/list_value.h"

#include <string>

namespace vennic {

class ProcessMessage {
public:
    static RefPtr<ProcessMessage> Create(const std::string &name);

    std::string GetName() const;
    RefPtr<ListValue> GetArgumentList() const;
    RefPtr<ProcessMessage> Copy() const;

private:
    explicit ProcessMessage(const std::string &name);

    std::string m_name;
    RefPtr<ListValue> m_arguments;
};

}  // namespace vennic
