/*
 * Fills the update offer with version, description and button texts, and turns button clicks into
 * signals. The constructor starts with an offer that can be dismissed; updateUI() then applies
 * m_updateType, which the click handler of the second button reads again, so the type has to be
 * set before either runs.
 */
#include "apps/ebank/ebank_ui/updatedialogs/updatetips.h"

#include "ui_updatetips.h"

namespace {

// An update that the client must take: its second button quits instead of dismissing.
constexpr int kForcedUpdate = 3;

}  // namespace

UpdateTips::UpdateTips(QWidget *parent, const QString &version, const QString &description, const QString &locale)
    : AnswerRequiredDialog(parent), ui(new Ui::UpdateTips)
{
    ui->setupUi(this);
    setAnswerRequired(false);
    // Replaces the whole flag set, which hides a widget already shown, so it is done here before
    // the first show.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("QDialog{background-color:white;}"));

    ui->label_2->setStyleSheet(QStringLiteral("color:gray;"));
    QFont descriptionFont;
    descriptionFont.setPointSize(12);
    ui->label_2->setFont(descriptionFont);
    // The description comes from the update service: shown as the text it is, never as markup.
    ui->label_2->setTextFormat(Qt::PlainText);
    ui->label_2->setText(description);
    ui->label->setText(QStringLiteral("可升级版本：") + version);

    if (locale == QLatin1String("zh-TW")) {
        ui->buttonCancel->setText(QStringLiteral("暫不升級"));
        ui->buttonSure->setText(QStringLiteral("立即升級"));
    } else if (locale == QLatin1String("en-US")) {
        ui->buttonCancel->setText(QStringLiteral("Cancel"));
        ui->buttonSure->setText(QStringLiteral("Update"));
    } else {
        ui->buttonCancel->setText(QStringLiteral("暂不升级"));
        ui->buttonSure->setText(QStringLiteral("立即升级"));
    }
    connect(ui->buttonCancel, &QPushButton::clicked, this, &UpdateTips::cancleClick);
    connect(ui->buttonSure, &QPushButton::clicked, this, &UpdateTips::sureClick);
}

UpdateTips::~UpdateTips()
{
    delete ui;
}

void UpdateTips::updateUI()
{
    setAnswerRequired(m_updateType == kForcedUpdate);
    // Types 0 to 2 keep the button text the locale chose; a negative type or one above 3 leaves
    // the button as it was and requires no answer.
    if (m_updateType >= 0 && m_updateType < kForcedUpdate) {
        ui->buttonCancel->setVisible(true);
    } else if (m_updateType == kForcedUpdate) {
        ui->buttonCancel->setVisible(true);
        // Overwrites the constructor's text whatever the locale: an "en-US" offer of type 3 shows
        // this instead of "Cancel".
        ui->buttonCancel->setText(QStringLiteral("取消"));
    }
}

void UpdateTips::ignoreVersion()
{
}

void UpdateTips::cancleClick()
{
    // Neither branch hides the offer; that is left to whoever receives the signal.
    if (m_updateType == kForcedUpdate)
        emit closeApplication();
    else
        emit cancelUpdate();
}

void UpdateTips::sureClick()
{
    emit startDownload();
    reject();
}

void UpdateTips::OnCheckBoxClick()
{
}
