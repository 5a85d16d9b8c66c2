#pragma once
// Tree widgets wearing the themed scroll bars, with check-box items; the
// category tree (CTreeWidget) turns keyboard browsing into delayed clicks.

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class AweasomeListWidgetItemCheckbox;
class CAppSettings;
class QTimer;

// A tree item that may be shown by a check-box row widget. Its check state
// changes only between setSkipSetCheckState(false) and (true), or through
// setChecked.
class CheckboxTreeWidgetItem : public QTreeWidgetItem {
public:
    explicit CheckboxTreeWidgetItem(int type = Type);
    explicit CheckboxTreeWidgetItem(const QStringList& strings, int type = Type);
    explicit CheckboxTreeWidgetItem(QTreeWidget* view, int type = Type);
    CheckboxTreeWidgetItem(QTreeWidget* view, const QStringList& strings, int type = Type);
    CheckboxTreeWidgetItem(QTreeWidget* view, QTreeWidgetItem* after, int type = Type);
    explicit CheckboxTreeWidgetItem(QTreeWidgetItem* parent, int type = Type);
    CheckboxTreeWidgetItem(QTreeWidgetItem* parent, const QStringList& strings, int type = Type);
    CheckboxTreeWidgetItem(QTreeWidgetItem* parent, QTreeWidgetItem* after, int type = Type);
    // Neither the checked flag nor the row widget is copied.
    CheckboxTreeWidgetItem(const CheckboxTreeWidgetItem& other);
    ~CheckboxTreeWidgetItem() override;

    // Sets the state in column 0 (and on the row widget, which signals it),
    // whatever skipSetCheckState says; leaves it set.
    void setChecked(bool on);
    // Nothing while skipSetCheckState is set.
    void setCheckState(int column, Qt::CheckState state);
    void setCheckState(int column, Qt::CheckState state, bool emitSignal);
    bool getChecked() const { return checked; }
    bool getSkipSetCheckState() const { return skipSetCheckState; }
    void setSkipSetCheckState(bool on) { skipSetCheckState = on; }
    AweasomeListWidgetItemCheckbox* getWgt() const { return wgt; }
    void setWgt(AweasomeListWidgetItemCheckbox* widget) { wgt = widget; }
    void init();
    bool isInited() const;

private:
    void reset();

    bool skipSetCheckState = true;
    QString classMarker;
    bool checked = false;
    AweasomeListWidgetItemCheckbox* wgt = nullptr; // not owned
};

class AweasomeTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    AweasomeTreeWidget(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);
    ~AweasomeTreeWidget() override;

    void addTopLevelItem(QTreeWidgetItem* item) { QTreeWidget::addTopLevelItem(item); }
    void addTopLevelItem(CheckboxTreeWidgetItem* item) { QTreeWidget::addTopLevelItem(item); }

public slots:
    // Toggles a check-box item; any other item is ignored.
    void itemClickedSlot(QTreeWidgetItem* item, int column);

protected:
    CAppSettings* settings = nullptr;
};

class CTreeWidget : public AweasomeTreeWidget {
    Q_OBJECT
public:
    CTreeWidget(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);

public slots:
    // Up and Down restart a 200 ms timer; when it fires, the last selected
    // item is reported as clicked (column 0).
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void emitItemClicked();

private:
    QTimer* clickTimer = nullptr;
};
