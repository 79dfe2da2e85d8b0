#include "testsupport/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace testsupport {
namespace {

bool run(const QString &program, const QStringList &args, const QString &folder = QString())
{
    QProcess process;
    process.setWorkingDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAll().constData());
        return false;
    }
    return true;
}

const QStringList kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

}  // namespace

bool makeTestCertificate(const QString &folder, const QString &host, TestCertificate *out)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    QFile extensions(dir.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=DNS:" + host.toUtf8() + "\nbasicConstraints=CA:FALSE\n"
                            "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n") < 0)
        return false;
    extensions.close();
    const bool made =
        run("openssl", QStringList{"req", "-x509"} + kEcKey
                           + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                         "/CN=halvor test authority", "-addext",
                                         "basicConstraints=critical,CA:TRUE", "-addext",
                                         "keyUsage=critical,keyCertSign,cRLSign"},
            folder)
        && run("openssl", QStringList{"req"} + kEcKey
                              + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=" + host},
               folder)
        && run("openssl", {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                           "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
               folder);
    if (!made)
        return false;
    out->authorityFile = dir.filePath("ca.pem");
    out->certificateFile = dir.filePath("server.pem");
    out->keyFile = dir.filePath("server.key");
    return true;
}

bool trustAuthorityForEngine(const QString &authorityFile, const QString &home)
{
    const QString folder = (home.isEmpty() ? QDir::homePath() : home) + "/.pki/nssdb";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString database = "sql:" + folder;
    return run("certutil", {"-N", "-d", database, "--empty-password"})
           && run("certutil", {"-A", "-d", database, "-n", "halvor test authority", "-t", "C,,", "-i", authorityFile});
}

}  // namespace testsupport
