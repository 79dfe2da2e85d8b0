#pragma once

#include <QString>
#include <QWidget>

class QKeyEvent;
class Ui_searchForm;

// The find-in-page bar: a line edit, a search button and a close button. Enter searches and
// Escape closes it, as its buttons do. It knows nothing of pages: the window that holds it
// turns its two signals into the engine's find and stop-finding calls.
class searchForm : public QWidget
{
    Q_OBJECT

public:
    explicit searchForm(QWidget *parent = nullptr);
    ~searchForm() override;

    // Empties the line edit.
    void clearContent();
    // Shows the bar, puts the keyboard focus into the line edit and activates the bar's window.
    void showWindows();

protected:
    void keyPressEvent(QKeyEvent *event) override;

signals:
    void searchBrowserContent(QString searchContent);
    void stopSearching();

private slots:
    // Connected by name to the buttons "toolsearch" and "toolClose".
    void on_toolsearch_clicked();
    void on_toolClose_clicked();

private:
    Ui_searchForm *ui;
};
