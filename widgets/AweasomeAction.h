#pragma once
// The toolkit's menu entry: a QWidgetAction whose widget is a popup-menu
// row (AweasomeMenuActionWidget). Title, font and checked state live in the
// row; the action forwards its settings to it. The action's own QAction text
// stays empty.

#include "widgets/FaIcon.h"

#include <QFont>
#include <QPointer>
#include <QWidgetAction>

class AweasomeMenuActionWidget;
class QActionGroup;

class AweasomeAction : public QWidgetAction {
    Q_OBJECT
public:
    AweasomeAction(double iconScale, fa::icon glyph, QString text, QFont font, QWidget* parent);
    AweasomeAction(fa::icon glyph, QString text, QFont font, QWidget* parent);
    AweasomeAction(QString text, QFont font, QWidget* parent);
    AweasomeAction(QString text, QActionGroup* group, QFont font, QWidget* parent);
    AweasomeAction(fa::icon glyph, QString text, QActionGroup* group, QFont font, QWidget* parent);
    AweasomeAction(double iconScale, fa::icon glyph, QString text, QActionGroup* group, QFont font, QWidget* parent);
    ~AweasomeAction() override;

    // True for a fully built action (its tag holds 23423).
    bool isInited() const { return tag == 23423; }
    // The row; null once it is gone (a menu that adopted it was destroyed).
    AweasomeMenuActionWidget* getWidget() const;

    bool getNeedEmitTriggeredSignal() const { return needEmitTriggered; }
    void setNeedEmitTriggeredSignal(bool on) { needEmitTriggered = on; }
    bool getIsSeparator() const { return separator; }
    void setIsSeparator(bool on) { separator = on; }
    // False for combo-box entries, whose row the QWidgetAction base deletes.
    bool getIsAweasomeAction() const { return ownRow; }

    // Forwarded to the row; without one they do nothing or return the value
    // given in brackets.
    void setIconScale(double scale);
    double getIconScale() const; // (1.0)
    QSize getIconSize() const;   // (-1, -1)
    void setEnableIconScaleFix(bool on);
    int getWidgetWidth() const;        // (-1)
    int getWidgetMinimumWidth() const; // (-1)
    QString text() const;              // ("")
    QString getText() const { return text(); }
    int getTextPixelSize() const; // (0)
    QFont getFontItem() const;    // (a default font)
    void setFontItem(QFont font);
    void setDisableIcon(bool off);
    void setHideIcon(bool hide);
    void setBackgroundColor(const QColor& color);
    void setBackgroundColorActive(const QColor& color);
    void moveWidget(int x, int y);
    void hideWidget();
    void setMinimumHeight(int height);

    void setCheckable(bool on);
    void setChecked(bool on);
    // As setChecked(on); with emitTriggered, checking it emits triggered().
    void setChecked(bool on, bool emitTriggered);
    // The row's state when there is a row, else the QAction's.
    bool isChecked() const;

signals:
    void triggeredSignal(AweasomeAction* action);

public slots:
    void triggeredSlot();

protected:
    bool ownRow = true;

private:
    bool rowUsable() const;

    QPointer<AweasomeMenuActionWidget> row;
    int tag = 23423;
    bool needEmitTriggered = false;
    bool separator = false;
};

// An entry of the drop-down combo box: an action without glyph that knows
// its index in the box and a title in two parts, and names itself when
// triggered.
class AweasomeActionComboBox : public AweasomeAction {
    Q_OBJECT
public:
    AweasomeActionComboBox(QString text, QFont font, QWidget* parent);
    AweasomeActionComboBox(QString text, QString titleEnd, QFont font, QWidget* parent);
    ~AweasomeActionComboBox() override;

    void setTitleBegin(const QString& text) { titleBegin = text; }
    QString getTitleBegin() const { return titleBegin; }
    void setTitleEnd(const QString& text) { titleEnd = text; }
    QString getTitleEnd() const { return titleEnd; }
    void setIndex(int value) { index = value; }
    int getIndex() const { return index; }
    // True connects triggered() to emitThislTriggered once (a second true
    // changes nothing); false removes the connection.
    void setEmitOwnTrigger(bool on);
    bool getEmitOwnTrigger() const { return ownTriggerMark == 2423; }

signals:
    void signalTriggered_(AweasomeActionComboBox* action);

public slots:
    void emitThislTriggered();

private:
    int ownTriggerMark = -1;
    // -1 until the combo box places the entry.
    int index = -1;
    QString titleBegin;
    QString titleEnd;
    QMetaObject::Connection ownTrigger;
};
