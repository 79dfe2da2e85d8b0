/*
 * Keeps a request body's elements in the order they were added; GetElements replaces the caller's
 * list with pointers to the same elements, not copies of them.
 */
#include "vennic/client/post_data.h"

namespace vennic {

RefPtr<PostData> PostData::Create()
{
    return std::make_shared<PostData>();
}

size_t PostData::GetElementCount() const
{
    return m_elements.size();
}

void PostData::GetElements(ElementVector &elements) const
{
    elements = m_elements;
}

bool PostData::AddElement(RefPtr<PostDataElement> element)
{
    if (!element)
        return false;
    m_elements.push_back(std::move(element));
    return true;
}

void PostData::RemoveElements()
{
    m_elements.clear();
}

}  // namespace vennic
