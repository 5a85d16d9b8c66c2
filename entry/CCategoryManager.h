#pragma once
// The editor of Tags fields: one check row per value of the field's list;
// the ticked rows are the item's tags (a value's position is its id). Under
// the list, round buttons Select All, Select None and Manager.

#include "database/CDataFile.h"
#include "widgets/AweasomePushButtonContainer.h"
#include "widgets/FaIcon.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class AweasomePushButton;
class CAppSettings;
class CheckBoxCEListWidget;
class QLabel;

class CCategoryManager : public QWidget {
    Q_OBJECT
public:
    // Runs the database's category manager for one Tags field (modal); the
    // structure dialogs supply it, since they live above the entry form.
    // record: the editor's record, whose ids the manager keeps in step when
    // it is none of the database's records (a new item, the mass edit).
    using ManagerRunner = std::function<void(CDataFile* dataFile, CAppSettings* settings, int fieldIndex,
                                             QWidget* parent, CDataFile::slinedata* record)>;
    static void setManagerRunner(ManagerRunner runner);

    // keyFlag: the form's Ctrl/Cmd-held flag, or null (the template editor's
    // preview, with field index -1, no parent and scale 1).
    CCategoryManager(bool* keyFlag, CDataFile* dataFile, CAppSettings* settings, int fieldIndex, QWidget* parent,
                     double scale);
    ~CCategoryManager() override;

    // Refills the rows; ticked holds the ids (row positions) to tick. With
    // hideRowText the rows carry no display text of their own (a new item).
    void setCategories(QList<QString> values, QList<int> ticked, bool hideRowText);
    // Rebuilds m_catList from the ticked rows.
    void updateCatList();
    // The same as Select None.
    void clearAll();
    QLabel* getLabelLine() const { return m_pLabelLine; }

    static void processCircleButtons(QList<AweasomePushButtonContainer> buttons, double scale);

    // The record the editor was filled from; null in the template editor.
    CDataFile::slinedata* m_pLineData = nullptr;
    CheckBoxCEListWidget* m_pListWidget = nullptr;
    // Positions of the ticked rows, as of the last setCategories or
    // updateCatList.
    QList<int> m_catList;

    AweasomePushButton* selectAllButton() const { return m_pBtnSelAll; }
    AweasomePushButton* selectNoneButton() const { return m_pBtnSelNone; }
    AweasomePushButton* managerButton() const { return m_pBtnManager; }
    QList<AweasomePushButtonContainer> circleButtons() const { return m_circleButtons; }

public slots:
    void OnSelAll();
    void OnSelNone();
    void OnDeleteCat();
    void slotEditedEvent();
    void ready();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The mass-edit prologue of the buttons: false when a Ctrl/Cmd click only
    // took the field back out of the mass edit.
    bool proceed();
    AweasomePushButton* makeButton(fa::icon glyph, const QString& tip);
    void setAllChecked(bool checked);

    QLabel* m_pLabelLine = nullptr;
    QList<AweasomePushButtonContainer> m_circleButtons;
    double m_scale = 1.0;
    AweasomePushButton* m_pBtnManager = nullptr;
    AweasomePushButton* m_pBtnSelAll = nullptr;
    AweasomePushButton* m_pBtnSelNone = nullptr;
    int m_fieldIndex = -1;
    CDataFile* m_pDataFile = nullptr;
    CAppSettings* m_pSettings = nullptr;
    bool* m_pKeyFlag = nullptr;
    bool m_ownKeyFlag = false;
};
