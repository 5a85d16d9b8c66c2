/*
 * Edits a bounded list of strings: text from the combo box is appended, and the current row can be
 * deleted or moved to the top. The button slots first pass proceed(), which updates the mass-edit
 * mark and can stop the action, then change the list. Changes in the number of rows are followed
 * by updateStates(), which keeps the buttons in line with it. The mark is held by this widget and
 * handed on to the combo box and the list when painting.
 */
#include "entry/CSLManager.h"

#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/CComboBox.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CLineEdit.h"
#include "widgets/MassEdit.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include "settings/ProgramText.h"

CSLManager::CSLManager(bool* keyFlag, QWidget* parent, int maxCount, CStorage* storage, CAppSettings* settings,
                       QWidget* parentDlg, double scale)
    : QWidget(parent), m_dScale(scale), m_pParentDlg(parentDlg), m_nMaxCount(maxCount), m_pKeyFlag(keyFlag),
      m_pStorage(storage), m_pSettings(settings) {
    // Vertical distance between the buttons: at scale 1 they sit at y = 4, 29, 54 and 79, with
    // "Clear" above "Move to First" although it is created last.
    const int k = int(25 * scale);
    m_pAddButton = makeButton(QStringLiteral("Add"), QStringLiteral("edit-add12.png"), 4);
    connect(m_pAddButton, &QPushButton::clicked, this, &CSLManager::OnAdd);
    m_pDelButton = makeButton(QStringLiteral("Del"), QStringLiteral("remove12.png"), k + 4);
    connect(m_pDelButton, &QPushButton::clicked, this, &CSLManager::OnDelete);
    m_pMoveFirstButton = makeButton(QStringLiteral("Move to First"), QStringLiteral("nav-left12.png"), 3 * k + 4);
    connect(m_pMoveFirstButton, &QPushButton::clicked, this, &CSLManager::OnMoveFirst);
    m_pClearButton = makeButton(QStringLiteral("Clear"), QStringLiteral("delete-all12.png"), 2 * k + 4);
    connect(m_pClearButton, &QPushButton::clicked, this, &CSLManager::OnClearAll);
    // With a single string "Del" already does all that clearing would, and there is nothing to
    // reorder.
    if (m_nMaxCount == 1) {
        m_pClearButton->hide();
        m_pMoveFirstButton->hide();
    }

    m_pCombo = new CComboBox(false, QStringLiteral("CSLManager"), settings, keyFlag, this, this);
    m_pCombo->move(int(26 * scale + 4), 4);
    m_pCombo->setEditable(true);
    if (m_pCombo->innerLineEdit()) {
        m_pCombo->innerLineEdit()->setReadOnly(false);
    }

    m_pList = new CEListWidget(settings, QStringLiteral("CSLManager"), keyFlag, this, this);
    m_pList->setMovement(QListView::Static);
    m_pList->setFlow(QListView::TopToBottom);
    m_pList->setViewMode(QListView::ListMode);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setResizeMode(QListView::Adjust);
    m_pList->move(int(26 * scale + 4), int(25 * scale + 4));
    // Needs the list and all four buttons, so it comes after their creation.
    updateStates();
}

// The tip is the untranslated text; y is taken as final pixels, already scaled by the caller.
// Without settings the button has no icon.
QPushButton* CSLManager::makeButton(const QString& tip, const QString& icon, int y) {
    const int b = int(20 * m_dScale);
    auto* button = new QPushButton(this);
    button->setToolTip(StaticTranslate::t(tip));
    button->resize(b, b);
    button->move(4, y);
    if (m_pSettings) {
        button->setIcon(QIcon(m_pSettings->imagesPath + icon));
    }
    return button;
}

QStringList CSLManager::strings() const {
    QStringList out;
    for (int i = 0; i < m_pList->count(); ++i) {
        out << m_pList->item(i)->text();
    }
    return out;
}

// Must run after every change in the number of rows, since nothing here listens to the list
// itself.
void CSLManager::updateStates() {
    const int count = m_pList->count();
    m_pAddButton->setEnabled(count < m_nMaxCount);
    const bool any = count > 0;
    m_pDelButton->setEnabled(any);
    m_pClearButton->setEnabled(any);
    m_pMoveFirstButton->setEnabled(any);
}

