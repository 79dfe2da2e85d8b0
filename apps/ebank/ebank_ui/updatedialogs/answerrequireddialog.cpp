/*
 * Escape is swallowed before QDialog can turn it into reject(), and a close event is refused just
 * when spontaneous() shows it came from the window system.
 */
#include "apps/ebank/ebank_ui/updatedialogs/answerrequireddialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

void AnswerRequiredDialog::keyPressEvent(QKeyEvent *event)
{
    if (m_answerRequired && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AnswerRequiredDialog::closeEvent(QCloseEvent *event)
{
    if (m_answerRequired && event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
