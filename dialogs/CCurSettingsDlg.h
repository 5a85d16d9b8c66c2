#pragma once
// "Currency, Date Settings": where a database shows its currency symbol, how
// it rounds currency amounts, which symbol it uses and the order of day,
// month and year in its dates (CDataFile::sCurSettings). Lives in a
// CCurSettingsDlgWin frame; callers run the frame and read `result`.

#include <QStringList>
#include <QWidget>

class AweasomeComboBox;
class CAppSettings;
class CDataFile;
class QLabel;
class QPushButton;

class CCurSettingsDlg : public QWidget {
    Q_OBJECT
public:
    // Neither pointer is owned.
    CCurSettingsDlg(CDataFile* database, CAppSettings* settings, QWidget* parent);

    void initStyle();

    static constexpr int dialogWidth = 400;
    static constexpr int dialogHeight = 190;
    static constexpr int maxSymbolLength = 16;

    AweasomeComboBox* positionBox = nullptr;
    AweasomeComboBox* formatBox = nullptr;
    AweasomeComboBox* symbolBox = nullptr;
    AweasomeComboBox* dateBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* positionLabel = nullptr;
    QLabel* formatLabel = nullptr;
    QLabel* symbolLabel = nullptr;
    QLabel* dateLabel = nullptr;
    // The stored date forms and, in the same order, the forms shown.
    QStringList dateFormats;
    QStringList dateFormatsShown;
    // 0 after construction, 1 after Ok.
    int result = 0;

public slots:
    void OnOk();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AweasomeComboBox* makeBox(const QStringList& items, bool editable, int y);
    QLabel* makeLabel(const char* text, int y);
    void closeFrame();

    CDataFile* df = nullptr;
    CAppSettings* settings = nullptr;
};
