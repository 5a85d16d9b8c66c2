/*
 * Lays out the shared content of the boxes, styles it and records which button ended the box. The
 * constructor fixes the scale first, because button sizes, fonts and positions are computed from
 * it, then creates the controls and calls initStyle(), which also sizes the parent frame. The
 * answering slots store a code in result and close the frame, and the code that opened the box
 * reads result afterwards. The what's-new and browse slots leave the box open.
 */
#include "widgets/CInfoDlg.h"

#include "platform/DesktopServices.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/FileChoosers.h"

#include <QDebug>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

CInfoDlg::CInfoDlg(CAppSettings* settings_, QWidget* parent, double scale_, int width)
    : QWidget(parent), settings(settings_), boxWidth(width) {
    scale = settings ? settings->uiScale : 1.0;
    if (scale_ != 0) {
        scale = scale_;
    }
    okButton = makeButton(StaticTranslate::t(QStringLiteral("Ok")), &CInfoDlg::OnOk);
    cancelButton = makeButton(StaticTranslate::t(QStringLiteral("Cancel")), &CInfoDlg::OnCancel);
    okButton->setProperty("theUpperCase2", true);
    cancelButton->setProperty("theUpperCase2", true);

    textLabel = new QLabel(this);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);

    // Runs after the buttons and the label exist, since it styles all three without checking for
    // null.
    initStyle();

    const int w = boxW();
    const int h = boxH();
    textLabel->resize(w - 32, h - 80);
    textLabel->move(16, 20);
    // At scale 1 and width 400 the box is 400 x 230, so Ok starts at x 210 and Cancel at x 110,
    // both at y 200. With buttons 80 wide that leaves 10 pixels on either side of the middle.
    okButton->move(int(w / 2 + 10 * scale), int(h - 30 * scale));
    cancelButton->move(int(w / 2 - 90 * scale), int(h - 30 * scale));
}

QString CInfoDlg::fontRule() const {
    return QStringLiteral("font-size: ") + QString::number(12 * scale, 'g', 6) + QStringLiteral("px;");
}

QString CInfoDlg::scaledFontSheet(const QString& sheet) const {
    QString result = sheet;
    // The match is literal: a sheet that writes the rule with other spacing or another size comes
    // back unchanged.
    return result.replace(QStringLiteral("font-size: 12px;"), fontRule());
}

void CInfoDlg::scaleButtonText(QPushButton* button) const {
    // The theme's button rules leave the text at the program's own size; it
    // follows the text scale like the box's other words.
    button->setStyleSheet(button->styleSheet() + QStringLiteral(" QPushButton { ") + fontRule() +
                          QStringLiteral(" }"));
}

QPushButton* CInfoDlg::makeButton(const QString& text, void (CInfoDlg::*slot)()) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->resize(sc(80), sc(20));
    // With a null slot the button is left unconnected.
    if (slot) {
        connect(button, &QPushButton::clicked, this, slot);
    }
    return button;
}

void CInfoDlg::initStyle() {
    if (settings && settings->style) {
        CAppStyle* style = settings->style.get();
        style->setWidgetStyle(this, DLG_PROMPT, WT_DIALOG);
        style->setWidgetStyle(okButton, DLG_PROMPT, WT_OK_BUTTON);
        style->setWidgetStyle(cancelButton, DLG_PROMPT, WT_CANCEL_BUTTON);
    }
    // The font rules come after the theme's styles: this call replaces the label's whole sheet,
    // while scaleButtonText() appends to the sheet the button has by then.
    textLabel->setStyleSheet(fontRule());
    for (QPushButton* button : {okButton, cancelButton}) {
        scaleButtonText(button);
    }

    QWidget* frame = parentWidget();
    const int w = boxW();
    const int h = boxH();
    resize(w, h);
    if (!frame) {
        return;
    }
    frame->setWindowTitle(StaticTranslate::t(QStringLiteral("Information")));
    frame->resize(w, h);
    frame->setFixedSize(w, h);
    // Qt hides a visible window when its flags change, so a call on an open box would have to be
    // followed by show().
    frame->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    if (QWidget* owner = frame->parentWidget()) {
        // The box is centred on the owner's parent when there is one, otherwise on the owner. A
        // reference at x 100 with width 1000 puts a box 400 wide at 100 + 300 = 400; negative
        // results become 0.
        QWidget* reference = owner->parentWidget() ? owner->parentWidget() : owner;
        const int x = qMax(0, reference->x() + (reference->width() - w) / 2);
        const int y = qMax(0, reference->y() + (reference->height() - h) / 2);
        frame->move(x, y);
        ASCheckScreenBoundary(frame);
    }
}

void CInfoDlg::closeFrame() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    } else {
        close();
    }
}

void CInfoDlg::OnOk() {
    // 0 stands for the confirming button, whatever text a prompt gives it. Closing by the title
    // bar runs none of these slots and leaves result as it was.
    result = 0;
    cancelPressed = false;
    closeFrame();
}

void CInfoDlg::OnCancel() {
    cancelPressed = true;
    result = -1;
    closeFrame();
}

void CInfoDlg::OnMidle() {
    result = 1;
    closeFrame();
}

void CInfoDlg::OnDownload() {
    result = 1;
    closeFrame();
}

void CInfoDlg::OnPrintAll() {
    result = 2;
    closeFrame();
}

void CInfoDlg::OnWhatNes() {
    const QUrl address = CInfoDlgWin::whatsNewAddress();
    if (!address.isValid() || address.isEmpty()) {
        qDebug() << "CInfoDlg::OnWhatNes() no what's-new address set";
        return;
    }
    hxplatform::openUrl(address);
}

void CInfoDlg::OnBrowseBackUp() {
    if (!pathEdit) {
        return;
    }
    // The chooser runs its own event loop: the button that opened it takes
    // no second click until it has returned.
    if (browseButton) {
        browseButton->setEnabled(false);
    }
    const QString chosen = hxchooser::existingFolder(
        this, StaticTranslate::t(QStringLiteral("Backup folder")), pathEdit->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (browseButton) {
        browseButton->setEnabled(true);
    }
    setChosenBackupFolder(duCheckDir(chosen));
}

void CInfoDlg::setChosenBackupFolder(const QString& chosen) {
    if (chosen.isEmpty() || !pathEdit) {
        return;
    }
    QString path = chosen;
    // A choice of C:\Backup becomes C:/Backup/, and a path that already ends in a slash gets no
    // second one.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    pathEdit->setText(path);
}

void CInfoDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_PROMPT, false);
    }
}

void CInfoDlg::resizeEvent(QResizeEvent* event) { ASProcessResizeEvent(this, event); }
