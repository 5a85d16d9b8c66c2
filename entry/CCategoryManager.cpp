/*
 * Shows the values of one database field as a tickable list, with round buttons to tick all,
 * untick all and open the category manager. The list widget holds the ticks, while m_catList is a
 * copy of the ticked positions that updateCatList refreshes. Button actions pass through
 * proceed(), which reports the edit and may stop the action during a mass edit. The manager itself
 * is a function registered through setManagerRunner and shared by all instances; after it has run,
 * the list is rebuilt from the field and the record.
 */
#include "entry/CCategoryManager.h"

#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"
#include "widgets/CircleButtons.h"
#include "widgets/MassEdit.h"
#include "widgets/ScreenScale.h"

#include <QDebug>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

namespace {

// A static inside the function is created on first use, so a runner can be registered even during
// static initialisation. It is empty until then, and OnDeleteCat tests for that.
CCategoryManager::ManagerRunner& managerRunner() {
    static CCategoryManager::ManagerRunner runner;
    return runner;
}

// Cells of the button row taken by Select All, Select None and Manager.
constexpr int kCells[] = {0, 2, 6};

} // namespace

void CCategoryManager::setManagerRunner(ManagerRunner runner) {
    managerRunner() = std::move(runner);
}

// Forwards to the global function of the same name; without the leading :: the call would find
// this method again and recurse.
void CCategoryManager::processCircleButtons(QList<AweasomePushButtonContainer> buttons, double scale) {
    ::processCircleButtons(std::move(buttons), scale);
}

// When the caller passes no key flag, the pointer refers to the object's own flag, so the other
// methods can dereference it without a null check.
CCategoryManager::CCategoryManager(bool* keyFlag, CDataFile* dataFile, CAppSettings* settings, int fieldIndex,
                                   QWidget* parent, double scale)
    : QWidget(parent), m_scale(scale), m_fieldIndex(fieldIndex), m_pDataFile(dataFile), m_pSettings(settings),
      m_pKeyFlag(keyFlag ? keyFlag : &m_ownKeyFlag) {
    setProperty("CCategoryManager_", true);
    // The creation order plus, minus, cog is the order of m_circleButtons, which resizeEvent pairs
    // with the cells 0, 2 and 6 of kCells.
    m_pBtnSelAll = makeButton(fa::plus, QStringLiteral("Select All"));
    connect(m_pBtnSelAll, &QToolButton::clicked, this, &CCategoryManager::OnSelAll);
    m_pBtnSelNone = makeButton(fa::minus, QStringLiteral("Select None"));
    connect(m_pBtnSelNone, &QToolButton::clicked, this, &CCategoryManager::OnSelNone);
    m_pBtnManager = makeButton(fa::cog, QStringLiteral("Manager"));
    connect(m_pBtnManager, &QToolButton::clicked, this, &CCategoryManager::OnDeleteCat);
    // Has to come after the three makeButton calls, which fill the list it works on.
    processCircleButtons(m_circleButtons, m_scale);

    m_pListWidget = new CheckBoxCEListWidget(settings, m_pKeyFlag, QStringLiteral("CCategoryManager"), this, this);
    m_pListWidget->setMovement(QListView::Static);
    m_pListWidget->setFlow(QListView::TopToBottom);
    m_pListWidget->setViewMode(QListView::ListMode);

    m_pLabelLine = new QLabel(this);
    m_pLabelLine->setProperty("asdfwefwefwfe", true);
    m_pLabelLine->setStyleSheet(QStringLiteral("QLabel[asdfwefwefwfe=true] {  border-color: #B6B6B6; }"));
}

CCategoryManager::~CCategoryManager() = default;

// Each button sits in its own host widget, and both go into m_circleButtons. resizeEvent moves and
// narrows the host, not the button.
AweasomePushButton* CCategoryManager::makeButton(fa::icon glyph, const QString& tip) {
    auto* host = new QWidget(this);
    auto* button = new AweasomePushButton(host, glyph, QColor(QStringLiteral("#B6B6B6")), 0.5, false, false);
    button->setToolTip(StaticTranslate::t(tip));
    m_circleButtons << AweasomePushButtonContainer(host, button);
    return button;
}

// ticked holds positions in values. m_catList takes it unchanged, even positions beyond the end; a
// later updateCatList rebuilds it from the rows, in ascending order.
void CCategoryManager::setCategories(QList<QString> values, QList<int> ticked, bool hideRowText) {
    m_pListWidget->clear();
    m_catList = ticked;
    QFont font = m_pListWidget->font();
    // The conversion drops the fraction: scale 1.5 gives 18 pixels, and 1.3 gives 15.
    font.setPixelSize(int(12 * m_scale));
    for (int i = 0; i < values.size(); ++i) {
        const QString text = hideRowText ? values.at(i) : values.at(i) + QStringLiteral("       ");
        auto* item = new CheckboxListWidgetItem(text);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The skip flag is lowered just for the initial tick and raised again before the item
        // joins the list.
        item->setSkipSetCheckState(false);
        item->setCheckState(ticked.contains(i) ? Qt::Checked : Qt::Unchecked, false);
        item->setSkipSetCheckState(true);
        item->setData(Qt::FontRole, font);
        m_pListWidget->addItem(item, hideRowText);
    }
}

void CCategoryManager::updateCatList() {
    m_catList.clear();
    for (int i = 0; i < m_pListWidget->count(); ++i) {
        if (m_pListWidget->item(i)->getChecked()) {
            m_catList << i;
        }
    }
}

