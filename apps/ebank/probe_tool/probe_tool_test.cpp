// The probe tool as the client runs it: the executable in the application folder, its
// settings named by HALVOR_SETTINGS, the user's NSS database under a temporary home.
#include "platform/probe/trustedroots.h"
#include "testsupport/test_environment.h"
#include "testsupport/test_files.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// exitCode stays -1 when the tool crashes or does not finish in time, so such a run can't pass for
// the tool's own 0 or 2.
struct ProbeRun {
    int exitCode = -1;
    QByteArray output;
};

// True only when the program started, ended by itself within 30 seconds and returned 0. With an
// empty environment the child inherits the one of the test.
bool runQuietly(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Each test gets its own temporary folder for settings files, certificates and home, so no
// database or setting carries over from one test to the next.
class ProbeToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("certutil")).isEmpty())
            << "certutil (libnss3-tools) is missing: scripts/install-deps.sh installs it";
        m_home = m_dir.filePath(QStringLiteral("home"));
        // Only the home itself is made. The NSS database is left out so that a test can begin
        // without one.
        ASSERT_TRUE(QDir().mkpath(m_home));
    }

    // The tool's answer with the bank's root named by fingerprint.
    ProbeRun probe(const QString &check, const QString &fingerprint = QString())
    {
        // The counter goes up before use, giving halvor-1.ini, halvor-2.ini and so on, so each run
        // reads a file of its own. Without a fingerprint the key is still written, with an empty
        // value.
        const QString settings = m_dir.filePath(QStringLiteral("halvor-%1.ini").arg(++m_settingsFiles));
        testsupport::writeFile(settings, "[General]\nbankRootCertSha256=" + fingerprint.toLatin1() + "\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HALVOR_SETTINGS"), settings);
        // Points the tool at the temporary home, so certificates in the real user's database can't
        // change the answer.
        environment.insert(QStringLiteral("HOME"), m_home);
        QProcess process;
        process.setProcessEnvironment(environment);
        // The check is passed as one argument even when it is empty, so the tool still sees argc 2
        // and has to refuse the word itself.
        process.start(testsupport::appDir() + QStringLiteral("/halvor-probe"), {check});
        ProbeRun run;
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        // Only standard output is collected; the usage line goes to standard error and so never
        // shows up here.
        run.output = process.readAllStandardOutput();
        return run;
    }

    // A self-signed RSA root made now; its PEM file.
    QString makeRoot(const QString &name)
    {
        const QString pem = m_dir.filePath(name + QStringLiteral(".pem"));
        // With -nodes the key is not encrypted, so openssl asks for no pass phrase. The check is
        // an EXPECT because ASSERT macros can't be used in a function that returns a value; after
        // a failure the caller still gets the path and must notice that no certificate is there.
        EXPECT_TRUE(runQuietly(QStringLiteral("openssl"),
                               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                m_dir.filePath(name + QStringLiteral(".key")), QStringLiteral("-out"), pem,
                                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                QStringLiteral("/CN=") + name}));
        return pem;
    }

    // Gives an empty string when no certificate can be read from the file.
    static QString fingerprintOf(const QString &pem)
    {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(pem);
        return certificates.isEmpty() ? QString() : probe::sha256Fingerprint(certificates.first());
    }

    // Has to be the place where the tool looks below HOME, or the certificates added by the tests
    // would not be found.
    QString nssDatabase() const { return m_home + QStringLiteral("/.pki/nssdb"); }

    QTemporaryDir m_dir;
    QString m_home;
    int m_settingsFiles = 0;
};

}  // namespace

// Headings and blank lines are no nicknames, a comma inside a nickname does not cut it short, and
// an entry with empty trust flags still counts.
TEST(NssListing, NicknamesWithSpacesBesideTheirTrustFlags)
{
    const QByteArray listing =
        "\n"
        "Certificate Nickname                                         Trust Attributes\n"
        "                                                             SSL,S/MIME,JAR/XPI\n"
        "\n"
        "Dorvan Root CA                                               CT,C,C\n"
        "my-client-cert                                               u,u,u\n"
        "Intermediate, with comma                                     ,,\n"
        "Dorvan Root CA                                               C,,\n";
    // "Dorvan Root CA" stands in the listing twice but is expected once, at its first position.
    EXPECT_EQ(probe::nssNicknames(listing),
              (QStringList{QStringLiteral("Dorvan Root CA"), QStringLiteral("my-client-cert"),
                           QStringLiteral("Intermediate, with comma")}));
    EXPECT_TRUE(probe::nssNicknames(QByteArray()).isEmpty());
}

