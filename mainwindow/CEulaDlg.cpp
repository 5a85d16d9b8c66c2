/*
 * Shows the licence text and turns the user's answer into eulaResult. The constructor creates a
 * read-only text view and two buttons, then places them by hand, and a later resize places them
 * again from the new size. Accept runs OnOk, which stores 0 before the dialog ends. Reject runs
 * OnCancel, which leaves the initial -1, so a caller can read eulaResult once the dialog has
 * closed.
 */
#include "mainwindow/CEulaDlg.h"

#include "widgets/AweasomePlainTextEdit.h"

#include <QPushButton>

namespace {

const char* const kAgreement =
    "HOARDEX END-USER LICENCE AGREEMENT\n"
    "\n"
    "Please read this agreement carefully before using Hoardex. By pressing \"Accept\" you agree to be "
    "bound by its terms. If you do not agree, press \"Reject\": the program will close.\n"
    "\n"
    "1. Licence. You may install and use Hoardex on the computers you own or control, for cataloguing "
    "your own collections.\n"
    "\n"
    "2. Your data. The collections, pictures and settings you create stay yours. Hoardex keeps them on "
    "your computer and sends nothing anywhere unless you ask it to (for example a cloud backup) or a "
    "report address has been configured for error reports.\n"
    "\n"
    "3. Restrictions. You may not remove the notices of ownership from the program, nor distribute "
    "modified copies under its name.\n"
    "\n"
    "4. No warranty. Hoardex is provided \"as is\", without warranty of any kind. Keep backups of the "
    "collections that matter to you.\n"
    "\n"
    "5. Limitation of liability. To the extent the law allows, the owners of Hoardex are not liable for "
    "any loss of data, profit or other damage that arises from the use of the program.\n"
    "\n"
    "6. Termination. This licence ends when you stop using the program and delete its copies.\n";

} // namespace

QString CEulaDlg::agreementText() {
    return QString::fromUtf8(kAgreement);
}

CEulaDlg::CEulaDlg(CAppSettings* settings, QWidget* parent) : QDialog(parent), settings(settings) {
    // Equal minimum and maximum sizes stop the user from resizing the dialog.
    setMinimumSize(400, 400);
    setMaximumSize(400, 400);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    m_accept = new QPushButton(QStringLiteral("Accept"), this);
    m_accept->setFixedSize(80, 20);
    m_accept->setStyleSheet(QStringLiteral("color: black"));
    connect(m_accept, &QPushButton::clicked, this, &CEulaDlg::OnOk);
    m_reject = new QPushButton(QStringLiteral("Reject"), this);
    m_reject->setFixedSize(80, 20);
    connect(m_reject, &QPushButton::clicked, this, &CEulaDlg::OnCancel);

    m_text = new AweasomePlainTextEdit(settings, QStringLiteral("CEulaDlg"), this);
    m_text->setPlainText(agreementText());
    m_text->setReadOnly(true);
    resize(400, 400);
    // A hidden widget gets its resize event only when it is shown, so the first placement is made
    // here.
    placeChildren();
}

void CEulaDlg::placeChildren() {
    // Placed by hand from the client size: no layout.
    const int w = width();
    const int h = height();
    // At 400 x 400 the text ends at y 360 and the buttons start at y 370. Reject covers x 110 to
    // 190 and Accept 210 to 290, which leaves 20 pixels around the centre.
    m_text->setGeometry(10, 10, w - 20, h - 50);
    m_accept->move(w / 2 + 10, h - 30);
    m_reject->move(w / 2 - 90, h - 30);
}

void CEulaDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeChildren();
}

void CEulaDlg::OnOk() {
    // Set before accept(), which ends a running exec().
    eulaResult = 0;
    accept();
}

void CEulaDlg::OnCancel() {
    // Closing from the title bar also ends in reject(), so it counts as a refusal.
    reject();
}
