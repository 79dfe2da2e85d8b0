#include "apps/ebank/ebank_ui/receivedsyncmsg/hoststore.h"

#include "smcrypto/sm4_text.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "apps/ebank/services/wholefile/limitedfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr std::size_t kStoreKeyLength = 16;
// A store holds a page's few settings; its encrypted text is hex, twice the JSON's size.
constexpr qint64 kMaxStoreFileBytes = qint64(4) << 20;

// The file's content as JSON text: as it is when it starts with "{", else decrypted; "" when
// it does not decrypt. Surrounding white space (a line end added by hand) is not content.
QString storeText(const QByteArray &content, const std::string &storeKey)
{
    const QByteArray text = content.trimmed();
    if (text.startsWith('{'))
        return QString::fromUtf8(text);
    return QString::fromStdString(SM4DecString(storeKey, text.toStdString()));
}

LimitedFile readStoreFile(const QString &path, QByteArray &content)
{
    return ReadLimitedFile(path, kMaxStoreFileBytes, content);
}

}  // namespace

bool StoreConfigByFile(const QString &path, const QString &key, const QString &value, const std::string &storeKey)
{
    // Without the key an encrypted store would read as undecryptable and be removed.
    if (storeKey.size() != kStoreKeyLength) {
        qDebug() << "store key not configured; not stored:" << path;
        return false;
    }
    pubFunc *pf = pubFunc::GetInstance();
    QVector<pubFunc::AddJson> pairs;
    QByteArray content;
    const LimitedFile read = readStoreFile(path, content);
    if (read == LimitedFile::Unreadable)
        return false;
    if (read == LimitedFile::Opened) {
        const QString json = storeText(content, storeKey);
        if (json.isEmpty()) {
            // Nothing of it can be read again: start the store afresh with the next value.
            qDebug() << "store file does not decrypt, removed:" << path;
            QFile::remove(path);
            return false;
        }
        pf->vectorJson(json, pairs);
    } else if (!pf->createDirectory(QFileInfo(path).absolutePath())) {
        // Missing, or refused (no regular file, or over the limit): the new store replaces it
        // once its folder is there.
        return false;
    }
    pairs.append({key, value});
    const QString json = pf->createJson(pairs);
    const std::string text = SM4EncString(storeKey, json.toStdString());
    // A store the client could not read again is not written.
    if (qint64(text.size()) > kMaxStoreFileBytes) {
        qDebug() << "store would grow over" << kMaxStoreFileBytes << "bytes; not stored:" << path;
        return false;
    }
    pf->writeToFile(path, QString::fromStdString(text));
    return true;
}

QString GetConfigByFile(const QString &path, const QString &key, const std::string &storeKey)
{
    QByteArray content;
    if (readStoreFile(path, content) != LimitedFile::Opened)
        return QString();
    QString value;
    pubFunc::GetInstance()->parseJson(key, storeText(content, storeKey), value);
    return value;
}
