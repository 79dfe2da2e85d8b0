#pragma once
// One part of a request body: bytes or a file.

#include "vennic/client/engine_types.h"

#include <QByteArray>
#include <QString>

namespace vennic {

enum PostDataElementType { PDE_TYPE_EMPTY = 0, PDE_TYPE_BYTES = 1, PDE_TYPE_FILE = 2 };

class PostDataElement {
public:
    static RefPtr<PostDataElement> Create();

    void SetToEmpty();
    void SetToFile(const QString &file_name);
    void SetToBytes(size_t size, const void *bytes);

    PostDataElementType GetType() const;
    QString GetFile() const;
    size_t GetBytesCount() const;
    // Copies at most size bytes and answers how many were copied.
    size_t GetBytes(size_t size, void *bytes) const;

private:
    PostDataElementType m_type = PDE_TYPE_EMPTY;
    QByteArray m_bytes;
    QString m_file;
};

}  // namespace vennic
