// The client-certificate answer: serial texts, the silent choice on the bank's hosts, the
// chooser elsewhere, and the chooser itself.
#include "apps/ebank/ebank_ui/pagedialogs/clientcertificates.h"

#include "apps/ebank/ebank_ui/pagedialogs/certificatesview.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

const char kBankHost[] = "ebank.bank.test";

// The build settings of this test: the bank's host and the preferred serials.
class CertificateSettings : public ::testing::Environment
{
public:
    // Googletest runs this before the first test, so the variable already names the file when
    // SelectClientCertificate asks for the build settings.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("halvor.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[General]\ntrustedHosts=") + kBankHost +
                   "\npreferredClientCertSerials=1057194439,1311590291,1057185301,1486219547,1486219548\n");
        // Closing flushes the buffered text; the settings could otherwise be read from an
        // incomplete file.
        file.close();
        qputenv("HALVOR_SETTINGS", QFile::encodeName(path));
    }

private:
    // Removes the directory when destroyed, so it is a member and not a local of SetUp: the
    // settings file has to outlast SetUp.
    QTemporaryDir m_dir;
};
::testing::Environment *const certificateSettings = ::testing::AddGlobalTestEnvironment(new CertificateSettings);

// The same serials as in the settings file above. Tests of PreferredCertificateIndex pass this
// list directly, while SelectClientCertificate gets its list from the settings, so a change
// belongs in both places.
const QStringList kPreferred{"1057194439", "1311590291", "1057185301", "1486219547", "1486219548"};

