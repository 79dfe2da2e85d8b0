#pragma once

#include <QString>

namespace ebank_ui {

// Whether path names something that opens for reading; a readable folder counts. Opened
// without blocking, so a named pipe without a writer cannot hold the main thread.
bool OpensForReading(const QString &path);

}  // namespace ebank_ui
