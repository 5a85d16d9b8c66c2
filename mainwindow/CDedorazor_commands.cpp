// The note for events the window leaves alone, and the small commands of
// the views: grid row height, card scale, the logo.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CStatusWidget.h"
#include "settings/StaticTranslate.h"
#include "views/CListWidget.h"

#include <QDebug>
#include <QLabel>
#include <QSlider>

void CDedorazor::notYetHandled(const char* handler) {
    qDebug() << "CDedorazor:" << handler << "is not handled yet";
}

void CDedorazor::slotScaledGrid(int value) {
    gridRowHeight = value;
    if (listWidget) {
        listWidget->applyGridRowHeight(value);
    }
}

void CDedorazor::OnLogo() {
    OnAbout();
}

void CDedorazor::slotScaledThumbs(int percent) {
    QSlider* slider = listWidget->cardScaleSlider;
    // Near 100 % the slider snaps to it.
    if (percent >= 91 && percent <= 109) {
        disconnect(slider, &QSlider::valueChanged, this, &CDedorazor::slotScaledThumbs);
        slider->setValue(100);
        connect(slider, &QSlider::valueChanged, this, &CDedorazor::slotScaledThumbs);
        percent = 100;
    }
    // Each layout places every card: only a new size needs one.
    const double scale = percent / 100.0;
    if (scale != listWidget->cardScale) {
        listWidget->cardScale = scale;
        listWidget->relayoutCards();
    }
    if (datafile) {
        CListWidget::saveScaled(CListWidget::activeCardIndex(datafile), percent, datafile);
        datafile->localData.modified = true;
    }
    listWidget->cardScaleLabel->setText(QString::number(percent) + QStringLiteral("%"));
}

void CDedorazor::testOnTempPageLoadFinished(bool ok) {
    Q_UNUSED(ok);
    notYetHandled("testOnTempPageLoadFinished");
}
