/*
 * Extends the list widget with mass-edit marking, scroll limits and keyboard handling for items
 * laid out in rows. A press updates the owner's mark before the base class handles it, and arrow
 * keys report the row position through signals. Layout requests and removed children are also
 * turned into signals, sent before the base class sees the event.
 */
#include "widgets/CEListWidget.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

CEListWidget::CEListWidget(CAppSettings* settings, QString parentClassName, bool* massEditFlag,
                           QWidget* parent, QWidget* owner)
    : AweasomeListWidget(settings, std::move(parentClassName), parent),
      massEditFlag(massEditFlag),
      owner(owner ? owner : this) {
    init();
}

CEListWidget::CEListWidget(CAppSettings* settings, QString parentClassName, QWidget* parent)
    : AweasomeListWidget(settings, std::move(parentClassName), parent) {
    init();
}

// Called from both constructors. Here parentClassName names the member; inside a constructor it
// would be the parameter, already moved from.
void CEListWidget::init() {
    setProperty("CEListWidget_", true);
    defaultStyleSheet += QStringLiteral("  ") + parentClassName
                         + QStringLiteral(" CEListWidget[CEListWidget_=true]::item:selected { color: black; } ");
}

// Gives -1 without a selection. With several items selected, the first in the model's list need
// not be the topmost.
int CEListWidget::selectedIndex() const {
    if (!selectionModel()) {
        return -1;
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CEListWidget::setSliderYMargins(int top, int bottom) {
    sliderTopMargin = top;
    sliderBottomMargin = bottom;
    // The unique connection lets the margins be set repeatedly without the slot running more than
    // once per change.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CEListWidget::verticalSliderMoved,
            Qt::UniqueConnection);
}

void CEListWidget::verticalSliderMoved(int value) {
    QScrollBar* bar = verticalScrollBar();
    // Disconnected while correcting, so its own setValue() does not call it again.
    disconnect(bar, &QScrollBar::valueChanged, this, &CEListWidget::verticalSliderMoved);
    if (value < sliderTopMargin) {
        bar->setValue(sliderTopMargin);
    } else {
        // The bottom margin keeps the last row clear of the list's lower edge.
        const int upper = bar->maximum() - sliderBottomMargin;
        // With maximum 100 and margins 5 and 10, 97 goes back to 90. If the range is too short for
        // both margins, the bottom one is dropped so the two cannot contradict each other.
        if (sliderBottomMargin > 0 && value > upper && upper >= sliderTopMargin) {
            bar->setValue(upper);
        }
    }
    connect(bar, &QScrollBar::valueChanged, this, &CEListWidget::verticalSliderMoved, Qt::UniqueConnection);
}

bool CEListWidget::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        emit signalEdited();
    } else if (event->type() == QEvent::ChildRemoved) {
        emit signalMoved();
    }
    return AweasomeListWidget::event(event);
}

void CEListWidget::mousePressEvent(QMouseEvent* event) {
    if (emitPressSignal) {
        emit mousePressedSignal();
    }
    if (massEditFlag && owner) {
        const QString mark = owner->property("isMassEdit").toString();
        if ((mark == QLatin1String("true") || mark == QLatin1String("true|edited"))
            && event->button() == Qt::LeftButton) {
            // A press with the flag set returns the mark to untouched, otherwise it becomes
            // edited. Owners without either mark are left alone. Reapplying the style sheet makes
            // rules that depend on the property take effect.
            owner->setProperty("isMassEdit", *massEditFlag ? QStringLiteral("true") : QStringLiteral("true|edited"));
            owner->setStyleSheet(owner->styleSheet());
        }
    }
    AweasomeListWidget::mousePressEvent(event);
}

void CEListWidget::mouseReleaseEvent(QMouseEvent* event) {
    AweasomeListWidget::mouseReleaseEvent(event);
    if (emitReleaseSignal) {
        emit mouseReleasedSignal();
    }
}

void CEListWidget::paintEvent(QPaintEvent* event) {
    if (blockPaint) {
        return;
    }
    AweasomeListWidget::paintEvent(event);
}

void CEListWidget::keyPressEvent(QKeyEvent* event) {
    if (rowElementCount == -1) {
        AweasomeListWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Right) {
        const int i = selectedIndex();
        // With four per row, index 3 stops here because (3 + 1) % 4 is 0.
        if (i > 0 && rowElementCount > 0 && (i + 1) % rowElementCount == 0) {
            event->accept();
            return; // last element of its row: Right goes nowhere
        }
    } else if ((key == Qt::Key_Down || key == Qt::Key_Up) && rowElementCount > 0) {
        // selectedColumn counts from the right so that index = row * rowElementCount -
        // selectedColumn: with four per row, index 5 gives column 3 and row 2, index 4 gives 0 and
        // 1. No selection (-1) gives 1 and 0. It is set before the signal, so receivers can read
        // it.
        const int i = selectedIndex();
        if (i == 0 || (i > 0 && i % rowElementCount == 0)) {
            selectedColumn = 0;
        } else if (i > 0) {
            selectedColumn = rowElementCount - i % rowElementCount;
        } else {
            selectedColumn = -i;
        }
        const int row = int(std::ceil(float(i) / float(rowElementCount)));
        if (key == Qt::Key_Down) {
            emit signalSelectedRowDown(row);
        } else {
            emit signalSelectedRowUp(row);
        }
    }
    AweasomeListWidget::keyPressEvent(event);
}
