/*
 * Builds the program's modal prompts from one frame and one content widget and turns the button
 * pressed into a return code. makeBox() creates the pair on the heap, a show function then moves,
 * hides, renames or adds controls, and run() waits for the answer and deletes the frame. Prompts
 * that must also read a check box, an edit or radio buttons call exec() themselves, because those
 * controls die with the frame. Confirming gives 0, a further choice gives 1, and cancelling or
 * losing the frame gives -1, with additions noted at the prompts concerned.
 */
#include "widgets/CInfoDlgWin.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/CInfoDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include "settings/ProgramText.h"

namespace {
QUrl& whatsNew() {
    // One address is shared by all boxes. It starts out empty, and until it is set the what's-new
    // button only logs a message.
    static QUrl address;
    return address;
}

void styleAs(CInfoDlg* content, QWidget* widget, WidgetType kind) {
    if (content->settings && content->settings->style) {
        content->settings->style->setWidgetStyle(widget, DLG_PROMPT, kind);
    }
    // The theme's sheet has to be in place first, since the scaled font rule is appended to it.
    // Widgets other than buttons get no font rule here.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        content->scaleButtonText(button);
    }
}

// "Do not ask me again", placed above the buttons.
AweasomeCheckBox* addDontAskBox(CInfoDlg* content) {
    auto* box = new AweasomeCheckBox(t("Do not ask me again"), content);
    // The box's transparent background leaves the platform's indicator
    // without an outline on the white box: it is drawn here.
    box->setStyleSheet(QStringLiteral("AweasomeCheckBox {") + content->fontRule() +
                       QStringLiteral("} AweasomeCheckBox::indicator { width: 12px; height: 12px; "
                                      "border: 1px solid #8A8A8A; background: white; } "
                                      "AweasomeCheckBox::indicator:checked { background: #4FADD8; }"));
    // At scale 1 a box 400 wide gives (400 - 30 - 345) / 2 = 12, and one 500 wide gives 62. The
    // row is 30 pixels above the Ok button, at y 170, so the button must already have its final
    // height position.
    const int x = (content->boxW() - 30 - 3 * content->sc(115)) / 2;
    box->move(x, int(content->okButton->y() - 30 * content->scale));
    return box;
}

// A text longer than the box's label (a long list of names) scrolls in
// the label's place instead of running out of the box.
void scrollLongText(CInfoDlg* content) {
    QLabel* label = content->textLabel;
    // The wrapped height depends on the text and the label's width, so both must be final before
    // this call. At scale 1 in a box 400 wide the label measures 368 x 150, and a text that fits
    // leaves it untouched.
    if (label->heightForWidth(label->width()) <= label->height()) {
        return;
    }
    auto* area = new QScrollArea(content);
    area->setObjectName(QStringLiteral("textScroll"));
    area->setGeometry(label->geometry());
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    // The box paints its own background: the area and its text stay clear.
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label and controls its geometry from here on.
    // content->textLabel still points to it, but moving or resizing it directly no longer places
    // the text in the box.
    area->setWidget(label);
    area->show();
}

// A margin typed by the user: the C locale first, then the user's; a text
// that is no number keeps the old value.
double marginFrom(const QString& text, double old) {
    bool ok = false;
    // Trying the C locale first settles texts such as 1.234: it is read as a little over one, even
    // where the user's locale uses the dot to group thousands. A decimal comma, as in 12,5, fails
    // here and is left to the user's locale.
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok) {
        value = QLocale().toDouble(text.trimmed(), &ok);
    }
    return ok ? value : old;
}
} // namespace

CInfoDlgWin::CInfoDlgWin(CAppSettings* settings, QWidget* parent, double scale, int width) : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    setProperty("CInfoDlgWin_", true);
    // The content is a child of the frame and is deleted with it. Its constructor already sizes,
    // titles and places this frame, so the frame must be usable as a widget by now.
    content = new CInfoDlg(settings, this, scale, width);
}

CInfoDlgWin::~CInfoDlgWin() = default;

QUrl CInfoDlgWin::whatsNewAddress() { return whatsNew(); }

void CInfoDlgWin::setWhatsNewAddress(const QUrl& address) { whatsNew() = address; }

