/*
 * Sizes and places the report dialogs' frames and builds the progress box of the report runs. The
 * two placement functions work on the frame around a dialog's content, while the box is built
 * complete and returned to its caller.
 */
#include "reports/ReportDialogs.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/CProgressDialog.h"
#include "widgets/DialogFrame.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace hxreports {

void placeReportFrame(QWidget* content, const QSize& size, const QString& title) {
    content->resize(size);
    if (QWidget* frame = content->parentWidget()) {
        dialogframe::place(frame, title, size.width(), size.height(), dialogframe::ScreenArea::Whole);
    }
}

void centreOverCaller(QWidget* frame, const QSize& size) {
    QWidget* caller = frame->parentWidget();
    QWidget* over = caller ? caller->parentWidget() : nullptr;
    QRect area;
    if (over) {
        area = QRect(over->pos(), over->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = QRect(QPoint(0, 0), screen->size());
    }
    // On a 1920 x 1080 area at (0, 0), a 250 x 110 box goes to (835, 485). With neither widget nor
    // screen the area stays empty, so both sums turn negative and give (0, 0).
    frame->move(qMax(0, area.x() + (area.width() - size.width()) / 2),
                qMax(0, area.y() + (area.height() - size.height()) / 2));
}

CProgressDialog* makeReportProgress(CAppSettings* settings, QWidget* parent, int maximum, ProgressVariant variant) {
    const QString text = StaticTranslate::t(QStringLiteral("Generating report..."));
    const QString cancelText = StaticTranslate::t(QStringLiteral("Cancel"));
    auto* progress = new CProgressDialog(text, cancelText, 0, maximum, parent);
    progress->setWindowTitle(text);
    progress->setWindowModality(variant == ProgressVariant::Stoppable ? Qt::ApplicationModal : Qt::WindowModal);
    // Null settings or a null style leave the box and its button in their default look.
    const CAppStyle* style = settings && settings->style ? settings->style.get() : nullptr;
    if (style) {
        // Appended, so that the rules the box already has are kept.
        progress->setStyleSheet(progress->styleSheet() + style->progressBarSheet);
    }
    progress->hideCancelButton();
    // The button below is placed by hand, not by a layout: it ends at 240 and 105, inside this
    // size.
    progress->setFixedSize(250, 110);
    auto* cancel = new QPushButton(cancelText, progress);
    cancel->setObjectName(QStringLiteral("reportCancel"));
    cancel->setFixedSize(80, 23);
    cancel->move(160, 82);
    if (style) {
        if (variant == ProgressVariant::Print) {
            cancel->setStyleSheet(style->plainButtonSheet);
        } else {
            style->setWidgetStyle(cancel, DLG_TOOL, WT_CANCEL_BUTTON);
        }
    }
    QObject::connect(cancel, &QPushButton::clicked, progress, &CProgressDialog::cancel);
    return progress;
}

} // namespace hxreports
