#pragma once
// A request body as an ordered list of elements.

#include "vennic/client/engine_types.h"
#include "vennic/client/post_data_element.h"

#include <vector>

namespace vennic {

class PostData {
public:
    using ElementVector = std::vector<RefPtr<PostDataElement>>;

    static RefPtr<PostData> Create();

    size_t GetElementCount() const;
    void GetElements(ElementVector &elements) const;
    bool AddElement(RefPtr<PostDataElement> element);
    void RemoveElements();

private:
    ElementVector m_elements;
};

}  // namespace vennic
