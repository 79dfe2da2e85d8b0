/*
 * Builds a strip of three window buttons and passes their clicks on as signals; what happens to
 * the window is up to the listener. The strip keeps its own idea of whether the window is normal
 * or maximised, flipping it on each click of the middle button and changing that button's picture
 * to match. It does not ask the window, so a change of state made elsewhere is not reflected here.
 */
#include "apps/ebank/ebank_ui/forms/titleform.h"

#include "apps/ebank/ebank_ui/forms/roundedstrip.h"
#include "resources/imageresources.h"
#include "ui_titleform.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>

namespace {

const QString kMaxPicture = QStringLiteral(":/resources/images/KS/base_max.png");
const QString kRestorePicture = QStringLiteral(":/resources/images/KS/base_restore.png");

// Scales to the exact size of the middle button, giving up the aspect ratio so that the icon
// covers the whole face.
QIcon stripIcon(const QString &picture)
{
    return QIcon(QPixmap(picture).scaled(80, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

titleform::titleform(QWidget *parent) : QWidget(parent), m_isNormal(true), ui(new Ui_titleform)
{
    resources::initImages();
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    QPushButton *minButton = ebank_ui::makeStripButton(
        this, QStringLiteral("min_button"), QSize(104, 48),
        QStringLiteral(":/resources/images/KS/base_min.png"));
    // Narrower than its neighbours; the three take 104 + 80 + 104 = 288 pixels.
    QPushButton *maxButton =
        ebank_ui::makeStripButton(this, QStringLiteral("max_button"), QSize(80, 48), kMaxPicture);
    QPushButton *closeButton = ebank_ui::makeStripButton(
        this, QStringLiteral("close_button"), QSize(104, 48),
        QStringLiteral(":/resources/images/KS/base_close.png"));
    ebank_ui::layOutStrip(this, {minButton, maxButton, closeButton});

    connect(minButton, &QPushButton::clicked, this, &titleform::min_button_clicked);
    connect(closeButton, &QPushButton::clicked, this, &titleform::close_button_clicked);
    connect(maxButton, &QPushButton::clicked, this, &titleform::max_normal_button_clicked);
}

titleform::~titleform()
{
    delete ui;
}

void titleform::min_button_clicked()
{
    emit min_button_min();
}

void titleform::close_button_clicked()
{
    emit close_button_close();
}

void titleform::max_normal_button_clicked()
{
    emit max_normal_button();
    // sender() is null when the slot is called directly. The signal has then gone out, but the
    // state and picture stay.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    m_isNormal = !m_isNormal;
    // The first click makes m_isNormal false and shows the restore picture; the second brings the
    // maximise picture back. The icon is drawn over the style sheet's picture, which stays in
    // place, so it needs the full 80 by 48 pixels.
    button->setIcon(stripIcon(m_isNormal ? kMaxPicture : kRestorePicture));
    button->setIconSize(QSize(80, 48));
}

void titleform::paintEvent(QPaintEvent *event)
{
    ebank_ui::paintRoundedStrip(this);
    QWidget::paintEvent(event);
}
