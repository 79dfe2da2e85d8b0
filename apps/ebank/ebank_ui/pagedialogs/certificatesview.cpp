#include "apps/ebank/ebank_ui/pagedialogs/certificatesview.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kBaseWidth = 360;
constexpr int kBaseHeight = 200;
constexpr double kBaseDpi = 96.0;

// The subject's first organisation name, or the text for none.
QString organisationOf(const vennic::X509Certificate &certificate)
{
    const QStringList names = certificate.ToQSslCertificate().subjectInfo(QSslCertificate::Organization);
    return names.isEmpty() ? QStringLiteral("未知机构") : names.first();
}

}  // namespace

class CertificatesViewPrivate
{
public:
    QLabel *nameHeading = nullptr;
    QLabel *issuerHeading = nullptr;
    QListWidget *list = nullptr;
    QPushButton *confirm = nullptr;
    QPushButton *cancel = nullptr;
    int *result = nullptr;
};

CertificatesView::CertificatesView(const vennic::X509CertificateList &certificates, int *result, QWidget *parent)
    : QDialog(parent), d(new CertificatesViewPrivate)
{
    setContentsMargins(0, 0, 0, 0);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowMinimizeButtonHint);
    setWindowTitle(QStringLiteral("请选择使用的证书"));
    setAttribute(Qt::WA_DeleteOnClose);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const double scale = (screen ? screen->logicalDotsPerInch() : kBaseDpi) / kBaseDpi;
    const int width = int(kBaseWidth * scale);
    const int height = int(kBaseHeight * scale);
    const QRect desktop = QApplication::desktop()->geometry();
    setGeometry((desktop.width() - width) / 2, (desktop.height() - height) / 2, width, height);

    // Any way of closing but confirm answers "none".
    d->result = result;
    if (d->result)
        *d->result = -1;

    d->nameHeading = new QLabel(QStringLiteral("证书名称"), this);
    d->issuerHeading = new QLabel(QStringLiteral("颁发者"), this);

    d->list = new QListWidget(this);
    d->list->setSelectionMode(QAbstractItemView::SingleSelection);
    d->list->setResizeMode(QListView::Adjust);
    d->list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (const auto &certificate : certificates) {
        const QString name = certificate ? certificate->GetSubjectDisplayName() : QString();
        const QString organisation = certificate ? organisationOf(*certificate) : QStringLiteral("未知机构");
        auto *item = new QListWidgetItem(name + QStringLiteral("      ") + organisation, d->list);
        item->setToolTip(name);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        item->setForeground(QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern));
    }
    if (d->list->count() > 0)
        d->list->setCurrentRow(0);

    d->confirm = new QPushButton(QStringLiteral("确认"), this);
    d->cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(d->confirm, &QPushButton::clicked, this, [this] {
        if (d->result)
            *d->result = d->list->currentRow();
        close();
    });
    connect(d->cancel, &QPushButton::clicked, this, [this] {
        if (d->result)
            *d->result = -1;
        close();
    });

    auto *headings = new QHBoxLayout;
    headings->setContentsMargins(0, 0, 0, 0);
    headings->addStretch();
    headings->addWidget(d->nameHeading);
    headings->addStretch();
    headings->addWidget(d->issuerHeading);
    headings->addStretch();
    auto *rows = new QHBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(d->list);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(d->confirm);
    buttons->addWidget(d->cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(headings);
    layout->addLayout(rows);
    layout->addLayout(buttons);
}

CertificatesView::~CertificatesView() = default;

QListWidget *CertificatesView::listWidget() const
{
    return d->list;
}

QPushButton *CertificatesView::confirmButton() const
{
    return d->confirm;
}

QPushButton *CertificatesView::cancelButton() const
{
    return d->cancel;
}
