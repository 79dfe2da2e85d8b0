/*
 * Holds one kind of content at a time: SetToFile and SetToBytes both go through SetToEmpty first,
 * so a reused element never keeps its former bytes or file name.
 */
#include "vennic/client/post_data_element.h"

#include <cstring>

namespace vennic {

RefPtr<PostDataElement> PostDataElement::Create()
{
    return std::make_shared<PostDataElement>();
}

void PostDataElement::SetToEmpty()
{
    m_type = PDE_TYPE_EMPTY;
    m_bytes.clear();
    m_file.clear();
}

void PostDataElement::SetToFile(const QString &file_name)
{
    SetToEmpty();
    m_type = PDE_TYPE_FILE;
    m_file = file_name;
}

void PostDataElement::SetToBytes(size_t size, const void *bytes)
{
    SetToEmpty();
    m_type = PDE_TYPE_BYTES;
    // With a null pointer or a size of 0 the type is still PDE_TYPE_BYTES, with a count of 0.
    if (size > 0 && bytes)
        m_bytes = QByteArray(static_cast<const char *>(bytes), int(size));
}

PostDataElementType PostDataElement::GetType() const
{
    return m_type;
}

QString PostDataElement::GetFile() const
{
    return m_file;
}

size_t PostDataElement::GetBytesCount() const
{
    return size_t(m_bytes.size());
}

size_t PostDataElement::GetBytes(size_t size, void *bytes) const
{
    const size_t n = std::min(size, size_t(m_bytes.size()));
    // With 10 bytes held and a size of 4, n is 4.
    if (n > 0 && bytes)
        std::memcpy(bytes, m_bytes.constData(), n);
    return bytes ? n : 0;
}

}  // namespace vennic
