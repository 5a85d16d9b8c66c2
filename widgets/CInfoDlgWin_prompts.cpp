// The input prompts of the message-box frame: password, change of password,
// filter name, name and search text.
#include "widgets/CInfoDlgWin.h"

#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CPasswordLineEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include "settings/ProgramText.h"

namespace {
// Styles a field as an edit of the prompts, with its font scaled.
void styleField(CInfoDlg* c, QLineEdit* edit, bool scaleFont = true) {
    // Without settings or a style the field keeps the look Qt gives it; only the font step below
    // still applies.
    if (c->settings && c->settings->style) {
        c->settings->style->setWidgetStyle(edit, DLG_PROMPT, WT_EDIT);
    }
    // Must follow the style call, because it works on the sheet that call has just set. The search
    // prompt turns it off, as its frame runs at scale 1.0.
    if (scaleFont) {
        edit->setStyleSheet(c->scaledFontSheet(edit->styleSheet()));
    }
}

// The label moved up for a field below it.
void placeLabel(CInfoDlg* c, int height) {
    // The label ends where the first field begins: 30 + 40 = 70 for the single-field prompts, 30 +
    // 25 = 55 for the password change. Changing one of these numbers means changing the field's y
    // as well.
    c->textLabel->move(c->textLabel->x(), c->sc(30));
    c->textLabel->resize(c->sc(380), c->sc(height));
}

QLineEdit* addLineEdit(CInfoDlg* c, const QString& text) {
    auto* edit = new QLineEdit(text, c);
    edit->move(c->sc(10), c->sc(70));
    edit->resize(c->sc(380), c->sc(22));
    styleField(c, edit);
    return edit;
}

// Runs the box; the frame stays alive for reading when the result is
// returned through `alive`.
int exec(CInfoDlgWin* frame, bool& alive) {
    // The frame can be destroyed while its modal loop runs, for instance together with its parent.
    // The guard then turns null, the result is -1, and the caller must neither read the fields nor
    // delete the frame.
    QPointer<CInfoDlgWin> guard(frame);
    frame->exec();
    alive = !guard.isNull();
    return alive ? frame->getContent()->result : -1;
}

// Shared body of the two name prompts. title and text are untranslated keys that go through t();
// name fills the field at the start and is overwritten only on result 0, so a cancelled prompt
// leaves it as it was.
int askName(CAppSettings* settings, QString& name, QWidget* parent, const char* title, const char* text) {
    auto* frame = new CInfoDlgWin(settings, parent, 0, 400);
    CInfoDlg* c = frame->getContent();
    frame->setWindowTitle(t(title));
    c->textLabel->setText(t(text));
    placeLabel(c, 40);
    QLineEdit* edit = addLineEdit(c, name);
    // The buttons come first in the focus chain: without this the typed
    // name would go to a button.
    edit->setFocus(Qt::OtherFocusReason);
    bool alive = false;
    const int result = exec(frame, alive);
    // The text has to be read before the frame is deleted below.
    if (alive && result == 0) {
        name = edit->text();
    }
    // A frame that died during the modal loop must not be deleted a second time.
    if (alive) {
        delete frame;
    }
    return result;
}
} // namespace

// The field is a plain QLineEdit, so unlike the fields of the password change it takes any
// character. It starts empty: the value passed in password is not shown.
int CInfoDlgWin::showReqPasswordDlg(CAppSettings* settings, QString& password, QWidget* parent) {
    auto* frame = new CInfoDlgWin(settings, parent, 0, 400);
    CInfoDlg* c = frame->content;
    frame->setWindowTitle(t("Password request"));
    c->textLabel->setText(t("File is password protected") + QStringLiteral("\r\n") +
                          t("Please enter your password:"));
    placeLabel(c, 40);
    QLineEdit* edit = addLineEdit(c, QString());
    edit->setEchoMode(QLineEdit::Password);
    // The buttons come first in the focus chain: without this the typed
    // password would go to a button.
    edit->setFocus(Qt::OtherFocusReason);
    bool alive = false;
    // The :: is needed: inside a member function a bare exec would find the frame's own exec, not
    // the guarded helper above.
    const int result = ::exec(frame, alive);
    if (alive && result == 0) {
        password = edit->text();
    }
    if (alive) {
        delete frame;
    }
    return result;
}