void CInfoDlgWin::cancelButtonOkCancelApperCase() {
    if (!content) {
        return;
    }
    for (QPushButton* button : {content->okButton, content->cancelButton}) {
        if (button) {
            button->setProperty("theUpperCase2", false);
        }
    }
}

int CInfoDlgWin::run(CInfoDlgWin* frame) {
    // Takes over the frame, which must come from new and must not be used by the caller
    // afterwards. If the frame is destroyed during exec(), the pointer turns null, and neither the
    // content nor the frame may be touched.
    QPointer<CInfoDlgWin> guard(frame);
    frame->exec();
    if (!guard) {
        // The parent went away while the box was open.
        return -1;
    }
    // Copied before the delete, because the content goes away with the frame.
    const int result = frame->content->result;
    delete frame;
    return result;
}

CInfoDlgWin* CInfoDlgWin::makeBox(CAppSettings* settings, QWidget* parent, int width, const QString& title,
                                  const QString& text, double scale) {
    auto* frame = new CInfoDlgWin(settings, parent, scale, width);
    // Set after construction, since the content's initStyle() has just given the frame the title
    // "Information".
    frame->setWindowTitle(title);
    frame->content->textLabel->setText(text);
    return frame;
}

int CInfoDlgWin::showInfoMessageBox(const QString& title, const QString& text, CAppSettings* settings,
                                    QWidget* parent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, text);
    CInfoDlg* c = frame->content;
    // With Cancel hidden, Ok moves to the middle: at scale 1 from x 210 to 160, and with its width
    // of 80 it is centred in 400 pixels.
    c->okButton->move(int(c->okButton->x() - 50 * c->scale), c->okButton->y());
    c->cancelButton->hide();
    scrollLongText(c);
    return run(frame);
}

int CInfoDlgWin::showAskMessageBox(const QString& title, const QString& text, CAppSettings* settings,
                                   QWidget* parent, bool* dontAsk, bool placeOverParent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, text);
    CInfoDlg* c = frame->content;
    AweasomeCheckBox* dontAskBox = addDontAskBox(c);
    c->okButton->setText(t("Yes"));
    c->cancelButton->setText(t("No"));
    if (placeOverParent && parent) {
        // Replaces the position chosen by initStyle(). The box is centred across the parent and
        // its lower edge meets the parent's middle: for a parent of 1000 x 800 and a box of 400 x
        // 230 the offset is (300, 170), ending at y 400.
        frame->move(parent->mapToGlobal(
            QPoint(parent->width() / 2 - frame->width() / 2, parent->height() / 2 - frame->height())));
    }
    if (!dontAsk) {
        dontAskBox->hide();
    }
    QPointer<AweasomeCheckBox> box(dontAskBox);
    QPointer<CInfoDlgWin> guard(frame);
    frame->exec();
    int result = -1;
    if (guard) {
        result = c->result;
        // The tick is handed back whichever button closed the box, so a caller gets it together
        // with a No as well. It must be read before the frame is deleted.
        if (dontAsk && box) {
            *dontAsk = box->isChecked();
        }
        delete frame;
    }
    if (parent) {
        parent->show();
    }
    return result;
}

int CInfoDlgWin::showAskMessageBoxYesNoCancel(const QString& title, const QString& text, CAppSettings* settings,
                                              QWidget* parent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, text);
    CInfoDlg* c = frame->content;
    c->okButton->hide();
    c->cancelButton->hide();
    // The hidden Ok button still serves as the template for the size and height of the three new
    // buttons.
    const int bw = c->okButton->width();
    const int okY = c->okButton->y();
    // At scale 1 this is (400 - 240 - 20) / 2 = 70, which puts the buttons at x 70, 160 and 250.
    // The last one ends at 330 and leaves the same 70 on the right.
    const int z = (frame->width() - 3 * bw - 20) / 2;
    struct Choice {
        const char* text;
        WidgetType kind;
        void (CInfoDlg::*slot)();
    };
    // OnMidle gives 1; a closed box keeps the content's initial -1.
    const Choice choices[3] = {{"Yes", WT_OK_BUTTON, &CInfoDlg::OnOk},
                               {"No", WT_OK_BUTTON, &CInfoDlg::OnMidle},
                               {"Cancel", WT_CANCEL_BUTTON, &CInfoDlg::OnCancel}};
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = c->makeButton(t(choices[i].text), choices[i].slot);
        // The object name keeps the untranslated word, so the button can be found by name in any
        // interface language.
        button->setObjectName(QString::fromLatin1(choices[i].text));
        button->resize(c->okButton->size());
        button->move(z + i * (bw + 10), okY);
        styleAs(c, button, choices[i].kind);
        button->show();
    }
    return run(frame);
}

