/*
 * Turns typing, clicks and keys in the search bar into two signals, one to search and one to stop.
 * Keyboard and mouse share the same slots, so both ways behave alike.
 */
#include "apps/ebank/ebank_ui/forms/searchform.h"

#include "resources/imageresources.h"
#include "ui_searchform.h"

#include <QKeyEvent>

searchForm::searchForm(QWidget *parent) : QWidget(parent), ui(new Ui_searchForm)
{
    resources::initImages();
    ui->setupUi(this);
    // Its window places it in a strip of its own, so it covers none of the window's controls.
    setFixedSize(size());
    // setupUi connects the slots named after the buttons; Enter in the line edit needs this
    // explicit connection.
    connect(ui->searchContent, &QLineEdit::returnPressed, this, &searchForm::on_toolsearch_clicked);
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

void searchForm::keyPressEvent(QKeyEvent *event)
{
    // Escape also arrives from the focused child, which passes on keys it does not handle.
    if (event->key() == Qt::Key_Escape) {
        on_toolClose_clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void searchForm::on_toolsearch_clicked()
{
    const QString text = ui->searchContent->text();
    if (!text.isEmpty())
        emit searchBrowserContent(text);
}

void searchForm::on_toolClose_clicked()
{
    // Listeners to stopSearching find the bar already hidden and empty.
    hide();
    clearContent();
    emit stopSearching();
}
