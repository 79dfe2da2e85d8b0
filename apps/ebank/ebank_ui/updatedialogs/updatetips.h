#pragma once

#include "apps/ebank/ebank_ui/updatedialogs/answerrequireddialog.h"

#include <QString>

namespace Ui {
class UpdateTips;
}

// The update offer: names the newest version, shows its description and offers to update now
// or not now. It only reports the choice; the main window owns, shows and destroys it. An offer
// of an update the client must take (type 3) is answered by its buttons only.
class UpdateTips : public AnswerRequiredDialog
{
    Q_OBJECT

public:
    // locale "zh-TW" and "en-US" choose the buttons' language (case-sensitive); any other
    // value the simplified Chinese texts.
    UpdateTips(QWidget *parent, const QString &version, const QString &description, const QString &locale);
    ~UpdateTips() override;

    // Applies m_updateType to the buttons and to how the offer may be put away; the window sets
    // the type first, then calls this.
    void updateUI();
    void ignoreVersion();

    // The service's update type; 3 turns the second button into closing the client.
    int m_updateType = 0;

signals:
    void startDownload();
    void cancelUpdate();
    void closeApplication();

public slots:
    void cancleClick();
    // Asks for the download, then hides the offer.
    void sureClick();
    void OnCheckBoxClick();

private:
    Ui::UpdateTips *ui;
};
