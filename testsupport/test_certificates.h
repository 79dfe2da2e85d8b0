#pragma once
// Test certificates for https on loopback: made with openssl at test time and trusted by the
// engine through a fresh NSS database in the test's home folder.

#include <QString>

namespace testsupport {

struct TestCertificate
{
    QString authorityFile;    // PEM of the test authority that signed the server certificate
    QString certificateFile;  // PEM of the server certificate for the host
    QString keyFile;          // PEM of its private key
};

// Makes an authority and a server certificate for host in folder; false when openssl failed.
bool makeTestCertificate(const QString &folder, const QString &host, TestCertificate *out);

// Trusts the authority for servers in <home>/.pki/nssdb (home: $HOME when empty), where an engine
// run with that home reads its certificate trust on Linux (certutil from libnss3-tools). Call
// before the engine starts.
bool trustAuthorityForEngine(const QString &authorityFile, const QString &home = QString());

}  // namespace testsupport
