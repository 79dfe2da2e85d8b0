#include "apps/ebank/ebank_ui/forms/searchform.h"

#include "resources/imageresources.h"
#include "ui_searchform.h"

searchForm::searchForm(QWidget *parent) : QWidget(parent), ui(new Ui_searchForm)
{
    resources::initImages();
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
}

searchForm::~searchForm()
{
    delete ui;
}

void searchForm::clearContent()
{
    ui->searchContent->clear();
}

void searchForm::showWindows()
{
    show();
    ui->searchContent->setFocus(Qt::OtherFocusReason);
    activateWindow();
}

void searchForm::on_toolsearch_clicked()
{
    const QString text = ui->searchContent->text();
    if (!text.isEmpty())
        emit searchBrowserContent(text);
}

void searchForm::on_toolClose_clicked()
{
    hide();
    clearContent();
    emit stopSearching();
}
