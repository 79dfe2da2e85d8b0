#include "apps/ebank/services/language/language.h"

#include <QHash>

namespace {

using Table = QHash<QString, QString>;

struct Row
{
    const char *key;
    const char *gb;
    const char *big5;
    const char *en;
};

// The texts stand as the client has always shown them, also where the tables do not
// translate one another ("title", "toptitle", the English "news").
const Row kRows[] = {
    {"deprecated", "本软件已不可用，建议您卸载", "本軟件已不可用，建議您卸載", "The software is deprecated, Uninstall it!"},
    {"title", "Dorvan银行网上银行客户端", "Peldris銀行綜合服務平台", "DorvanClient"},
    {"prompt", "提示信息", "提示信息", "Prompt"},
    {"starting", "请稍候，正在启动...", "請稍候，正在啓動...", "Starting ..."},
    {"ukeyInsert", "Sarnet银行UKey已插入", "Sarnet銀行UKey已插入", "SRN UKey inserted"},
    {"ukeyRemove", "Sarnet银行UKey已移除", "Sarnet銀行UKey已移除", "SRN UKey ejected"},
    {"refresh", "刷新", "刷新", "Refresh"},
    {"quit", "退出", "退出", "Quit"},
    {"messages", "消息", "消息", "Message"},
    {"history", "历史消息>", "歷史消息>", "History>"},
    {"kernel", "内核版本", "內核版本", "Kernel"},
    {"env", "环境检测", "環境檢測", "Env-check"},
    {"download", "下载管理", "下載管理", "Download"},
    {"certmanage", "证书管理", "證書管理", "Cert"},
    {"setting", "设置", "設置", "Setting"},
    {"clientsetting", "设置", "客戶端設置", "Client-Set"},
    {"tool", "离线工具", "離線工具", "Tool"},
    {"payfilecov", "批量付款文件加工", "批量付款文件加工", "Pay-File Edit"},
    {"payfilecovwnd", "批量付款文件", "批量付款文件", "Pay-File"},
    {"tradefilecov", "代发交易文件加工", "代發交易文件加工", "Trade-File Edit"},
    {"tradefilecovwnd", "代发交易文件", "代發交易文件", "Trade-File"},
    {"pdftoimage", "pdf转图片", "pdf轉圖片", "pdf To png"},
    {"wordtoimage", "word转图片", "word轉圖片", "word To png"},
    {"notice", "消息", "消息", "Notice"},
    {"toptitle", "Velmora企业网银弹窗", "Sarnet銀行網銀用戶端彈窗", "SRNBankTopWindow"},
    {"cert", "证书管理", "證書管理", "Certificate"},
    {"news", "消息", "消息", "news"},
};

enum class Column { Gb, Big5, En };

Table buildTable(Column column)
{
    Table table;
    for (const Row &row : kRows) {
        const char *text = column == Column::Gb ? row.gb : column == Column::Big5 ? row.big5 : row.en;
        table.insert(QString::fromUtf8(row.key), QString::fromUtf8(text));
    }
    return table;
}

// Each table is built on its first use: most runs only ever read "gb".
const Table &table(Column column)
{
    switch (column) {
    case Column::Big5: {
        static const Table big5 = buildTable(Column::Big5);
        return big5;
    }
    case Column::En: {
        static const Table en = buildTable(Column::En);
        return en;
    }
    case Column::Gb:
        break;
    }
    static const Table gb = buildTable(Column::Gb);
    return gb;
}

QString &current()
{
    static QString code = QStringLiteral("gb");
    return code;
}

}  // namespace

void Language::setCurrentLanguage(const QString &code)
{
    current() = code;
}

QString Language::currentLanguage()
{
    return current();
}

QString Language::GetTranslation(const QString &key)
{
    const QString &code = current();
    Column column = Column::Gb;
    if (code == QLatin1String("big5"))
        column = Column::Big5;
    else if (code == QLatin1String("en"))
        column = Column::En;
    return table(column).value(key);
}
