#pragma once
// A single-choice list on the toolkit's drop-down: its menu entries are
// AweasomeActionComboBox items, one is current, the title button shows the
// current item's title and currentIndexChanged() reports a pick. A title in
// two parts keeps its end visible: a beginning wider than 200 pixels is
// shortened ("...") before the end is appended.

#include "widgets/AweasomeDropDownList.h"

#include <QVariant>
#include <QVector>

class AweasomeAction;
class AweasomeActionComboBox;

class AweasomeDropDownComboBox : public AweasomeDropDownList {
    Q_OBJECT
public:
    explicit AweasomeDropDownComboBox(QWidget* parent = nullptr);
    ~AweasomeDropDownComboBox() override;

    // A new item with the text (null without a menu); its index is its
    // position. The item belongs to the box; clear() destroys it.
    AweasomeActionComboBox* addAction(QString text);
    AweasomeActionComboBox* addAction(QString text, QVariant data);
    // Title beginning and end (the end stays visible when the title is cut).
    AweasomeActionComboBox* addAction(QString begin, QString end, QVariant data);
    void addAction(AweasomeActionComboBox* item);
    // Other actions join the menu only when they are combo-box items.
    void addAction(AweasomeAction* action);
    void addAction(QAction* action);
    QAction* addAction(fa::icon glyph, QString text);

    // An index past either end is stored without a signal or any other
    // change; an index in range emits currentIndexChanged() even when it is
    // the current one.
    void setCurrentIndex(int index);
    int getCurrentIndex() const { return currentIndex; }
    int count() const { return items.size(); }
    // Null outside 0..count()-1.
    AweasomeActionComboBox* getItem(int index) const;
    // Invalid outside the range.
    QVariant itemData(int index) const;
    void setMenuItemBackgroundColorActive(QColor color);
    // Destroys every item; the current index stays (callers set it again).
    void clear();

    void setItemHeight(int height) { AweasomeDropDownList::setItemHeight(height); }
    void setNeedEmitSizeChanged(bool on) { AweasomeDropDownList::setNeedEmitSizeChanged(on); }

    // The widest title beginning shown uncut, in pixels.
    static constexpr int maxBeginWidth = 200;

signals:
    void currentIndexChanged(int index);

public slots:
    void setTitle(const QString& text);
    void setTitle(AweasomeActionComboBox* item);
    // Runs after each item's trigger: finds the row the user pressed (the
    // only other checked item) and makes it current.
    void zaplatka();
    void resize(QSize size) { AweasomeDropDownList::resize(size); }
    void resize(int width, int height) { AweasomeDropDownList::resize(width, height); }

private:
    void connectAction(AweasomeActionComboBox* item);
    bool inRange(int index) const { return index >= 0 && index < items.size(); }

    QVector<AweasomeActionComboBox*> items;
    int currentIndex = -1;
};
