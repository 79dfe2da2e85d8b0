// Our stand-in for the bank's probe tool. The client runs it with one word and reads the
// digit it prints:
//   firewall            1 when an nftables, iptables, ufw or firewalld rule set is active, else 0
//   checkCertChain_RSA  1 when the bank's root certificate (bankRootCertSha256 of the settings)
//                       is in the system trust store or the user's NSS database, else 0
// Anything else prints a usage line on standard error and ends with status 2.
#include "apps/ebank/services/config/buildsettings.h"
#include "platform/probe/firewallstate.h"
#include "platform/probe/trustedroots.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

bool bankRootCertificateInPlace()
{
    const QString fingerprint = BuildSettings::instance().bankRootCertSha256();
    if (fingerprint.isEmpty())
        return false;
    return probe::holdsCertificate(probe::systemTrustStore(), fingerprint)
           || probe::holdsCertificate(probe::nssCertificates(probe::userNssDatabase()), fingerprint);
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const char *check = argc == 2 ? argv[1] : "";
    bool answer = false;
    if (std::strcmp(check, "firewall") == 0) {
        answer = probe::firewallActive(probe::readFirewallSources());
    } else if (std::strcmp(check, "checkCertChain_RSA") == 0) {
        answer = bankRootCertificateInPlace();
    } else {
        std::fprintf(stderr, "usage: %s firewall|checkCertChain_RSA\n", argc > 0 ? argv[0] : "halvor-probe");
        return 2;
    }
    std::printf("%d\n", answer ? 1 : 0);
    return 0;
}
