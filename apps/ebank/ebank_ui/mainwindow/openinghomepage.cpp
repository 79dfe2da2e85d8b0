#include "apps/ebank/ebank_ui/mainwindow/openinghomepage.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace ebank_ui {
namespace {

const char kTextColour[] = "rgb(176, 190, 197)";
const char kFontFamily[] = "黑体";
constexpr int kFontPoints = 36;

}  // namespace

QString OpeningHomePageText()
{
    return QStringLiteral("即将为您打开网银客户端主页...");
}

QWidget *CreateOpeningHomePageLabel(QWidget *host)
{
    auto *label = new QLabel(OpeningHomePageText(), host);
    label->setObjectName(QStringLiteral("openingHomePage"));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; }").arg(QLatin1String(kTextColour)));
    QFont font(QString::fromUtf8(kFontFamily));
    font.setPointSize(kFontPoints);
    label->setFont(font);
    // The text may be wider than the window: it never sets the window's least size.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The page's view is placed by hand in the same host; the layout keeps the label filling it.
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    return label;
}

}  // namespace ebank_ui
