/*
 * Plays a timed logo animation whose every frame is computed from the milliseconds since
 * construction, so a late timer tick skips ahead instead of slowing it down. The constructor rolls
 * the discs, loads the logo and starts a timer; each tick repaints, and paintEvent refreshes the
 * elapsed time before drawFrame draws discs, logo and caption in that order. The content widget
 * drives its parent dialog, setting its size and closing it at the end.
 */
#include "mainwindow/CTavrinDlg.h"

#include "settings/CAppSettings.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace {

const char* const kCaption = "Tavrin Hoardex";

} // namespace

CTavrinDlg::CTavrinDlg(CAppSettings* settings, QWidget* parent) : QWidget(parent), pSettings(settings) {
    setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        resize(screen->availableGeometry().size());
    }
    if (parentWidget()) {
        // A hidden widget hears of its size only when shown: size the frame now.
        parentWidget()->resize(size());
        parentWidget()->move(0, 0);
    }
    constructObjects();
    pLogoImage = new QImage((pSettings ? pSettings->imagesPath : QString()) + QStringLiteral("logo.png"));
    // Neither the timer nor the image has a QObject parent, so the destructor deletes both.
    pLoopTimer = new QTimer;
    pLoopTimer->setInterval(22);
    connect(pLoopTimer, &QTimer::timeout, this, &CTavrinDlg::OnLoopTmr);
    pLoopTimer->start();
    startTime = QDateTime::currentMSecsSinceEpoch();
}

CTavrinDlg::~CTavrinDlg() {
    pLoopTimer->stop();
    delete pLoopTimer;
    delete pLogoImage;
}

// The order of the rand() calls decides which discs a given seed yields. Ranges: alpha 32 to 152,
// size 10 to 130 pixels, both speeds 0.016 to 0.128, radius 0 to 2.97, angle 0 to 6.27.
void CTavrinDlg::constructObjects() {
    animObjects.clear();
    for (int i = 0; i < objectCount; ++i) {
        sAnimObject o;
        const int red = (std::rand() % 16) * 16;
        const int green = (std::rand() % 16) * 16;
        const int blue = (std::rand() % 16) * 16;
        const int alpha = (std::rand() % 16) * 8 + 32;
        o.colour = QColor::fromRgb(red, green, blue, alpha);
        std::rand(); // a random fraction the discs do not use, kept for the same sequence
        o.size = (std::rand() % 16) * 8 + 10;
        o.radiusSpeed = ((std::rand() % 8) * 16 + 16) * 0.001;
        o.angleSpeed = ((std::rand() % 8) * 16 + 16) * 0.001;
        o.radius = (std::rand() % 100) * 0.03;
        o.angle = (std::rand() % 628) * 0.01;
        animObjects.append(o);
    }
}

void CTavrinDlg::updateElapsed() {
    elapsed = int(QDateTime::currentMSecsSinceEpoch() - startTime);
}

// Past 3500 ms only a modal parent is closed; under any other parent the timer keeps ticking.
void CTavrinDlg::OnLoopTmr() {
    updateElapsed();
    repaint();
    if (elapsed >= animationLength + 1 && parentWidget() && parentWidget()->isModal()) {
        parentWidget()->close();
    }
}

// The clamp holds full opacity in between and zero after the end: 250 gives 0.5, 1000 gives 1,
// 3250 gives 0.5, 4000 gives 0.
qreal CTavrinDlg::discOpacity(int ms) {
    // Fade in over the first 500 ms, out over the last 500 ms.
    return std::clamp((ms <= 3000 ? ms : 3500 - ms) * 0.002, 0.0, 1.0);
}

QRect CTavrinDlg::logoRect(int ms, qreal* opacity) const {
    if (ms <= 500 || !pLogoImage) {
        if (opacity) {
            *opacity = 0;
        }
        return QRect();
    }
    const QRect centred((width() - pLogoImage->width()) / 2, (height() - pLogoImage->height()) / 2,
                        pLogoImage->width(), pLogoImage->height());
    if (ms <= 2800) {
        if (opacity) {
            *opacity = std::min((ms - 500) * 0.002, 1.0);
        }
        return centred;
    }
    if (opacity) {
        *opacity = 1;
    }
    // The flight lasts 500 ms from 2800, then the logo rests on the target. At 3050 p is 0.5, so a
    // logo 300 wide is drawn 185 wide.
    const double p = std::min((ms - 2800) * 0.002, 1.0);
    auto mix = [p](int from, int to) { return int(from + (to - from) * p); };
    return QRect(mix(centred.x(), logoTargetPos.x()), mix(centred.y(), logoTargetPos.y()),
                 mix(centred.width(), logoTargetSize.width()), mix(centred.height(), logoTargetSize.height()));
}

void CTavrinDlg::drawFrame(QPainter& painter, int e) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();

    painter.setPen(QPen(QColor(255, 255, 255, 30), 2));
    // Time runs backwards through zero: t is 10 at the start, 0 at 1000 ms, when each disc has its
    // stored angle and radius, and -25 at 3500 ms.
    const double t = (1000 - e) * 0.01;
    painter.setOpacity(discOpacity(e));
    for (const sAnimObject& o : animObjects) {
        const double a = o.angleSpeed * t + o.angle;
        double rho = o.radiusSpeed * t + o.radius;
        // A radius that shrinks past the centre re-enters from far outside: -0.1 becomes 4.9,
        // where 1 reaches the window's edge along an axis.
        if (rho < 0) {
            rho += 5;
        }
        const int x = int(std::cos(a) * rho * (w / 2) + w / 2 - o.size / 2);
        const int y = int(std::sin(a) * rho * (h / 2) + h / 2 - o.size / 2);
        painter.setBrush(o.colour);
        painter.drawEllipse(QRect(x, y, o.size, o.size));
    }

    qreal logoOpacity = 0;
    const QRect logo = logoRect(e, &logoOpacity);
    // An image that failed to load is 0 x 0, yet its rectangle grows towards the target size
    // during the flight, so the image needs its own test.
    if (!logo.isNull() && !pLogoImage->isNull()) {
        painter.setOpacity(logoOpacity);
        painter.drawImage(logo, *pLogoImage);
    }

    // The caption's alpha climbs over 500 ms, for example 127 at 1250, and the caption vanishes
    // when the flight begins.
    if (e > 1000 && e <= 2800) {
        painter.setOpacity(1);
        QFont font(QStringLiteral("Arial"), 33, 75);
        QPainterPath path;
        path.addText(QPointF(w / 2 - 220, h / 2 + 90), font, QString::fromUtf8(kCaption));
        const QColor colour(255, 255, 255, int(std::min((e - 1000) * 0.002, 1.0) * 255));
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        painter.drawPath(path);
    }
}

void CTavrinDlg::paintEvent(QPaintEvent*) {
    updateElapsed();
    QPainter painter(this);
    drawFrame(painter, elapsed);
}

void CTavrinDlg::resizeEvent(QResizeEvent* event) {
    if (parentWidget()) {
        parentWidget()->resize(event->size());
    }
}

// The content is a child of this dialog, so Qt deletes it, and its constructor sizes the dialog.
CTavrinDlgWin::CTavrinDlgWin(CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_content = new CTavrinDlg(settings, this);
}