// Hands back the three texts as typed. Nothing here compares the new password with the repeated
// one or checks the old one, so that is up to the caller.
int CInfoDlgWin::showReqNewPasswordDlg(CAppSettings* settings, QString& oldPassword, QString& newPassword,
                                       QString& repeatedPassword, QWidget* parent) {
    auto* frame = new CInfoDlgWin(settings, parent, 0, 400);
    frame->cancelButtonOkCancelApperCase();
    CInfoDlg* c = frame->content;
    frame->setWindowTitle(t("Change Password"));
    c->textLabel->setText(t("Your old password:"));
    placeLabel(c, 25);

    QString* values[3] = {&oldPassword, &newPassword, &repeatedPassword};
    // Unscaled positions that interlock with captionY: each caption is 25 high and ends where its
    // field starts, 90 + 25 = 115 and 140 + 25 = 165.
    const int fieldY[3] = {55, 115, 165};
    CPasswordLineEdit* fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        fields[i] = new CPasswordLineEdit(settings, c);
        fields[i]->resize(c->sc(380), c->sc(22));
        fields[i]->move(c->sc(10), c->sc(fieldY[i]));
        fields[i]->setEchoMode(QLineEdit::Password);
        // Setting the text from code does not pass through the key filter, so a value handed in by
        // the caller appears unchanged.
        fields[i]->setText(*values[i]);
        styleField(c, fields[i]);
    }
    const char* const captions[2] = {"New password:", "Repeat password:"};
    const int captionY[2] = {90, 140};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(t(captions[i]), c);
        label->move(c->sc(10), c->sc(captionY[i]));
        label->resize(c->sc(380), c->sc(25));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(c->fontRule());
    }
    fields[0]->setFocus(Qt::OtherFocusReason);
    bool alive = false;
    const int result = ::exec(frame, alive);
    // The three values change together or not at all.
    if (alive && result == 0) {
        for (int i = 0; i < 3; ++i) {
            *values[i] = fields[i]->text();
        }
    }
    if (alive) {
        delete frame;
    }
    return result;
}

// Ok with an empty field still gives 0 here, so the caller has to test the name itself.
int CInfoDlgWin::showReqFilterNameDlg(CAppSettings* settings, QString& name, QWidget* parent) {
    return askName(settings, name, parent, "New Filter", "Enter new filter name");
}

int CInfoDlgWin::showEnterNameDlg(CAppSettings* settings, QString& name, QWidget* parent) {
    const int result = askName(settings, name, parent, "Edit name", "Enter new name");
    // Only a confirmed empty name becomes 101. A cancelled prompt stays -1 even when the name
    // passed in was empty.
    return result == 0 && name.isEmpty() ? 101 : result;
}

int CInfoDlgWin::showReqSearchDlg(CAppSettings* settings, QString& text, QStringList categories, int& index,
                                  QWidget* parent) {
    // Always plain pixels, whatever the interface scale.
    auto* frame = new CInfoDlgWin(settings, parent, 1.0, 400);
    CInfoDlg* c = frame->content;
    frame->setWindowTitle(t("Search"));
    c->textLabel->setText(t("Enter search text and category"));
    placeLabel(c, 40);
    auto* edit = new QLineEdit(c);
    // Raw numbers match the scale of 1.0 given to the frame. The combo below is centred in the
    // width of 400: 125 + 150 + 125.
    edit->move(10, 70);
    edit->resize(380, 22);
    styleField(c, edit, false);

    auto* combo = new AweasomeComboBox(false, QStringLiteral("CInfoDlgWin"), settings, c);
    combo->move(125, 102);
    combo->resize(150, 22);
    combo->insertItems(combo->count(), categories);
    // Comes after the items are inserted, since only an existing entry can be selected.
    combo->setCurrentIndex(index);
    if (settings && settings->style) {
        settings->style->setWidgetStyle(combo, DLG_PROMPT, WT_COMBO);
    }
    combo->updateStyle();

    bool alive = false;
    const int result = ::exec(frame, alive);
    if (alive && result == 0) {
        index = combo->currentIndex();
        text = edit->text();
    }
    if (alive) {
        delete frame;
    }
    return result;
}