int CInfoDlgWin::showAskBokupFolder(const QString& title, CAppSettings* settings, QWidget* parent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, t("Backup folder"));
    CInfoDlg* c = frame->content;
    // The text shrinks to a strip from y 30 to 70 at scale 1, which frees the row below it for the
    // path edit and the browse button.
    c->textLabel->move(c->textLabel->x(), c->sc(30));
    c->textLabel->resize(c->sc(380), c->sc(40));

    c->pathEdit = new QLineEdit(c);
    c->pathEdit->move(c->sc(10), c->sc(70));
    c->pathEdit->resize(c->sc(290), c->sc(22));
    c->pathEdit->setText(settings ? settings->backupFolder : QString());
    styleAs(c, c->pathEdit, WT_EDIT);
    // Works on the sheet the theme has just set, so it has to follow styleAs(), which scales the
    // text of buttons only.
    c->pathEdit->setStyleSheet(c->scaledFontSheet(c->pathEdit->styleSheet()));

    // Stored in the content because OnBrowseBackUp() disables this button while the folder chooser
    // is open and writes the choice to pathEdit.
    c->browseButton = c->makeButton(QStringLiteral("..."), &CInfoDlg::OnBrowseBackUp);
    c->browseButton->resize(c->okButton->size());
    c->browseButton->move(c->sc(310), c->sc(70));
    styleAs(c, c->browseButton, WT_BUTTON);

    c->okButton->setText(t("Yes"));
    c->cancelButton->setText(t("No"));
    QPointer<QLineEdit> edit(c->pathEdit);
    QPointer<CInfoDlgWin> guard(frame);
    frame->exec();
    if (!guard) {
        return -1;
    }
    const int result = c->result;
    // The folder is stored on Yes alone. A path picked with the browse button and then declined is
    // lost with the edit.
    if (result == 0 && settings && edit) {
        settings->backupFolder = edit->text();
    }
    delete frame;
    return result;
}

int CInfoDlgWin::showAskPageSettings(const QString& title, CAppSettings* settings, QWidget* parent,
                                     QPrinter* printer) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, QString());
    CInfoDlg* c = frame->content;
    c->okButton->setText(t("Ok"));
    c->cancelButton->setText(t("Cancel"));

    struct MarginRow {
        const char* label;
        int x;
        int labelY;
        // Points straight at the setting, so the same table fills the edits and takes the typed
        // values back. Without settings the pointers lead to the local dummies, and the values end
        // with this call.
        double* margin;
    };
    double dummy[4] = {0, 0, 0, 0};
    const MarginRow rows[4] = {
        {"Left", 20, 72, settings ? &settings->marginLeft : &dummy[0]},
        {"Right", 260, 72, settings ? &settings->marginRight : &dummy[1]},
        {"Top", 140, 22, settings ? &settings->marginTop : &dummy[2]},
        {"Bottom", 140, 122, settings ? &settings->marginBottom : &dummy[3]},
    };
    QLineEdit* edits[4] = {};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(t(rows[i].label), c);
        label->move(c->sc(rows[i].x), c->sc(rows[i].labelY));
        label->setStyleSheet(c->fontRule());
        edits[i] = new QLineEdit(QString::number(*rows[i].margin, 'g', 6), c);
        // Each edit is placed 18 units under its label, before scaling: the label of the left
        // margin at y 72 has its edit at y 90.
        edits[i]->move(c->sc(rows[i].x), c->sc(rows[i].labelY + 18));
        edits[i]->resize(c->sc(120), c->sc(22));
        edits[i]->setStyleSheet(c->fontRule());
    }
    auto* orientation = new QLabel(t("Orientation"), c);
    orientation->move(c->sc(20), c->sc(122));
    orientation->setStyleSheet(c->fontRule());
    auto* portrait = new QRadioButton(t("Portrait"), c);
    portrait->move(c->sc(20), c->sc(140));
    auto* landscape = new QRadioButton(t("Landscape"), c);
    landscape->move(c->sc(20), c->sc(163));
    for (QRadioButton* radio : {portrait, landscape}) {
        radio->setStyleSheet(c->fontRule() + QStringLiteral(" background:transparent;"));
    }
    // Without a printer the dialog starts on portrait, and the choice made is not kept anywhere.
    const bool isPortrait = !printer || printer->pageLayout().orientation() == QPageLayout::Portrait;
    portrait->setChecked(isPortrait);
    landscape->setChecked(!isPortrait);

    QPointer<CInfoDlgWin> guard(frame);
    frame->exec();
    if (!guard) {
        return -1;
    }
    const int result = c->result;
    // Nothing changes unless the user confirms.
    if (result == 0) {
        // Only the orientation goes to the printer here; the margins are written to the settings.
        if (printer) {
            printer->setPageOrientation(portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
        }
        for (int i = 0; i < 4; ++i) {
            *rows[i].margin = marginFrom(edits[i]->text(), *rows[i].margin);
        }
    }
    delete frame;
    return result;
}

