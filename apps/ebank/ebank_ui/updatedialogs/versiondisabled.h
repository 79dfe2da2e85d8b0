#pragma once

#include <QDialog>
#include <QString>

class QCloseEvent;
class QKeyEvent;

namespace Ui {
class VersionDisabled;
}

// The notice that this client version may no longer be used, with a download and a cancel
// button; one fixed message turns it into a repair notice. It only reports the choice; the main
// window owns, shows and destroys it.
class VersionDisabled : public QDialog
{
    Q_OBJECT

public:
    // The notice has no language variants: locale is accepted and not used.
    VersionDisabled(QWidget *parent, const QString &message, const QString &locale);
    ~VersionDisabled() override;

    bool isRepairMode() const { return m_repairMode == 1; }

signals:
    void versionDisabledClick();
    void versionDisabledCancel();
    void repairClientClick();

public slots:
    // Download (then hides) or, in repair mode, repair.
    void sureClick();
    void cancelClick();

protected:
    // The notice blocks a client that may no longer be used: Escape and the window manager's
    // close cannot put it away; only its two buttons answer it.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int m_repairMode = 0;
    Ui::VersionDisabled *ui;
};
