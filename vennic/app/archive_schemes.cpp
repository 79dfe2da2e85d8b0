#include "vennic/app/archive_schemes.h"

#include <QWebEngineUrlScheme>

namespace vennic {

void RegisterArchiveSchemes()
{
    // Archive pages behave as their http/https originals would: a host with a port,
    // allowed to reach the network (CORS) and local resources; the https twin is secure.
    QWebEngineUrlScheme plain(kArchiveScheme);
    plain.setSyntax(QWebEngineUrlScheme::Syntax::HostAndPort);
    plain.setDefaultPort(80);
    plain.setFlags(QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(plain);

    QWebEngineUrlScheme secure(kArchiveSecureScheme);
    secure.setSyntax(QWebEngineUrlScheme::Syntax::HostAndPort);
    secure.setDefaultPort(443);
    secure.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(secure);

    RegisterScriptDialogScheme();
}

void RegisterScriptDialogScheme()
{
    // Asked by the page's own scripts in every page, frame and origin; secure, so https
    // pages may ask it.
    QWebEngineUrlScheme dialogs(kScriptDialogScheme);
    dialogs.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    dialogs.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                     | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(dialogs);

    QWebEngineUrlScheme refusal(kRefusalScheme);
    refusal.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(refusal);
}

}  // namespace vennic
