#pragma once
// The Authors Manager: lists the open database's persons by last name and
// edits their names, dates, gender, country, links, biography, notes and up
// to three photos. Every change goes straight into CDataFile::doc.persons and
// marks the database modified; nothing is kept back for a Cancel. Lives in a
// CPersonsDlgWin frame.

#include "database/CDataFile.h"

#include <QWidget>

class AweasomeComboBox;
class AweasomeListWidget;
class AweasomePlainTextEdit;
class CAppSettings;
class CDateEdit;
class CImageManager;
class CStorage;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPushButton;

class CPersonsDlg : public QWidget {
    Q_OBJECT
public:
    // None of the pointers is owned. The photo editor works with the
    // database's own image store when it has one, else with `storage`.
    CPersonsDlg(QWidget* parent, CStorage* storage, CAppSettings* settings, CDataFile* database);

    // Refills the list: an empty row, then the persons sorted in place by
    // strCompareABC, one row "last, first" each (row i shows person i - 1).
    void updateList();
    void initStyle();

    // Orders by the lower-case last name, code unit by code unit.
    static bool strCompareABC(const CDataFile::sPersonInfo& a, const CDataFile::sPersonInfo& b);
    // The built-in names and every person's non-empty country, sorted
    // case-sensitively, each once.
    static QStringList countryChoices(const QVector<CDataFile::sPersonInfo>& persons);
    // year * 65536 + month * 256 + day of a date editor, blank parts 0.
    static int packedDate(const CDateEdit* editor);

    static constexpr int dialogWidth = 800;
    static constexpr int dialogHeight = 600;
    static constexpr int maxPhotos = 3;

    QPushButton* addButton = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* closeButton = nullptr;
    QWidget* panel = nullptr;
    AweasomeListWidget* personsList = nullptr;
    CImageManager* photoEditor = nullptr;
    QLineEdit* firstName = nullptr;
    QLineEdit* lastName = nullptr;
    QLineEdit* pseudonym = nullptr;
    AweasomePlainTextEdit* links = nullptr;
    AweasomePlainTextEdit* bio = nullptr;
    AweasomePlainTextEdit* additionalInfo = nullptr;
    CDateEdit* born = nullptr;
    CDateEdit* died = nullptr;
    AweasomeComboBox* gender = nullptr;
    AweasomeComboBox* country = nullptr;

public slots:
    void OnHide();
    void OnOk();
    void OnAdd();
    void OnApply();
    void OnDelete();
    void OnClear();
    void OnChangeTab(QListWidgetItem* current, QListWidgetItem* previous);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* makeButton(const char* text, void (CPersonsDlg::*slot)());
    QLabel* makeLabel(const char* text);
    void buildEditors();
    void placeControls(int w, int h);
    // The person shown by the current row, or null for the empty row.
    CDataFile::sPersonInfo* currentPerson();
    void rebuildCountries();
    void clearEditors();
    void showPerson(const CDataFile::sPersonInfo& person);
    // Writes the editors into person, leaving the fields they do not show.
    void readEditors(CDataFile::sPersonInfo& person) const;
    void setPersonButtons(bool on);
    void markModified();

    CDataFile* df = nullptr;
    CStorage* storage = nullptr;
    CAppSettings* settings = nullptr;
    QList<QLabel*> labels;
    QLabel* pseudonymLabel = nullptr;
};
