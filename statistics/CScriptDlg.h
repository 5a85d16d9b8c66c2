#pragma once
// The script editor: edits the script of one tile. A tile of kind 14 opens
// it in script mode (the "DB" functions, Run and a console, which runs the
// text through a fresh script bridge); any other kind in formula mode, which
// only edits the text and offers the per-record variables and "item_id".
// Ok stores the text as the tile's script; Cancel and the close box leave
// the tile alone.

#include <QWidget>

class AweasomeListWidget;
class AweasomePlainTextEdit;
class CAppSettings;
class CDataFile;
class CSDLItem;
class QLabel;
class QListWidgetItem;
class QPushButton;

class CScriptDlg : public QWidget {
    Q_OBJECT
public:
    CScriptDlg(CDataFile* file, CAppSettings* settings, CSDLItem* item, QWidget* parent);

    // Refills the fields list from the database's field definitions.
    void updateFieldsList();
    void initStyle();
    bool scriptMode() const;

    QString title;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    AweasomeListWidget* fieldsList = nullptr;
    AweasomeListWidget* functionsList = nullptr;
    AweasomePlainTextEdit* scriptEdit = nullptr;
    AweasomePlainTextEdit* console = nullptr;
    QLabel* hintLabel = nullptr;
    QLabel* fieldsLabel = nullptr;
    QLabel* functionsLabel = nullptr;
    QLabel* consoleLabel = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* runButton = nullptr;
    CAppSettings* settings = nullptr;
    CDataFile* database = nullptr;
    CSDLItem* item = nullptr;
    // 0 from construction on; no command changes it.
    int result = 0;
    bool dragging = false;
    int pressX = 0;
    int pressY = 0;

public slots:
    void OnOk();
    void OnExit();
    void OnClear();
    void slotRunScript();
    void OnItemDoubleClicked(QListWidgetItem* row);
    void OnOpsDoubleClicked(QListWidgetItem* row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillFunctions();
    void layOut();
    void closeFrame();
};
