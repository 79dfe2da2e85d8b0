/*
 * Shows a blocking notice whose message text also selects its mode. The constructor compares the
 * message once, and sureClick() later follows the stored mode: a repair request leaves the notice
 * open, while a download request hides it after the signal.
 */
#include "apps/ebank/ebank_ui/updatedialogs/versiondisabled.h"

#include "ui_versiondisabled.h"

VersionDisabled::VersionDisabled(QWidget *parent, const QString &message, const QString &locale)
    : AnswerRequiredDialog(parent), ui(new Ui::VersionDisabled)
{
    (void)locale;
    ui->setupUi(this);
    ui->label->setText(message);
    ui->label->setWordWrap(true);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The whole text must match; one differing character gives the ordinary download notice.
    if (message == QStringLiteral("完整性校验失败，请修复后使用")) {
        m_repairMode = 1;
        ui->buttonSure->setText(QStringLiteral("修复"));
    }
    connect(ui->buttonSure, &QPushButton::clicked, this, &VersionDisabled::sureClick);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &VersionDisabled::cancelClick);
}

VersionDisabled::~VersionDisabled()
{
    delete ui;
}

void VersionDisabled::sureClick()
{
    if (m_repairMode == 1) {
        emit repairClientClick();
        return;
    }
    emit versionDisabledClick();
    reject();
}

void VersionDisabled::cancelClick()
{
    emit versionDisabledCancel();
}