int CInfoDlgWin::showAskMessagePrint(CAppSettings* settings, QWidget* parent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, t("Question"), t("Print Items:"));
    CInfoDlg* c = frame->content;
    c->okButton->setText(t("Selected"));
    c->cancelButton->setText(t("Visible"));
    // Preset so that three endings stay distinct: Selected gives 0, Visible gives -1 through
    // OnCancel(), and closing the box without a choice leaves -2. Callers must not treat every
    // negative value as a cancel.
    c->result = -2;
    return run(frame);
}

int CInfoDlgWin::showAskMessageUpdate(const QString& title, const QString& text, CAppSettings* settings,
                                      QWidget* parent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, text);
    CInfoDlg* c = frame->content;
    c->okButton->setText(t("Yes"));
    c->cancelButton->setText(t("No"));
    QPushButton* download = c->makeButton(t("Download"), &CInfoDlg::OnDownload);
    download->resize(c->okButton->size());
    // Download goes in the middle, one row above the others: at scale 1 x is (400 - 80) / 2 = 160
    // and y is 230 - 20 - 20 - 20 = 170, with Yes and No at y 200. It returns 1.
    download->move((frame->width() - download->width()) / 2,
                   int(frame->height() - download->height() - c->okButton->height() - 20 * c->scale));
    styleAs(c, download, WT_OK_BUTTON);
    download->show();
    return run(frame);
}

int CInfoDlgWin::showAskAddUserFiles(const QString& title, const QString& text, CAppSettings* settings,
                                     QWidget* parent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 500, title, text);
    CInfoDlg* c = frame->content;
    c->okButton->hide();
    c->cancelButton->hide();
    AweasomeCheckBox* dontAskBox = addDontAskBox(c);
    const int bw = c->sc(115);
    const int okY = c->okButton->y();
    // At scale 1 this is (500 - 30 - 345) / 2 = 62, and the buttons start at x 62, 187 and 312.
    const int z = (frame->width() - 30 - 3 * bw) / 2;
    struct Choice {
        const char* text;
        WidgetType kind;
        void (CInfoDlg::*slot)();
    };
    const Choice choices[3] = {{"Shortcut", WT_OK_BUTTON, &CInfoDlg::OnOk},
                               {"Copy", WT_OK_BUTTON, &CInfoDlg::OnMidle},
                               {"Close", WT_CANCEL_BUTTON, &CInfoDlg::OnCancel}};
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = c->makeButton(t(choices[i].text), choices[i].slot);
        button->resize(bw, c->sc(20));
        button->move(z + i * (bw + 10), okY);
        styleAs(c, button, choices[i].kind);
    }
    dontAskBox->move(z, int(okY - 30 * c->scale));

    QPointer<AweasomeCheckBox> box(dontAskBox);
    QPointer<CInfoDlgWin> guard(frame);
    frame->exec();
    if (!guard) {
        return -1;
    }
    int result = c->result;
    // The tick is packed into the return code: Shortcut gives 0 or 100, Copy 1 or 101. Close stays
    // -1 even with the box ticked, so a caller can test for a negative value first.
    if (result >= 0 && box && box->isChecked()) {
        result += 100;
    }
    delete frame;
    return result;
}

