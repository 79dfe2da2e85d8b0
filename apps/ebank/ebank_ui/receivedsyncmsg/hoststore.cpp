#include "apps/ebank/ebank_ui/receivedsyncmsg/hoststore.h"

#include "smcrypto/sm4_text.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr std::size_t kStoreKeyLength = 16;

// The file's content as JSON text: as it is when it starts with "{", else decrypted; "" when
// it does not decrypt. Surrounding white space (a line end added by hand) is not content.
QString storeText(const QByteArray &content, const std::string &storeKey)
{
    const QByteArray text = content.trimmed();
    if (text.startsWith('{'))
        return QString::fromUtf8(text);
    return QString::fromStdString(SM4DecString(storeKey, text.toStdString()));
}

bool readStoreFile(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    content = file.readAll();
    return true;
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
    if (QFileInfo::exists(path)) {
        QByteArray content;
        if (!readStoreFile(path, content))
            return false;
        const QString json = storeText(content, storeKey);
        if (json.isEmpty()) {
            // Nothing of it can be read again: start the store afresh with the next value.
            qDebug() << "store file does not decrypt, removed:" << path;
            QFile::remove(path);
            return false;
        }
        pf->vectorJson(json, pairs);
    } else if (!pf->createDirectory(QFileInfo(path).absolutePath())) {
        return false;
    }
    pairs.append({key, value});
    const QString json = pf->createJson(pairs);
    pf->writeToFile(path, QString::fromStdString(SM4EncString(storeKey, json.toStdString())));
    return true;
}

QString GetConfigByFile(const QString &path, const QString &key, const std::string &storeKey)
{
    QByteArray content;
    if (!readStoreFile(path, content))
        return QString();
    QString value;
    pubFunc::GetInstance()->parseJson(key, storeText(content, storeKey), value);
    return value;
}
