#pragma once

#include <QWidget>

class QPaintEvent;
class Ui_operateForm;

// A rounded strip with the download and settings buttons; reports clicks through signals.
class operateForm : public QWidget
{
    Q_OBJECT

public:
    explicit operateForm(QWidget *parent = nullptr);
    ~operateForm() override;

signals:
    void button_download_click();
    void button_setting_click();

private slots:
    void download_button_clicked();
    void setting_button_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui_operateForm *ui;
};
