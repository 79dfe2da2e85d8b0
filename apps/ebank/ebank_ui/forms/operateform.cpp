/*
 * Builds a strip of two picture buttons and passes each click on as a signal of the form, so a
 * listener needs no access to the buttons. Making, arranging and painting are left to the shared
 * strip helpers. The images are registered first because the buttons name their pictures by
 * resource path.
 */
#include "apps/ebank/ebank_ui/forms/operateform.h"

#include "apps/ebank/ebank_ui/forms/roundedstrip.h"
#include "resources/imageresources.h"
#include "ui_operateform.h"

#include <QPushButton>

operateForm::operateForm(QWidget *parent) : QWidget(parent), ui(new Ui_operateForm)
{
    resources::initImages();
    ui->setupUi(this);
    // Qt::Tool makes the strip a top-level window even when it has a parent.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    QPushButton *downloadButton = ebank_ui::makeStripButton(
        this, QStringLiteral("download_button"), QSize(104, 48),
        QStringLiteral(":/resources/images/KS/base_download.png"));
    QPushButton *settingButton = ebank_ui::makeStripButton(
        this, QStringLiteral("setting_button"), QSize(104, 48),
        QStringLiteral(":/resources/images/KS/base_setting.png"));
    ebank_ui::layOutStrip(this, {downloadButton, settingButton});

    connect(downloadButton, &QPushButton::clicked, this, &operateForm::download_button_clicked);
    connect(settingButton, &QPushButton::clicked, this, &operateForm::setting_button_clicked);
}

operateForm::~operateForm()
{
    // Frees only the struct of pointers; the widgets are children of the form and go with it.
    delete ui;
}

void operateForm::download_button_clicked()
{
    emit button_download_click();
}

void operateForm::setting_button_clicked()
{
    emit button_setting_click();
}

void operateForm::paintEvent(QPaintEvent *event)
{
    ebank_ui::paintRoundedStrip(this);
    QWidget::paintEvent(event);
}
