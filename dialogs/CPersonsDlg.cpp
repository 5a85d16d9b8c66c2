/*
 * Keeps a list of persons and a panel of editors in step with the person records of the open
 * database. Choosing a row loads that record into the editors; Add and Apply read the editors back
 * into a new or the chosen record. List rows and records are matched by position alone, with an
 * empty row in front, so whatever reorders the records must also rebuild the list. Rebuilding
 * drops the current row, which in turn empties the editors, so their contents have to be read
 * beforehand. Dates travel as one packed integer in which an unknown part is 0.
 */
#include "dialogs/CPersonsDlg.h"

#include "dialogs/CountryNames.h"
#include "dialogs/DialogFrame.h"
#include "entry/CDateEdit.h"
#include "images/CImageManager.h"
#include "images/CStorage.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/CEListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "settings/ProgramText.h"

namespace {

// The labels in the order they are made; their places follow in placeControls.
enum LabelId { lPhotos, lFirst, lLast, lPseudonym, lLinks, lBio, lInfo, lBorn, lDied, lGender, lCountry };
// Must keep the order of LabelId, because labels are looked up by that number. A new label needs
// its entry at the same position in both.
const char* const labelTexts[] = {"Photos", "First Name", "Last Name", "Pseudonym", "Links", "Bio",
                                  "Additional Info", "Born", "Died", "Gender", "Country"};

// Shared by updateList and OnApply, so an edited row reads just as it will after the next rebuild.
QString rowText(const QString& last, const QString& first) {
    return last + QStringLiteral(", ") + first;
}

// Unpacks what packedDate builds. 129434382 splits into 1975, 3 and 14; 782 splits into 0, 3 and
// 14, a day in March with the year unknown.
void setDateEditor(CDateEdit* editor, int packed) {
    if (packed == 0) {
        editor->setDate(0, 0, 0);
    } else {
        editor->setDate(packed >> 16, (packed >> 8) & 255, packed & 255);
    }
}

// Row 0 is "-", so rows 1 and 2 give 0 and 1. Row 0 and a box without a choice both give -1, which
// showPerson turns back into row 0.
int genderOf(int listIndex) {
    const int value = listIndex - 1;
    return value == 0 || value == 1 ? value : -1;
}

} // namespace

// Compares strictly, as std::sort demands. First names play no part, so persons with the same last
// name may end up in any order among themselves.
bool CPersonsDlg::strCompareABC(const CDataFile::sPersonInfo& a, const CDataFile::sPersonInfo& b) {
    return a.lastName.toLower() < b.lastName.toLower();
}

