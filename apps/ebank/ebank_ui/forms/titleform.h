#pragma once

#include <QWidget>

class QPaintEvent;
class Ui_titleform;

// A rounded strip of window buttons (minimise, maximise or restore, close) that reports clicks
// through signals. The maximise button shows the restore picture while the strip believes the
// window maximised, and flips back on the next click.
class titleform : public QWidget
{
    Q_OBJECT

public:
    explicit titleform(QWidget *parent = nullptr);
    ~titleform() override;

signals:
    void close_button_close();
    void min_button_min();
    void max_normal_button();

private slots:
    void min_button_clicked();
    void close_button_clicked();
    void max_normal_button_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isNormal;
    Ui_titleform *ui;
};
