#pragma once

#include "apps/ebank/ebank_ui/updatedialogs/answerrequireddialog.h"

#include <QString>

namespace Ui {
class VersionDisabled;
}

// The notice that this client version may no longer be used, with a download and a cancel
// button; one fixed message turns it into a repair notice. It only reports the choice; the main
// window owns, shows and destroys it. It blocks a client that may no longer be used: only its
// two buttons answer it.
class VersionDisabled : public AnswerRequiredDialog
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

private:
    int m_repairMode = 0;
    Ui::VersionDisabled *ui;
};
