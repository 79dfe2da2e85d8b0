// Page-call text from a page: message names, argument arrays and reply arrays. Each form the
// browser side writes must read back.
#include "apps/ebank/ebank_ui/receivedsyncmsg/bridgemessage.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    const std::wstring wide = text.toStdWString();

    // A message name reaches the browser side as UTF-8 of the page's text.
    const std::string name = text.toStdString();
    const std::string command = ebank_ui::CommandOfMessageName(name);
    if (name.size() < command.size() || name.compare(name.size() - command.size(), command.size(), command) != 0)
        std::abort();  // the command is always the name's tail

    QList<QVariant> args;
    if (ebank_ui::ParseCommandArguments(wide, args)) {
        vennic::RefPtr<vennic::ListValue> replyValues = vennic::ListValue::Create();
        if (!ebank_ui::ReplyArguments(ebank_ui::ReplyArrayText(args), *replyValues))
            std::abort();
    }

    vennic::RefPtr<vennic::ListValue> values = vennic::ListValue::Create();
    if (ebank_ui::ReplyArguments(wide, *values)) {
        QList<QVariant> again;
        if (!ebank_ui::ParseCommandArguments(ebank_ui::ArgumentListJson(*values), again))
            std::abort();
    }

    ebank_ui::PageTrust trust;
    trust.trustedHosts << QStringLiteral("ebank.dorvan.test") << QStringLiteral("http://127.0.0.1:8080");
    trust.ebankingOrigin = QStringLiteral("https://ebank.dorvan.test:8443");
    trust.servedFromArchive = text.contains(QStringLiteral("/halvor/"));
    ebank_ui::IsTrustedPageUrl(text, trust);
    return 0;
}
