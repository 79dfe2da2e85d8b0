#pragma once
// A page icon.

#include "vennic/client/engine_types.h"

#include <QByteArray>
#include <QImage>

namespace vennic {

class Image {
public:
    static RefPtr<Image> Create(const QImage &image);

    bool IsEmpty() const;
    size_t GetWidth() const;
    size_t GetHeight() const;
    // PNG bytes of the image; empty for an empty image.
    QByteArray GetAsPNG() const;
    QImage ToQImage() const;

private:
    QImage m_image;
};

}  // namespace vennic
