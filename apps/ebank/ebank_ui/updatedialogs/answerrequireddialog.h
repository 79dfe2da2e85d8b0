#pragma once

#include <QDialog>

class QCloseEvent;
class QKeyEvent;

// A dialog that, while an answer is required, only its own buttons can put away: Escape and
// the window manager's close are ignored. The client's own close() still closes it.
class AnswerRequiredDialog : public QDialog
{
public:
    explicit AnswerRequiredDialog(QWidget *parent) : QDialog(parent) {}

    bool answerRequired() const { return m_answerRequired; }

protected:
    void setAnswerRequired(bool required) { m_answerRequired = required; }

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_answerRequired = true;
};