QStringList CPersonsDlg::countryChoices(const QVector<CDataFile::sPersonInfo>& persons) {
    QStringList names = builtInCountries();
    for (const CDataFile::sPersonInfo& person : persons) {
        if (!person.country.isEmpty()) {
            names.append(person.country);
        }
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first. Spellings
    // that differ in case, such as "France" and "france", both stay.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The editor's unknown flags override the parts of its QDate. 14 March 1975 gives 1975 * 65536 + 3
// * 256 + 14 = 129434382; with the year flagged unknown it gives 782.
int CPersonsDlg::packedDate(const CDateEdit* editor) {
    const QDate date = editor->date();
    const int year = editor->m_bYearUnknown ? 0 : date.year();
    const int month = editor->m_bMonthUnknown ? 0 : date.month();
    const int day = editor->m_bDayUnknown ? 0 : date.day();
    return year * 65536 + month * 256 + day;
}

// All controls must exist before initStyle and placeControls, which use them without a null check.
// Placing comes after styling because initStyle is what gives the dialog its size. No person is
// chosen at the start, so Apply and Delete begin disabled.
CPersonsDlg::CPersonsDlg(QWidget* parent, CStorage* storage, CAppSettings* settings, CDataFile* database)
    : QWidget(parent), df(database), storage(storage), settings(settings) {
    applyButton = makeButton("Apply", &CPersonsDlg::OnApply);
    addButton = makeButton("Add", &CPersonsDlg::OnAdd);
    deleteButton = makeButton("Delete", &CPersonsDlg::OnDelete);
    clearButton = makeButton("Clear", &CPersonsDlg::OnClear);
    closeButton = makeButton("Close", &CPersonsDlg::OnOk);
    panel = new QWidget(this);
    personsList = new AweasomeListWidget(settings, QStringLiteral("CPersonsDlg"), this);
    buildEditors();

    connect(personsList, &QListWidget::currentItemChanged, this, &CPersonsDlg::OnChangeTab);
    initStyle();
    placeControls(width(), height());
    updateList();
    setPersonButtons(false);
}

QPushButton* CPersonsDlg::makeButton(const char* text, void (CPersonsDlg::*slot)()) {
    auto* button = new QPushButton(t(text), this);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

QLabel* CPersonsDlg::makeLabel(const char* text) {
    auto* label = new QLabel(t(text), panel);
    // The append order is what makes labels.at(lFirst) and the like find the right label.
    labels.append(label);
    return label;
}

void CPersonsDlg::buildEditors() {
    // The labels exist first so that labels[i] follows labelTexts.
    for (const char* text : labelTexts) {
        makeLabel(text);
    }
    pseudonymLabel = labels.at(lPseudonym);
    firstName = new QLineEdit(panel);
    lastName = new QLineEdit(panel);
    pseudonym = new QLineEdit(panel);
    // The pseudonym is hidden but still takes part in showPerson and readEditors, so applying
    // other changes does not wipe a stored one.
    pseudonym->hide();
    pseudonymLabel->hide();
    links = new AweasomePlainTextEdit(settings, QStringLiteral("CPersonsDlg"), panel);
    bio = new AweasomePlainTextEdit(settings, QStringLiteral("CPersonsDlg"), panel);
    additionalInfo = new AweasomePlainTextEdit(settings, QStringLiteral("CPersonsDlg"), panel);
    const QString resources = settings ? settings->resourcesPath : QString();
    // Without a database there is no chosen date format, so a fixed one stands in.
    const QString dateFormat = df ? df->doc.curSettings.dateFormat : QStringLiteral("MM/dd/yyyy");
    born = new CDateEdit(resources, panel);
    died = new CDateEdit(resources, panel);
    for (CDateEdit* editor : {born, died}) {
        editor->setDisplayFormat(dateFormat);
    }
    gender = new AweasomeComboBox(false, QStringLiteral("QWidget"), settings, panel);
    gender->addItems({QStringLiteral("-"), t("Female"), t("Male")});
    country = new AweasomeComboBox(false, QStringLiteral("QWidget"), settings, panel);
    country->setEditable(true);

    // The database's own store, so photos name the images of that database.
    CStorage* store = df ? dynamic_cast<CStorage*>(df->storage) : nullptr;
    photoEditor = new CImageManager(nullptr, panel, maxPhotos, store ? store : storage, settings, this, 1);
    photoEditor->m_pDataFile = df;
}

void CPersonsDlg::initStyle() {
    if (QWidget* frame = parentWidget()) {
        frame->setWindowTitle(t("Authors Manager"));
    }
    DialogFrame::style(settings, this, DLG_EDITOR, WT_DIALOG);
    for (QPushButton* button : {applyButton, addButton, deleteButton, clearButton, closeButton}) {
        DialogFrame::style(settings, button, DLG_EDITOR, WT_BUTTON);
    }
    DialogFrame::style(settings, personsList, DLG_EDITOR, WT_LIST_VIEW);
    for (QLabel* label : labels) {
        DialogFrame::style(settings, label, DLG_EDITOR, WT_LABEL);
    }
    for (QWidget* editor : std::initializer_list<QWidget*>{firstName, lastName, pseudonym, links, bio,
                                                            additionalInfo, born, died}) {
        DialogFrame::style(settings, editor, DLG_EDITOR, WT_EDIT);
    }
    for (AweasomeComboBox* list : {gender, country}) {
        DialogFrame::style(settings, list, DLG_EDITOR, WT_COMBO);
    }
    DialogFrame::style(settings, photoEditor, DLG_EDITOR, WT_MANAGER);
    DialogFrame::style(settings, photoEditor->m_pImgList, DLG_EDITOR, WT_LIST_VIEW);
    // The rule reaches the panel's children too, but a style sheet set on a child itself takes
    // precedence. The transparent ground lets the background painted by the dialog show between
    // the editors.
    panel->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; } "));
    gender->updateStyle();
    country->updateStyle();
    photoEditor->restyleImgList();

    personsList->setMovement(QListView::Static);
    personsList->setFlow(QListView::TopToBottom);
    personsList->setViewMode(QListView::ListMode);
    personsList->setSelectionMode(QAbstractItemView::SingleSelection);
    DialogFrame::place(this, t("Authors Manager"), QSize(dialogWidth, dialogHeight));
}

// Buttons, list and panel are placed in the dialog's coordinates and follow its size. At 800 by
// 600 the buttons stand at y 570 and the panel covers 580 by 540.
void CPersonsDlg::placeControls(int w, int h) {
    const int y = h - 30;
    applyButton->setGeometry(10, y, 120, 20);
    addButton->setGeometry(160, y, 80, 20);
    deleteButton->setGeometry(250, y, 80, 20);
    clearButton->setGeometry(360, y, 80, 20);
    closeButton->setGeometry(w - 90, y, 80, 20);
    personsList->setGeometry(10, 10, 200, h - 70);
    panel->setGeometry(220, 5, w - 220, h - 60);

    // Names in the first row, dates, gender and country in the second, then
    // the texts and the photos; each label stands above its editor.
    const struct {
        LabelId label;
        QWidget* editor;
        int x, top, labelWidth, width, height;
    } places[] = {
        {lFirst, firstName, 0, 0, 180, 180, 25},        {lLast, lastName, 190, 0, 180, 180, 25},
        {lPseudonym, pseudonym, 380, 0, 190, 190, 25},  {lBorn, born, 0, 50, 120, 120, 25},
        {lDied, died, 130, 50, 120, 120, 25},           {lGender, gender, 260, 50, 120, 120, 25},
        {lCountry, country, 390, 50, 120, 160, 25},     {lBio, bio, 0, 100, 570, 570, 75},
        {lInfo, additionalInfo, 0, 200, 570, 570, 75},  {lLinks, links, 0, 300, 570, 570, 50},
        {lPhotos, photoEditor, 0, 375, 570, 570, 130},
    };
    // These places are relative to the panel and do not grow with it. The editor starts 25 below
    // its label's top: the photos label is at 375, its editor runs from 400 to 530 and so still
    // fits a panel 540 high.
    for (const auto& place : places) {
        labels.at(place.label)->setGeometry(place.x, place.top, place.labelWidth, 25);
        place.editor->setGeometry(place.x, place.top + 25, place.width, place.height);
    }
}

// Sorting changes the order in the database itself, so earlier indexes and pointers to persons no
// longer hold. Clearing the list takes away the current row, and OnChangeTab then empties the
// editors and disables Apply and Delete.
void CPersonsDlg::updateList() {
    personsList->clear();
    // The empty row is there even without a database; choosing it means no person and gives blank
    // editors.
    personsList->addItem(QString());
    if (!df) {
        return;
    }
    QVector<CDataFile::sPersonInfo>& persons = df->doc.persons;
    std::sort(persons.begin(), persons.end(), strCompareABC);
    QStringList rows;
    rows.reserve(persons.size());
    for (const CDataFile::sPersonInfo& person : persons) {
        rows.append(rowText(person.lastName, person.firstName));
    }
    personsList->addItems(rows);
}

CDataFile::sPersonInfo* CPersonsDlg::currentPerson() {
    const int row = personsList->currentRow();
    // The upper bound is inclusive because row 1 is person 0: with five persons, row 5 is the last
    // valid one. The pointer leads into the vector and must not be kept across an append, a
    // removal or a sort.
    if (!df || row < 1 || row > df->doc.persons.size()) {
        return nullptr;
    }
    return &df->doc.persons[row - 1];
}

// Built anew at each change of row, so a country typed for one person is offered for the next. The
// edit text is blanked because filling the box would otherwise leave its first name showing.
void CPersonsDlg::rebuildCountries() {
    country->clear();
    country->addItems(countryChoices(df ? df->doc.persons : QVector<CDataFile::sPersonInfo>()));
    country->setEditText(QString());
}

void CPersonsDlg::OnChangeTab(QListWidgetItem*, QListWidgetItem*) {
    // Must come before showPerson, which looks for the person's country among the rows. The blank
    // text it leaves is what a person without a country shows.
    rebuildCountries();
    const CDataFile::sPersonInfo* person = currentPerson();
    if (!person) {
        clearEditors();
        setPersonButtons(false);
        return;
    }
    setPersonButtons(true);
    showPerson(*person);
}

void CPersonsDlg::clearEditors() {
    for (QLineEdit* edit : {firstName, lastName, pseudonym}) {
        edit->clear();
    }
    for (AweasomePlainTextEdit* edit : {links, bio, additionalInfo}) {
        edit->clear();
    }
    gender->setCurrentIndex(0);
    born->setDate(0, 0, 0);
    died->setDate(0, 0, 0);
    photoEditor->clearAll();
}

void CPersonsDlg::showPerson(const CDataFile::sPersonInfo& person) {
    firstName->setText(person.firstName);
    lastName->setText(person.lastName);
    pseudonym->setText(person.pseudonym);
    links->setPlainText(person.links);
    bio->setPlainText(person.bio);
    additionalInfo->setPlainText(person.additionalInfo);
    // Shifts the stored 0 or 1 by one because row 0 is "-"; any other stored value shows as "-".
    gender->setCurrentIndex(person.gender == 0 || person.gender == 1 ? person.gender + 1 : 0);
    // The exact, case-sensitive match fits the way countryChoices keeps spellings apart, so the
    // person's own spelling is chosen and not a similar one.
    const int countryRow = country->findText(person.country, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (countryRow >= 0) {
        country->setCurrentIndex(countryRow);
    }
    setDateEditor(born, person.born);
    setDateEditor(died, person.died);
    photoEditor->clearAll();
    for (const idNameImg& photo : person.photos.listIdNameImg) {
        // An entry with id 0 is passed over as naming no image. The first photo that was added
        // becomes the current one, and the editor's states are refreshed only after that.
        if (photo.id != 0) {
            photoEditor->addImage(photo, false);
        }
    }
    if (photoEditor->m_pImgList->count() > 0) {
        photoEditor->m_pImgList->setCurrentRow(0);
    }
    photoEditor->updateStates();
}

// The way back from showPerson: row numbers and date parts become stored values again. The photo
// list is replaced as a whole, so photos removed in the editor vanish from the record too.
void CPersonsDlg::readEditors(CDataFile::sPersonInfo& person) const {
    person.firstName = firstName->text();
    person.lastName = lastName->text();
    person.pseudonym = pseudonym->text();
    person.links = links->toPlainText();
    person.bio = bio->toPlainText();
    person.additionalInfo = additionalInfo->toPlainText();
    person.country = country->currentText();
    person.gender = genderOf(gender->currentIndex());
    person.born = packedDate(born);
    person.died = packedDate(died);
    person.photos.listIdNameImg = photoEditor->m_images;
}

void CPersonsDlg::setPersonButtons(bool on) {
    applyButton->setEnabled(on);
    deleteButton->setEnabled(on);
}

void CPersonsDlg::markModified() {
    if (df) {
        df->localData.modified = true;
    }
}

void CPersonsDlg::OnAdd() {
    if (!df) {
        return;
    }
    CDataFile::sPersonInfo person;
    // Has to run before updateList, since rebuilding the list can empty the editors. It fills a
    // new record, so the person chosen until now is left unchanged.
    readEditors(person);
    // Marks the new record, because the sort in updateList moves it and its name may not be
    // unique.
    person.spareFlag = true;
    df->doc.persons.append(person);
    updateList();
    QVector<CDataFile::sPersonInfo>& persons = df->doc.persons;
    // Finds the marked record again and chooses its row. Adding "Miller" to "Adams" and "Zola"
    // appends at index 2, the sort moves it to 1, and row 2 is chosen, which loads it back into
    // the editors. The mark is then removed so that the next Add finds only its own record.
    for (int i = 0; i < persons.size(); ++i) {
        if (persons.at(i).spareFlag) {
            if (i + 1 < personsList->count()) {
                personsList->setCurrentRow(i + 1);
            }
            persons[i].spareFlag = false;
            break;
        }
    }
    markModified();
}

void CPersonsDlg::OnApply() {
    CDataFile::sPersonInfo* person = currentPerson();
    if (!person) {
        return;
    }
    // Only the row's text changes. Neither the persons nor the rows are sorted again here, so they
    // still match even if the new last name belongs elsewhere; the next updateList moves it.
    // Calling updateList at this point would make the person pointer unreliable and empty the
    // editors before they are read.
    personsList->currentItem()->setText(rowText(lastName->text(), firstName->text()));
    readEditors(*person);
    markModified();
}

// Any answer but 0 leaves everything as it is.
void CPersonsDlg::OnDelete() {
    const QString text = t("Are You sure?") + QStringLiteral("\r\n") + t("Do You want to DELETE selected person?");
    if (CInfoDlgWin::showAskMessageBox(t("Question"), text, settings, this) != 0) {
        return;
    }
    const int row = personsList->currentRow();
    // The empty row and a missing selection remove nothing; row 3 removes person 2. The rebuild
    // that follows brings the rows back in line with the shorter vector.
    if (df && row >= 1 && row <= df->doc.persons.size()) {
        // The photos' image files stay: the trash finds images no one uses.
        df->doc.persons.remove(row - 1);
    }
    updateList();
    markModified();
}

// Leaves the stored person alone although its row stays chosen. Disabling Apply keeps the blank
// editors from being written over that person; choosing another row enables it again. Add stays
// available for entering a new person.
void CPersonsDlg::OnClear() {
    clearEditors();
    setPersonButtons(false);
    markModified();
}

// Closes the surrounding window, or the dialog itself when it has none. Editor contents that were
// neither added nor applied are not written to the database.
void CPersonsDlg::OnOk() {
    if (QWidget* frame = parentWidget()) {
        frame->close();
    } else {
        close();
    }
}

// Minimizes the surrounding window; without one nothing happens.
void CPersonsDlg::OnHide() {
    if (QWidget* frame = parentWidget()) {
        frame->showMinimized();
    }
}

void CPersonsDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without settings or a style the dialog draws no background of its own.
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_EDITOR, false);
    }
}

// Runs the full layout again, so list, panel and buttons follow the new size. The controls must
// all have been created before a resize event can arrive.
void CPersonsDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
    placeControls(width(), height());
}