// Certificates made with openssl once per run, by subject and serial.
class Certificates
{
public:
    static vennic::RefPtr<vennic::X509Certificate> make(const QString &subject, const QString &serial)
    {
        // Built on the first call and shared by all tests, so the key is generated once and a
        // certificate is made only when first asked for.
        static Certificates store;
        return store.get(subject, serial);
    }

private:
    Certificates()
    {
        // One key signs every certificate; the tests tell certificates apart by serial and
        // subject, so separate keys would only cost time.
        m_key = m_dir.filePath("key.pem");
        run({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", m_key});
    }
    // Returns void because the ASSERT macros can only stand in such a function. A failed assertion
    // records the failure and leaves this helper, not its caller.
    static void run(const QStringList &args)
    {
        QProcess openssl;
        openssl.start("openssl", args);
        // Also false when openssl could not be started, so a machine without it fails here and not
        // at the exit code.
        ASSERT_TRUE(openssl.waitForFinished(30000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }
    // Gives the same object again for a subject and serial already made; openssl runs only for a
    // new pair.
    vennic::RefPtr<vennic::X509Certificate> get(const QString &subject, const QString &serial)
    {
        const QString key = subject + "|" + serial;
        auto found = m_made.find(key);
        if (found != m_made.end())
            return found->second;
        // The map grows by one with each new certificate, so the names c0.pem, c1.pem and so on do
        // not collide.
        const QString out = m_dir.filePath(QString("c%1.pem").arg(m_made.size()));
        // The 0x prefix makes openssl read the digits as hex: 1057194439 becomes the five bytes 10
        // 57 19 44 39, which is what the serial text is expected to show.
        run({"req", "-x509", "-new", "-key", m_key, "-subj", subject, "-set_serial", "0x" + serial, "-days", "2",
             "-out", out});
        const auto parsed = QSslCertificate::fromPath(out, QSsl::Pem);
        // EXPECT and not ASSERT, since this function returns a value. With nothing parsed,
        // value(0) below yields a null QSslCertificate instead of reading past the end.
        EXPECT_EQ(parsed.size(), 1);
        auto certificate = vennic::X509Certificate::Create(parsed.value(0));
        m_made[key] = certificate;
        return certificate;
    }

    QTemporaryDir m_dir;
    QString m_key;
    std::map<QString, vennic::RefPtr<vennic::X509Certificate>> m_made;
};

vennic::RefPtr<vennic::X509Certificate> cert(const QString &serial, const QString &subject = "/CN=Alice/O=Dorvan")
{
    return Certificates::make(subject, serial);
}

// Records chooser calls and answers with a set index.
class ChooserStub : public ebank_ui::PageDialogProvider
{
public:
    int calls = 0;
    // -1 stands for a cancelled chooser, so a test that expects a choice has to set this first.
    int answer = -1;
    size_t offered = 0;
    int chooseCertificate(const vennic::X509CertificateList &certificates) override
    {
        ++calls;
        offered = certificates.size();
        return answer;
    }
};

}  // namespace

TEST(CertSerialTest, UpperCaseHexOfAtMost512Bytes)
{
    // Covers both the change to upper case and the leading zero, which must stay because each byte
    // gives two digits.
    EXPECT_EQ(ebank_ui::GetCertSerial(QByteArray::fromHex("01ab")), "01AB");
    EXPECT_EQ(ebank_ui::GetCertSerial(QByteArray()), "");
    EXPECT_EQ(ebank_ui::GetCertSerial(QByteArray::fromHex("1057194439")), "1057194439");
    // 600 bytes are cut to 512, and two digits for each make 1024 characters. 0xFE has its top bit
    // set, so it also covers bytes that are negative as signed char.
    const std::string longText = ebank_ui::GetCertSerial(QByteArray(600, char(0xFE)));
    EXPECT_EQ(longText.size(), 1024u);
    EXPECT_EQ(longText.substr(0, 4), "FEFE");
}

TEST(CertSerialTest, OfferedCertificateGivesItsSerialBytes)
{
    EXPECT_EQ(ebank_ui::GetCertSerial(ebank_ui::CertSerialBytes(*cert("1057194439"))), "1057194439");
    // Six bytes give 12 digits: the limit to 10 characters belongs to the preferred choice and not
    // to the serial text.
    EXPECT_EQ(ebank_ui::GetCertSerial(ebank_ui::CertSerialBytes(*cert("0A1B2C3D4E5F"))), "0A1B2C3D4E5F");
}

TEST(PreferredCertificateTest, ChoiceTable)
{
    const auto other = cert("2233445566");
    const auto first = cert("1057194439");
    const auto third = cert("1486219548");
    const auto longer = cert("105719443901");  // a preferred serial followed by two more digits
    struct Case {
        const char *what;
        vennic::X509CertificateList offered;
        QString host;
        int expected;
    };
    // The last three rows offer a preferred certificate and still expect -1, because the host is
    // checked before the certificates. The host must match as a whole, so a name that merely ends
    // in the bank's host does not count.
    const Case cases[] = {
        {"second is preferred", {other, first}, kBankHost, 1},
        {"first of two preferred", {first, other, third}, kBankHost, 0},
        {"host in other case", {other, third}, QString(kBankHost).toUpper(), 1},
        {"longer serial never matches", {longer}, kBankHost, -1},
        {"none preferred", {other}, kBankHost, -1},
        {"empty list", {}, kBankHost, -1},
        {"preferred on another host", {other, first}, "shop.example.test", -1},
        {"bank host as a suffix", {first}, QString("evil") + kBankHost, -1},
        {"no host", {first}, QString(), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::PreferredCertificateIndex(c.offered, c.host, kPreferred, {kBankHost}), c.expected)
            << c.what;
}

class SelectClientCertificateTest : public ::testing::Test
{
protected:
    // The provider is not owned by whoever installs it. The stub lives in the fixture, so TearDown
    // has to put the previous one back before the stub is destroyed.
    void SetUp() override { previous = ebank_ui::SetPageDialogProvider(&chooser); }
    void TearDown() override { ebank_ui::SetPageDialogProvider(previous); }
    ChooserStub chooser;
    ebank_ui::PageDialogProvider *previous = nullptr;
};

TEST_F(SelectClientCertificateTest, BankHostTakesThePreferredCertificateWithoutAsking)
{
    // The second certificate carries a serial from the settings file, hence index 1. The stub
    // would have answered -1, so the result cannot have come from it.
    EXPECT_EQ(ebank_ui::SelectClientCertificate(kBankHost, {cert("2233445566"), cert("1311590291")}), 1);
    EXPECT_EQ(chooser.calls, 0);
}

TEST_F(SelectClientCertificateTest, ElsewhereTheUserChooses)
{
    // The first certificate is a preferred one, but the host is not the bank's, so the chooser
    // must still be called and see both certificates.
    chooser.answer = 0;
    EXPECT_EQ(ebank_ui::SelectClientCertificate("shop.example.test", {cert("1311590291"), cert("2233445566")}), 0);
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(chooser.offered, 2u);
}

TEST_F(SelectClientCertificateTest, NoPreferredCertificateAsksAndCancelIsNone)
{
    chooser.answer = -1;
    EXPECT_EQ(ebank_ui::SelectClientCertificate(kBankHost, {cert("2233445566")}), -1);
    EXPECT_EQ(chooser.calls, 1);
    chooser.answer = 7;  // no such row
    EXPECT_EQ(ebank_ui::SelectClientCertificate(kBankHost, {cert("2233445566")}), -1);
    // Row 0 is out of range for an empty list, so even this answer becomes -1.
    chooser.answer = 0;
    EXPECT_EQ(ebank_ui::SelectClientCertificate(kBankHost, {}), -1);
}

// The chooser as the shipped provider runs it, answered once it is up.
class CertificatesViewTest : public ::testing::Test
{
protected:
    // Runs act inside the event loop that the modal chooser starts. If no chooser is up when the
    // timer fires, it queues itself again and looks on the next turn.
    static void whenChooserUp(std::function<void(CertificatesView *)> act)
    {
        // act is captured by value because the timer fires after this function has returned.
        QTimer::singleShot(0, [act] {
            auto *view = qobject_cast<CertificatesView *>(QApplication::activeModalWidget());
            if (!view) {
                whenChooserUp(act);
                return;
            }
            act(view);
        });
    }
    int choose(std::function<void(CertificatesView *)> act)
    {
        // Has to be queued first: chooseCertificate does not return until the chooser is closed,
        // and only act closes it.
        whenChooserUp(act);
        return ebank_ui::CurrentPageDialogProvider().chooseCertificate(offered);
    }

    // The third subject has no organisation, which brings out the placeholder text in the row
    // test.
    vennic::X509CertificateList offered{cert("0101", "/CN=Alice/O=Dorvan"), cert("0202", "/CN=Bob/O=Kestrum"),
                                        cert("0303", "/CN=Carol")};
};

TEST_F(CertificatesViewTest, RowsTitleAndSize)
{
    QStringList rows;
    QStringList tips;
    // A list without a current row reports -1, so -2 can only remain if the lambda never ran.
    int current = -2;
    QString title;
    QSize size;
    EXPECT_EQ(choose([&](CertificatesView *view) {
                  // Everything is copied out here, while the view exists; it deletes itself once
                  // closed, so the checks below work on the copies.
                  for (int i = 0; i < view->listWidget()->count(); ++i) {
                      rows << view->listWidget()->item(i)->text();
                      tips << view->listWidget()->item(i)->toolTip();
                  }
                  current = view->listWidget()->currentRow();
                  title = view->windowTitle();
                  size = view->size();
                  view->confirmButton()->click();
              }),
              0);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Alice      Dorvan"), QStringLiteral("Bob      Kestrum"),
                                 QStringLiteral("Carol      未知机构")}));
    EXPECT_EQ(tips, (QStringList{"Alice", "Bob", "Carol"}));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(title, QStringLiteral("请选择使用的证书"));
    // The expected size follows the screen's density: at 96 dpi it is 360 by 200, at 120 dpi the
    // scale is 1.25 and it is 450 by 250.
    const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
    EXPECT_EQ(size, QSize(int(360 * scale), int(200 * scale)));
}

TEST_F(CertificatesViewTest, AnswerByTheWayItCloses)
{
    // Row 2 is not the row selected at the start, so the answer shows that the user's selection
    // counts.
    EXPECT_EQ(choose([](CertificatesView *view) {
                  view->listWidget()->setCurrentRow(2);
                  view->confirmButton()->click();
              }),
              2);
    // In this and the next two cases row 1 is selected before closing, so -1 shows that a
    // selection alone is not an answer without the confirm button.
    EXPECT_EQ(choose([](CertificatesView *view) {
                  view->listWidget()->setCurrentRow(1);
                  view->cancelButton()->click();
              }),
              -1);
    EXPECT_EQ(choose([](CertificatesView *view) {
                  view->listWidget()->setCurrentRow(1);
                  QTest::keyClick(view, Qt::Key_Escape);
              }),
              -1);
    EXPECT_EQ(choose([](CertificatesView *view) {
                  view->listWidget()->setCurrentRow(1);
                  view->close();
              }),
              -1);
}

TEST_F(CertificatesViewTest, EmptyListConfirmsNone)
{
    offered.clear();
    int rows = -1;
    EXPECT_EQ(choose([&](CertificatesView *view) {
                  rows = view->listWidget()->count();
                  // With no rows there is nothing selected, so confirming gives the same -1 as
                  // cancelling.
                  view->confirmButton()->click();
              }),
              -1);
    EXPECT_EQ(rows, 0);
}

TEST_F(CertificatesViewTest, DeletesItselfWhenClosed)
{
    // QPointer turns null when its object is destroyed, so the check below holds only if the view
    // is gone by the time the chooser has returned.
    QPointer<CertificatesView> seen;
    choose([&](CertificatesView *view) {
        seen = view;
        view->cancelButton()->click();
    });
    EXPECT_TRUE(seen.isNull());
}
