#include "apps/ebank/services/config/buildsettings.h"
