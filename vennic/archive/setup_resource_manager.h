#pragma once
// Installs the archive scheme handlers on a profile (once per profile) and refuses the archive
// hosts' service workers there. The schemes must have been registered before the QApplication
// was made.

class QWebEngineProfile;

namespace vennic {

void SetupResourceManager(QWebEngineProfile *profile);

}  // namespace vennic
