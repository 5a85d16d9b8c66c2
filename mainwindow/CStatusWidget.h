#pragma once
// The main window's status line: short messages that rest on the bottom line
// for a second, then drift upward while fading out and vanish after two
// seconds. Newer messages push older ones up by one line.

#include <QRect>
#include <QString>
#include <QToolButton>
#include <QVector>
#include <QWidget>

class QTimer;

class CStatusWidget : public QWidget {
    Q_OBJECT
public:
    // One message and its age in milliseconds.
    struct sMessage {
        QString text;
        int age = 0;
    };
    // Where and how a message is drawn (see lines()).
    struct sLine {
        QString text;
        QRect rect;
        int alpha = 255;
        bool operator==(const sLine& other) const {
            return text == other.text && rect == other.rect && alpha == other.alpha;
        }
    };

    static constexpr int lineHeight = 11; // pixels between two messages
    static constexpr int tickInterval = 40; // milliseconds between two ticks
    static constexpr int restTime = 1000; // a message rests this long on its line
    static constexpr int lifeTime = 2000; // and is removed once older than this

    explicit CStatusWidget(QWidget* parent = nullptr);

    // Adds a message as the newest one; the next tick repaints.
    void addStatus(QString text);
    // Replaces the newest message when it is younger than restTime (its age
    // starts again), otherwise adds the text as a new message.
    void updateLastStatus(QString text);

    // The messages, newest first.
    const QVector<sMessage>& messages() const { return m_messages; }
    // The messages as they are painted now, newest first: the text's
    // rectangle (the text is centred vertically in it) and the pen's alpha.
    QVector<sLine> lines() const;
    // The vertical offset of a message of this age above the bottom edge.
    static int offsetForAge(int age);
    static int alphaForOffset(int offset);

    QTimer* tickTimer() const { return m_tickTimer; }

public slots:
    // One tick: ages every message by tickInterval, drops those older than
    // lifeTime and asks for a repaint when what is seen changes: a resting
    // message, or one faded out, is not drawn again (each paint of this
    // see-through line paints the window beneath it).
    void OnPTmr();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The lines that draw something: not fully transparent, inside the widget.
    QVector<sLine> visibleLines() const;

    QVector<sMessage> m_messages;
    QVector<sLine> m_painted; // visibleLines() as last painted
    bool m_partlyPainted = false; // the last paint covered only part of the widget
    QTimer* m_tickTimer = nullptr;
};

// A tool button that reports the pointer entering and leaving it.
class CToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit CToolButton(QWidget* parent = nullptr);

signals:
    void signalEnterEvent();
    void signalLeaveEvent();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
