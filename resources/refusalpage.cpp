#include "resources/refusalpage.h"

#include <QFile>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerRefusalPage()
{
    Q_INIT_RESOURCE(refusal);
}

namespace resources {

QByteArray refusalPage()
{
    static std::once_flag once;
    std::call_once(once, registerRefusalPage);
    QFile page(QStringLiteral(":/resources/refusal/refused.html"));
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

}  // namespace resources
