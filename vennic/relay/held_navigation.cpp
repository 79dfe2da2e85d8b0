#include "vennic/relay/held_navigation.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vennic {

QString HeldNavigationScript(const QUrl &target, HeldNavigationSource source)
{
    // The address as a JavaScript string literal.
    const QString address = QString::fromUtf8(QJsonDocument(QJsonArray{target.toString(QUrl::FullyEncoded)})
                                                  .toJson(QJsonDocument::Compact))
                                .mid(1)
                                .chopped(1);
    switch (source) {
    case HeldNavigationSource::Client:
        return QString();
    case HeldNavigationSource::Page:
        return QStringLiteral("(function(){try{location.href=%1;return true;}catch(e){return false;}})()").arg(address);
    case HeldNavigationSource::Opener:
        // A function of the opener's own world navigates: the engine takes the opener's document
        // for the navigation's source, as it did for the held one.
        return QStringLiteral("(function(){try{new opener.Function('w','u','w.location.href=u')(window,%1);"
                              "return true;}catch(e){return false;}})()")
            .arg(address);
    }
    return QString();
}

}  // namespace vennic