int CInfoDlgWin::showAskMessageUpdateInfo(const QString& title, const QString& text, CAppSettings* settings,
                                          QWidget* parent) {
    CInfoDlgWin* frame = makeBox(settings, parent, 500, title, text);
    CInfoDlg* c = frame->content;
    c->okButton->hide();
    c->cancelButton->hide();
    const int bw = c->sc(115);
    const int okY = c->okButton->y();
    // At scale 1 the gap is (500 - 80 - 345) / 2, cut to 37. The buttons start at x 40, 192 and
    // 344, and the last ends at 459, which leaves about the same 40 on the right.
    const int gap = int((frame->width() - 80 - 3 * bw) * 0.5);
    struct Choice {
        const char* text;
        WidgetType kind;
        void (CInfoDlg::*slot)();
    };
    // What's New? leaves the box open and result unchanged, so this prompt ends with 0 for the
    // manual download or -1 for closing.
    const Choice choices[3] = {{"Manual Download", WT_OK_BUTTON, &CInfoDlg::OnOk},
                               {"What's New?", WT_OK_BUTTON, &CInfoDlg::OnWhatNes},
                               {"Close", WT_CANCEL_BUTTON, &CInfoDlg::OnCancel}};
    for (int i = 0; i < 3; ++i) {
        QPushButton* button = c->makeButton(t(choices[i].text), choices[i].slot);
        button->resize(bw, c->sc(20));
        button->move(40 + i * (bw + gap), okY);
        styleAs(c, button, choices[i].kind);
    }
    return run(frame);
}

namespace {
void shapeCustomBox(CInfoDlg* c, const QString& okText, const QString& cancelText) {
    // Both buttons grow by 30 pixels for the caller's own texts. Cancel also moves 40 to the left,
    // so its wider right edge stays clear of Ok: at scale 1 Cancel covers x 70 to 180 and Ok 210
    // to 320.
    c->okButton->resize(c->okButton->width() + 30, c->okButton->height());
    c->cancelButton->move(c->cancelButton->x() - 40, c->cancelButton->y());
    c->cancelButton->resize(c->cancelButton->width() + 30, c->cancelButton->height());
    c->okButton->setText(okText);
    c->cancelButton->setText(cancelText);
}
} // namespace

int CInfoDlgWin::showCustomMessageBox(const QString& title, const QString& text, const QString& okText,
                                      CAppSettings* settings, const QString& picturePath, QWidget* parent,
                                      const QString& cancelText) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, text);
    CInfoDlg* c = frame->content;
    shapeCustomBox(c, okText, cancelText.isEmpty() ? t("Ok") : cancelText);
    if (!picturePath.isEmpty()) {
        auto* picture = new QLabel(c);
        picture->setPixmap(QPixmap(picturePath));
        picture->setAlignment(Qt::AlignCenter);
        picture->move(c->sc(10), c->sc(25));
        picture->resize(c->sc(380), c->sc(102));
        picture->setStyleSheet(QStringLiteral("QWidget, QLabel { background:transparent; border: none; }"));
        // The text moves under the picture and takes y 125 to 185 at scale 1, above the buttons at
        // 200. This depends on the path being given, not on the file loading: an unreadable
        // picture leaves its area blank.
        c->textLabel->move(c->textLabel->x(), c->sc(125));
        c->textLabel->resize(c->sc(380), c->sc(60));
    }
    return run(frame);
}

int CInfoDlgWin::showCustomMessageBox(const QString& title, const QString& text, const QString& okText,
                                      CAppSettings* settings, QWidget* parent, const QString& cancelText) {
    CInfoDlgWin* frame = makeBox(settings, parent, 400, title, text);
    shapeCustomBox(frame->content, okText, cancelText.isEmpty() ? t("Cancel") : cancelText);
    // The answer is 0 for the button with okText and -1 for the other one or a closed box.
    return run(frame);
}