// Takes one database through its states in order: absent, empty, holding another root, holding the
// bank's root. Each step builds on the one before, so the order matters.
TEST_F(ProbeToolTest, BankRootInTheUsersNssDatabase)
{
    const QString root = makeRoot(QStringLiteral("Dorvan Test Root"));
    const QString other = makeRoot(QStringLiteral("Someone Else"));
    const QString fingerprint = fingerprintOf(root);
    // SHA-256 is 32 bytes, or 64 hex digits. Stopping here matters because an empty fingerprint
    // would also answer 0, and the checks below would then pass for the wrong reason.
    ASSERT_EQ(fingerprint.size(), 64);

    // No database yet, then an empty one, then one holding another root: not in place.
    EXPECT_EQ(probe(QStringLiteral("checkCertChain_RSA"), fingerprint).output, "0\n");
    ASSERT_TRUE(QDir().mkpath(nssDatabase()));
    // The sql: prefix tells certutil to use the SQLite form of the database.
    const QString database = QStringLiteral("sql:") + nssDatabase();
    // -N creates the database, and --empty-password keeps certutil from waiting for a password to
    // be typed.
    ASSERT_TRUE(runQuietly(QStringLiteral("certutil"),
                           {QStringLiteral("-N"), QStringLiteral("-d"), database, QStringLiteral("--empty-password")}));
    EXPECT_EQ(probe(QStringLiteral("checkCertChain_RSA"), fingerprint).output, "0\n");
    // A database that holds some trusted root is not enough: the answer must depend on the
    // fingerprint, not on finding an entry.
    ASSERT_TRUE(runQuietly(QStringLiteral("certutil"), {QStringLiteral("-A"), QStringLiteral("-d"), database,
                                                        QStringLiteral("-n"), QStringLiteral("Someone Else"),
                                                        QStringLiteral("-t"), QStringLiteral("C,,"),
                                                        QStringLiteral("-i"), other}));
    EXPECT_EQ(probe(QStringLiteral("checkCertChain_RSA"), fingerprint).output, "0\n");

    // The bank's root under a nickname with spaces: in place, whichever way the fingerprint is written.
    ASSERT_TRUE(runQuietly(QStringLiteral("certutil"), {QStringLiteral("-A"), QStringLiteral("-d"), database,
                                                        QStringLiteral("-n"), QStringLiteral("Dorvan Test Root"),
                                                        QStringLiteral("-t"), QStringLiteral("C,,"),
                                                        QStringLiteral("-i"), root}));
    const ProbeRun found = probe(QStringLiteral("checkCertChain_RSA"), fingerprint);
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.output, "1\n");
    // Rewrites the digits as certificate viewers show them: "ab12" becomes "AB:12", and the 64
    // digits become 32 pairs with 31 colons, 95 characters in all. The settings code takes the
    // colons out again and lowers the case.
    QString viewerForm;
    for (int i = 0; i < fingerprint.size(); i += 2)
        viewerForm += (i ? QStringLiteral(":") : QString()) + fingerprint.mid(i, 2).toUpper();
    EXPECT_EQ(probe(QStringLiteral("checkCertChain_RSA"), viewerForm).output, "1\n");

    // Without a fingerprint in the settings nothing can be in place.
    EXPECT_EQ(probe(QStringLiteral("checkCertChain_RSA")).output, "0\n");
}

// Borrows a certificate already in the system store, so the test needs no right to change that
// store.
TEST_F(ProbeToolTest, BankRootInTheSystemTrustStore)
{
    const QList<QSslCertificate> system = probe::systemTrustStore();
    ASSERT_FALSE(system.isEmpty()) << "no system trust store (ca-certificates)";
    // Taking the last entry means that a search which gave up after the first would fail on a
    // store with several.
    EXPECT_EQ(probe(QStringLiteral("checkCertChain_RSA"), probe::sha256Fingerprint(system.last())).output, "1\n");
    // This text has the form of a fingerprint, so the settings keep it and the 0 comes from the
    // search, not from an ignored setting.
    EXPECT_EQ(probe(QStringLiteral("checkCertChain_RSA"), QString(64, QLatin1Char('0'))).output, "0\n");
}

TEST_F(ProbeToolTest, FirewallAnswersOneDigitAndUnknownChecksAreRefused)
{
    // This machine's state is whatever it is; the answer is one digit either way.
    const ProbeRun firewall = probe(QStringLiteral("firewall"));
    EXPECT_EQ(firewall.exitCode, 0);
    EXPECT_TRUE(firewall.output == "0\n" || firewall.output == "1\n") << firewall.output.constData();

    // An empty word, a near miss of a real check and an option: each arrives as the single
    // argument and matches neither name exactly.
    for (const QString &check : {QString(), QStringLiteral("checkCertChain_SM2"), QStringLiteral("--help")}) {
        const ProbeRun refused = probe(check);
        EXPECT_EQ(refused.exitCode, 2) << check.toStdString();
        // Output must stay empty, so that a caller reading a digit can't mistake a refusal for an
        // answer.
        EXPECT_TRUE(refused.output.isEmpty()) << check.toStdString();
    }
}
