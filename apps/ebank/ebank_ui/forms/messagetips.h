#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class QFont;
class QHBoxLayout;
class QLabel;
class QPaintEvent;
class QTimer;

// A self-fading toast: a frameless, translucent window that lets clicks through, shows one line
// of text in the middle of the desktop for getShowTime() ms, then fades out by
// getCloseSpeed() every getCloseTime() ms and closes, deleting itself. As a child of the window
// that shows it, it goes with that window.
class MessageTips : public QWidget
{
    Q_OBJECT

public:
    explicit MessageTips(QString text, QWidget *parent = nullptr);
    ~MessageTips() override;

    // Applies the text, font, colours and opacity and starts the showing time anew.
    void InitLayout();

    int getShowTime() const { return m_showTime; }
    void setShowTime(int msec);
    int getFrameSize() const { return m_frameSize; }
    void setFrameSize(int pixels);
    QColor getFrameColor() const { return m_frameColor; }
    void setFrameColor(const QColor &color);
    QColor getBackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor getTextColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    int getTextSize() const { return m_textSize; }
    void setTextSize(int pointSize);
    double getOpacityValue() const { return m_opacityValue; }
    void setOpacityValue(double opacity);
    int getCloseTime() const { return m_closeTime; }
    double getCloseSpeed() const { return m_closeSpeed; }
    // The fade interval always; the step only when 0 < step <= 1.
    void setCloseTimeSpeed(int msec, double step);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fadeStep();

    QHBoxLayout *m_layout;
    QLabel *m_label;
    QString m_text;
    double m_opacityValue = 1.0;
    std::unique_ptr<QFont> m_font;
    int m_textSize = 18;
    QColor m_textColor{255, 255, 255, 255};
    QColor m_backgroundColor{192, 192, 192, 255};
    QColor m_frameColor{211, 211, 211, 255};
    int m_frameSize = 2;
    int m_showTime = 3500;
    int m_closeTime = 100;
    double m_closeSpeed = 0.1;
    // One of each, restarted by every InitLayout, so a setter changes the running toast
    // instead of adding a second fade.
    QTimer *m_showTimer = nullptr;
    QTimer *m_fadeTimer = nullptr;
};
