/*
 * Wraps a QImage so that icons can be shared by reference and read as sizes, PNG bytes or a
 * QImage.
 */
#include "vennic/client/image.h"

#include <QBuffer>

namespace vennic {

RefPtr<Image> Image::Create(const QImage &image)
{
    auto result = std::make_shared<Image>();
    result->m_image = image;
    return result;
}

bool Image::IsEmpty() const { return m_image.isNull(); }
size_t Image::GetWidth() const { return size_t(std::max(0, m_image.width())); }
size_t Image::GetHeight() const { return size_t(std::max(0, m_image.height())); }

QByteArray Image::GetAsPNG() const
{
    QByteArray bytes;
    if (m_image.isNull())
        return bytes;
    // The buffer writes straight into bytes, so PNG encoding needs no temporary file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return bytes;
}

QImage Image::ToQImage() const { return m_image; }

}  // namespace vennic
