/*
 * Pairs a fixed name with an argument list that starts empty and is filled through the shared
 * pointer GetArgumentList returns.
 */
#include "vennic/client/process_message.h"

namespace vennic {

ProcessMessage::ProcessMessage(const std::string &name) : m_name(name), m_arguments(ListValue::Create())
{
}

RefPtr<ProcessMessage> ProcessMessage::Create(const std::string &name)
{
    // The constructor is private, so std::make_shared could not reach it.
    return RefPtr<ProcessMessage>(new ProcessMessage(name));
}

std::string ProcessMessage::GetName() const
{
    return m_name;
}

RefPtr<ListValue> ProcessMessage::GetArgumentList() const
{
    return m_arguments;
}

RefPtr<ProcessMessage> ProcessMessage::Copy() const
{
    auto copy = Create(m_name);
    copy->m_arguments = m_arguments->Copy();
    return copy;
}

}  // namespace vennic
