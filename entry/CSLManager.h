#pragma once
// The editor of a short ordered list of strings (the Authors field): an
// input combo above the list, and the buttons Add, Del, Clear and Move to
// First at the left.

#include <QWidget>

class CAppSettings;
class CComboBox;
class CEListWidget;
class CStorage;
class QPushButton;

class CSLManager : public QWidget {
    Q_OBJECT
public:
    // keyFlag: the form's Ctrl/Cmd-held flag, null outside a form (no
    // marking); maxCount: the largest number of strings; parentDlg parents
    // the editor's message boxes; scale is the form's scale factor.
    CSLManager(bool* keyFlag, QWidget* parent, int maxCount, CStorage* storage, CAppSettings* settings,
               QWidget* parentDlg, double scale);

    // Empties the list (the record loader calls it before filling).
    void clearAll();
    // Enables the buttons for the list's state.
    void updateStates();
    // The strings in list order.
    QStringList strings() const;

    CEListWidget* m_pList = nullptr;
    CComboBox* m_pCombo = nullptr;

    QPushButton* addButton() const { return m_pAddButton; }
    QPushButton* delButton() const { return m_pDelButton; }
    QPushButton* clearButton() const { return m_pClearButton; }
    QPushButton* moveFirstButton() const { return m_pMoveFirstButton; }

public slots:
    void OnAdd();
    void OnDelete();
    void OnClearAll();
    void OnMoveFirst();
    void slotEditedEvent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The mass-edit prologue of every command: false when a Ctrl/Cmd click
    // only took the field back out of the mass edit.
    bool proceed();
    QPushButton* makeButton(const QString& tip, const QString& icon, int y);

    double m_dScale = 1.0;
    QWidget* m_pParentDlg = nullptr;
    int m_nMaxCount = 16;
    QPushButton* m_pAddButton = nullptr;
    QPushButton* m_pDelButton = nullptr;
    QPushButton* m_pClearButton = nullptr;
    QPushButton* m_pMoveFirstButton = nullptr;
    bool* m_pKeyFlag = nullptr;
    CStorage* m_pStorage = nullptr;
    CAppSettings* m_pSettings = nullptr;
};
