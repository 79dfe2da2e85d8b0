#pragma once

#include <QByteArray>

namespace resources {

// The page a window or frame shows where the client refused a document (UTF-8 HTML).
QByteArray refusalPage();

}  // namespace resources