bool CCategoryManager::proceed() {
    // Goes first because it reads the key flag, which is cleared further down, and because the
    // property tested next should reflect the mark.
    slotEditedEvent();
    // Only the exact text "true" stops the action; "true|edited" lets it continue.
    if (property("isMassEdit").toString() == QLatin1String("true")) {
        return false;
    }
    *m_pKeyFlag = false;
    return true;
}

void CCategoryManager::setAllChecked(bool checked) {
    if (!proceed()) {
        return;
    }
    // No valuesCustomChanged: the form reads the ticks when it stores.
    m_pListWidget->setCheckedAll(checked, false);
}

void CCategoryManager::OnSelAll() {
    setAllChecked(true);
}

void CCategoryManager::OnSelNone() {
    setAllChecked(false);
}

void CCategoryManager::clearAll() {
    OnSelNone();
}

void CCategoryManager::OnDeleteCat() {
    if (!proceed()) {
        return;
    }
    ManagerRunner& runner = managerRunner();
    // Returns when no runner is registered or there is no data file to work on.
    if (!runner || !m_pDataFile) {
        qDebug() << "CCategoryManager::OnDeleteCat() no category manager";
        return;
    }
    runner(m_pDataFile, m_pSettings, m_fieldIndex, parentWidget(), m_pLineData);
    // The manager may have renamed, moved or deleted values.
    m_pDataFile->localData.modified = true;
    // Checked after the run, because the manager works on the data file and the index is used on
    // the header as it is now. Without a record the list is not rebuilt.
    if (!m_pLineData || m_fieldIndex < 0 || m_fieldIndex >= m_pDataFile->doc.docHeader.size()) {
        return;
    }
    const CDataFile::sdtype& field = m_pDataFile->doc.docHeader.at(m_fieldIndex);
    QList<int> ids;
    // The ids are read again from the record, since the ticked positions from before the run may
    // no longer match the values. A record without a tag holder gives an empty list, so nothing is
    // ticked.
    if (auto* holder = static_cast<CDataFile::SDTCategorySet*>(
            m_pLineData->getFieldExt(m_fieldIndex, CDataFile::etTags, field.fieldId))) {
        ids = holder->listInt;
    }
    setCategories(field.values, ids, false);
    updateCatList();
}

// During a mass edit, marks this editor as edited only when the key flag is down; with the flag up
// the mark is the plain "true".
void CCategoryManager::slotEditedEvent() {
    if (MassEdit::inMassEdit(this)) {
        MassEdit::mark(this, *m_pKeyFlag ? QStringLiteral("true") : QStringLiteral("true|edited"));
    }
}

void CCategoryManager::ready() {
    if (MassEdit::inMassEdit(this)) {
        MassEdit::markUntouched(this);
    }
}

void CCategoryManager::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        slotEditedEvent();
    }
}

// A QWidget subclass has to draw PE_Widget itself for style sheet backgrounds and borders to show.
void CCategoryManager::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CCategoryManager::resizeEvent(QResizeEvent* event) {
    const int w = width();
    const int h = height();
    const double s = m_scale;
    // Height kept for the button row: 24 at scale 1, which leaves the list h - 30.
    const int r = int(18 * s + 6);
    m_pListWidget->setGeometry(4, 1, w - 5, h - r - 6);

    const int f = getScaleFactor();
    const double t = circleLayoutScale(s, f);
    int g = -3;
    int k = 1;
    int off = 5;
    if (t > 1.0 && t <= 1.5) {
        g = f == 75 ? -3 : -7;
        k = 4;
        off = primaryScreenAtMost(1366) ? -5 : 5;
    } else if (t > 1.5) {
        g = -9;
        k = 6;
        off = 5;
    }
    const int l = f == 75 ? 1 : 4;
    // Integer division makes a cell 17 wide before scaling.
    const int c = 120 / 7;
    for (int i = 0; i < m_circleButtons.size() && i < 3; ++i) {
        const AweasomePushButtonContainer& entry = m_circleButtons.at(i);
        if (!entry.widget || !entry.button) {
            continue;
        }
        const int cell = kCells[i];
        const int b = entry.button->width();
        // Centres the button in its cell, then scales and shifts it. At scale 1, with off 5, k 1,
        // l 4 and a button 20 wide, the cells 0, 2 and 6 give x 8, 42 and 110.
        const int x = int(((c - b) / 2 + c * cell) * s + off + k * l);
        const int y = h + g - r;
        entry.widget->move(x, y);
        // Positive when the button reaches past the right edge of the widget.
        const int over = x + b - w;
        if (over < 0 || x > w) {
            entry.widget->resize(entry.button->size());
            if (over < 0 && cell == 6) {
                // The last button leaves its cell and is aligned to the right edge when it fits.
                entry.widget->move(int(w - b * s - 3), y);
            }
        } else {
            // Narrows the host to the visible part less 2: x 42, width 20 and w 50 give over 12
            // and a host 6 wide. qMax keeps the width from going below zero.
            entry.widget->resize(qMax(b - over, 2) - 2, entry.widget->height());
        }
    }
    // At scale 1 the line is at h - 29, directly below the last row of pixels of the list.
    m_pLabelLine->setGeometry(l, int(h - 1 - 28 * s), w - l - 5, 1);
    QWidget::resizeEvent(event);
}