void CSLManager::slotEditedEvent() {
    if (m_pKeyFlag && MassEdit::inMassEdit(this)) {
        MassEdit::mark(this, *m_pKeyFlag ? QStringLiteral("true") : QStringLiteral("true|edited"));
    }
}

// Returns false when the key is held in a mass edit: the click then only resets the mark to "true"
// and the list must stay as it is. Otherwise the flag is cleared and the action goes on. Without a
// flag there is no marking and the action is always allowed.
bool CSLManager::proceed() {
    if (!m_pKeyFlag) {
        return true;
    }
    slotEditedEvent();
    if (property("isMassEdit").toString() == QLatin1String("true")) {
        return false;
    }
    *m_pKeyFlag = false;
    return true;
}

void CSLManager::OnAdd() {
    if (!proceed()) {
        return;
    }
    if (m_pList->count() < m_nMaxCount) {
        // Outer blanks are dropped and inner runs become one space, so "  a   b " is added as "a
        // b". Blank text is ignored without a message; a string already in the list is added
        // again.
        const QString text = m_pCombo->currentText().simplified();
        if (!text.isEmpty()) {
            m_pList->addItem(text);
            // The new row becomes current, so "Del" and "Move to First" act on it next.
            m_pList->setCurrentRow(m_pList->count() - 1);
        }
    } else {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("You have added max number of strings!"), m_pSettings,
                                        m_pParentDlg);
    }
    updateStates();
    update();
}

void CSLManager::OnDelete() {
    if (!proceed()) {
        return;
    }
    const int answer = CInfoDlgWin::showAskMessageBox(
        t("Question"), t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to Delete selected string?"),
        m_pSettings, m_pParentDlg, nullptr, false);
    // 0 is the confirming answer; any other leaves the list alone.
    if (answer == 0) {
        const int row = m_pList->currentRow();
        if (row >= 0 && row < m_pList->count()) {
            // takeItem() gives up the list's ownership, so the item has to be deleted here. With
            // no current row the index is -1 and nothing is removed.
            delete m_pList->takeItem(row);
        }
    }
    updateStates();
    update();
}

void CSLManager::OnMoveFirst() {
    if (!proceed()) {
        return;
    }
    const int row = m_pList->currentRow();
    if (row > 0 && row < m_pList->count()) {
        // The taken item goes straight back in and must not be deleted. Row 0 needs no move.
        QListWidgetItem* item = m_pList->takeItem(row);
        m_pList->insertItem(0, item);
    }
    if (m_pList->count() > 0) {
        m_pList->setCurrentRow(0);
    }
}

void CSLManager::OnClearAll() {
    if (!proceed()) {
        return;
    }
    const int answer = CInfoDlgWin::showAskMessageBox(
        t("Question"), t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to Clear List?"), m_pSettings,
        m_pParentDlg, nullptr, false);
    if (answer == 0) {
        // clearAll() calls proceed() again, as it can also be called without the question.
        clearAll();
    }
}

void CSLManager::clearAll() {
    if (!proceed()) {
        return;
    }
    m_pList->clear();
    updateStates();
    update();
}

void CSLManager::resizeEvent(QResizeEvent* event) {
    const double s = m_dScale;
    const double w = width();
    const double h = height();
    // Both widths come to w - 36 * s. At scale 1 a 200 x 150 widget gets a 164 x 115 list at (30,
    // 29), which leaves 6 pixels free at the right and bottom.
    m_pList->resize(int(w - 80 * s + 44 * s), int(h - 10 * s - 25 * s));
    m_pCombo->resize(int(w - 80 * s + 44 * s), int(22 * s));
    QWidget::resizeEvent(event);
}

// A left press on the widget's own area changes the mark but not the list.
void CSLManager::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        slotEditedEvent();
    }
}

void CSLManager::paintEvent(QPaintEvent*) {
    const QString own = property("isMassEdit").toString();
    for (QWidget* child : {static_cast<QWidget*>(m_pCombo), static_cast<QWidget*>(m_pList)}) {
        // Only a differing child is restyled, because setting a style sheet causes another
        // repaint.
        if (child->property("isMassEdit").toString() != own) {
            child->setProperty("isMassEdit", property("isMassEdit"));
            child->setStyleSheet(child->styleSheet());
        }
    }
    // A QWidget subclass with its own paintEvent has to draw its style sheet background and border
    // itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
