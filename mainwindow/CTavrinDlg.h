#pragma once
// The animated logo: coloured discs circle the screen centre while the logo
// fades in, then the logo flies into a small rectangle and the dialog closes
// itself after 3.5 seconds. CTavrinDlgWin is the frameless, transparent frame;
// CTavrinDlg the content that draws.

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QVector>
#include <QWidget>

class CAppSettings;
class QImage;
class QTimer;

class CTavrinDlg : public QWidget {
    Q_OBJECT
public:
    struct sAnimObject {
        double radius = 0;
        double angle = 0; // radians
        double radiusSpeed = 0;
        double angleSpeed = 0;
        int size = 0; // pixels
        QColor colour;
    };

    static constexpr int animationLength = 3500; // ms
    static constexpr int objectCount = 111;

    // settings gives the images folder; not owned.
    CTavrinDlg(CAppSettings* settings, QWidget* parent);
    ~CTavrinDlg() override;

    // Fills animObjects with fresh random discs.
    void constructObjects();
    // Draws the frame of the animation at `ms` milliseconds.
    void drawFrame(QPainter& painter, int ms) const;

    // Where the logo is drawn at `ms` (null rectangle before it appears) and
    // with which opacity; the disc opacity at `ms`.
    QRect logoRect(int ms, qreal* opacity = nullptr) const;
    static qreal discOpacity(int ms);

    const QVector<sAnimObject>& objects() const { return animObjects; }
    int elapsedMs() const { return elapsed; }

public slots:
    void OnLoopTmr();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateElapsed();

    CAppSettings* pSettings = nullptr;
    QVector<sAnimObject> animObjects;
    QImage* pLogoImage = nullptr;
    QPoint logoTargetPos{500, 800};
    QSize logoTargetSize{70, 44};
    QTimer* pLoopTimer = nullptr;
    qint64 startTime = 0;
    int elapsed = 0;
};

class CTavrinDlgWin : public QDialog {
    Q_OBJECT
public:
    CTavrinDlgWin(CAppSettings* settings, QWidget* parent = nullptr);
    CTavrinDlg* content() const { return m_content; }

private:
    CTavrinDlg* m_content = nullptr;
};
