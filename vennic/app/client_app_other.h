#pragma once
// The application object of every sub-process that is neither browser nor renderer.

#include "vennic/app/client_app.h"

namespace vennic {

class ClientAppOther : public ClientApp {
};

}  // namespace vennic
