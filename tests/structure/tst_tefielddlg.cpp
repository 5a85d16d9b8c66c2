// The field dialog: ids and captions on Ok, values, the catalogue, and the
// controls each type enables.
#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "structure/CTEFieldDlg.h"
#include "structure/CTEFieldDlgWin.h"
#include "structure/CTEPageDlg.h"
#include "structure/CTEPageDlgWin.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePlainTextEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// Types in the order the type box lists them, so a row of the box is an index here: row 11 is type
// 14. Tests pick a type with indexOf(), and 12 is left out so that it can stand for a type the box
// does not offer.
const QList<int> kOffered{0, 1, 2, 3, 4, 7, 8, 9, 10, 15, 16, 14, 6};

// Fixture holding one field dialog with everything it points to. The constructor fills in what
// init() is to see (offered types, definition, used ids) before calling it, and collects messages
// in a list instead of showing them. With adding set it also enables the id input and runs
// setFieldsData() again, which is when a free id is proposed. Settings and data are declared
// before win, so the window that holds pointers to them is destroyed first.
struct Dialog {
    explicit Dialog(CDataFile::sdtype def, QStringList used = {}, bool adding = false, int docType = 0) {
        data.doc.docType = docType;
        win = std::make_unique<CTEFieldDlgWin>(&data, &settings, nullptr);
        dlg = win->m_pFieldDlg;
        // The lambda captures this, so the fixture must stay at its address for as long as the
        // dialog can report a message.
        dlg->m_messageFunction = [this](const QString&, const QString& text) { messages << text; };
        dlg->m_offeredTypes = kOffered;
        dlg->m_field = def;
        dlg->m_usedIds = used;
        dlg->init();
        if (adding) {
            dlg->m_pIdEdit->setEnabled(true);
            dlg->setFieldsData();
        }
    }
    CAppSettings settings;
    CDataFile data{nullptr, nullptr, false};
    std::unique_ptr<CTEFieldDlgWin> win;
    // Taken from win and valid only as long as win lives; the fixture never deletes it.
    CTEFieldDlg* dlg = nullptr;
    QStringList messages;
};

// A definition that OnOk() accepts as it stands: the caption is not blank, so a test sees a
// refusal only for the input it changes itself.
CDataFile::sdtype def(int type, const QString& id = QStringLiteral("custom")) {
    CDataFile::sdtype d;
    d.type = type;
    d.fieldId = id;
    d.caption = QStringLiteral("Caption");
    return d;
}

} // namespace

class TestTEFieldDlg : public QObject {
    Q_OBJECT
private slots:
    void frame() {
        // Built without adding, so this is the editing case, in which the id input stays disabled.
        Dialog d(def(3));
        QCOMPARE(d.win->size(), QSize(440, 525));
        QCOMPARE(d.dlg->m_pOkButton->pos(), QPoint(230, 495));
        QCOMPARE(d.dlg->m_pCancelButton->pos(), QPoint(130, 495));
        QVERIFY(!d.dlg->m_pIdEdit->isEnabled());
        QCOMPARE(d.dlg->m_pTypeBox->count(), kOffered.size());
        // Row 11 is type 14 in kOffered, so this ties the box's captions to the order of that
        // list.
        QCOMPARE(d.dlg->m_pTypeBox->itemText(11), QStringLiteral("Formula"));
    }

    // An empty message marks a row that is accepted. The id column counts only for those rows; in
    // the refused ones it is a filler that is not compared.
    void idOnOk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::addRow("blank dropped") << "Price 2" << "price2" << "";
        QTest::addRow("a number") << "42" << "" << "ID should not be a number!";
        QTest::addRow("nothing left") << "###" << "" << "Wrong ID!";
        // Capitals become small letters, then what lies outside the allowed characters goes: the ö
        // and ß of "größe" drop out and "gre" is left.
        QTest::addRow("letters outside a-z dropped") << "Größe" << "gre" << "";
        QTest::addRow("cut to 32") << QString(40, QLatin1Char('k')) << QString(32, QLatin1Char('k')) << "";
        // The list of used ids holds "used" in small letters, so "Used" clashes only because the
        // cleaned id is compared, not the typed text.
        QTest::addRow("in use") << "Used" << "" << "ID already exists!";
    }
    void idOnOk() {
        QFETCH(QString, typed);
        QFETCH(QString, id);
        QFETCH(QString, message);
        // Adding must be on here, as the id input is enabled only then.
        Dialog d(def(3), {QStringLiteral("used")}, true);
        d.dlg->m_pIdEdit->setText(typed);
        d.dlg->OnOk();
        QCOMPARE(d.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // m_nResult is 0 after an accepted Ok and -1 after a refused one.
        QCOMPARE(d.dlg->m_nResult, message.isEmpty() ? 0 : -1);
        if (message.isEmpty()) {
            QCOMPARE(d.dlg->m_field.fieldId, id);
        }
    }

    // Blanks at the ends go and runs inside shrink to one, so "  Main   title " becomes "Main
    // title". A caption of blanks alone ends up empty, and that is what gets refused.
    void captionOnOk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::addRow("simplified") << "  Main   title " << "Main title";
        QTest::addRow("cut to 128") << QString(200, QLatin1Char('c')) << QString(128, QLatin1Char('c'));
        QTest::addRow("blanks refused") << "   " << "";
    }
    void captionOnOk() {
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        Dialog d(def(3));
        d.dlg->m_pTitleEdit->setText(typed);
        d.dlg->OnOk();
        // Compared for the refused row too: def() starts with "Caption", so an empty result shows
        // that a refused Ok has already replaced the caption in m_field.
        QCOMPARE(d.dlg->m_field.caption, caption);
        QCOMPARE(d.messages, caption.isEmpty() ? QStringList{"Wrong name!"} : QStringList());
    }

    // Adding or copying proposes a free id at once.
    void proposedId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("proposed");
        // Numbering starts at 2: the plain id counts as the first one.
        QTest::addRow("custom used") << "custom" << QStringList{"custom"} << "custom2";
        // The number at the end is counted on, not added to: "price3" gives "price4" and not
        // "price32".
        QTest::addRow("copy of price3") << "price3" << QStringList{"price", "price2", "price3"} << "price4";
        QTest::addRow("free stays") << "weight" << QStringList{"custom"} << "weight";
    }
    // Nothing is typed and Ok is not pressed; the proposal comes from the setFieldsData() call in
    // the fixture's constructor.
    void proposedId() {
        QFETCH(QString, id);
        QFETCH(QStringList, used);
        QFETCH(QString, proposed);
        Dialog d(def(3, id), used, true);
        QCOMPARE(d.dlg->m_pIdEdit->text(), proposed);
    }

    void values() {
        Dialog d(def(7));
        QVERIFY(d.dlg->m_pValuesEdit->isEnabled());
        // One value per line: the blank line is dropped and " b " is trimmed, which leaves "a" and
        // "b".
        d.dlg->m_pValuesEdit->setPlainText(QStringLiteral("a\n\n b "));
        d.dlg->OnOk();
        QCOMPARE(d.dlg->m_field.values, (QStringList{"a", "b"}));
    }

    // Switching a Category field to String leaves it without values.
    void categoryToString() {
        CDataFile::sdtype cat = def(7);
        cat.values = QStringList{QStringLiteral("x"), QStringLiteral("y")};
        Dialog d(cat);
        QCOMPARE(d.dlg->m_pValuesEdit->toPlainText().split('\n', Qt::SkipEmptyParts).size(), 2);
        // Changing the type disables the values input and empties it, so OnOk() finds no values to
        // store for the String field.
        d.dlg->m_pTypeBox->setCurrentIndex(kOffered.indexOf(3));
        d.dlg->OnOk();
        QCOMPARE(d.dlg->m_field.type, 3);
        QVERIFY(d.dlg->m_field.values.isEmpty());
        // Every accepted definition carries the six style keys.
        QCOMPARE(d.dlg->m_field.properties.size(), 6);
    }

    // Each string has six marks in the order named beside the column. "-++-++" for Number reads:
    // values off, edit alignment on, currency on, formula button hidden, edit font on, edit colour
    // on. The fourth mark is about the button being shown, the other five about being enabled.
    void controlStates_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("states"); // values, edit alignment, currency, formula, edit font, edit colour
        QTest::addColumn<QSize>("sample");
        QTest::addRow("Number") << 0 << "-++-++" << QSize(210, 24);
        QTest::addRow("Integer") << 1 << "-++-++" << QSize(210, 24);
        QTest::addRow("Date") << 2 << "-+--++" << QSize(210, 24);
        QTest::addRow("String") << 3 << "-+--++" << QSize(210, 24);
        QTest::addRow("Time") << 16 << "-+--++" << QSize(210, 24);
        QTest::addRow("Text") << 4 << "----++" << QSize(210, 145);
        QTest::addRow("Tags") << 9 << "----++" << QSize(210, 145);
        QTest::addRow("Image List") << 6 << "------" << QSize(210, 145);
        QTest::addRow("Category") << 7 << "++--++" << QSize(210, 24);
        QTest::addRow("Fixed Category") << 8 << "++--++" << QSize(210, 24);
        QTest::addRow("Rating") << 10 << "-----+" << QSize(210, 24);
        QTest::addRow("Formula") << 14 << "-+++++" << QSize(210, 24);
        QTest::addRow("Location") << 15 << "----++" << QSize(210, 24);
    }
    void controlStates() {
        QFETCH(int, type);
        QFETCH(QString, states);
        QFETCH(QSize, sample);
        // From a type the box does not offer, so that every row is a change.
        Dialog d(def(12));
        // Text in the values input and a tick in the currency box are set beforehand, so that a
        // type which disables them has something to clear.
        d.dlg->m_pValuesEdit->setPlainText(QStringLiteral("v"));
        d.dlg->m_pCurrencyBox->setEnabled(true);
        d.dlg->m_pCurrencyBox->setChecked(true);
        d.dlg->m_pTypeBox->setCurrentIndex(kOffered.indexOf(type));
        const auto mark = [](bool on) { return on ? QLatin1Char('+') : QLatin1Char('-'); };
        // isHidden() reads the button's own state. isVisible() would also depend on the window
        // being shown, which this test does not do.
        const QString got = QString(mark(d.dlg->m_pValuesEdit->isEnabled())) +
                            mark(d.dlg->m_pEditAlignBox->isEnabled()) + mark(d.dlg->m_pCurrencyBox->isEnabled()) +
                            mark(!d.dlg->m_pFormulaButton->isHidden()) + mark(d.dlg->m_pEditFontButton->isEnabled()) +
                            mark(d.dlg->m_pEditColorButton->isEnabled());
        QCOMPARE(got, states);
        // A disabled values input is emptied, a disabled currency box unticked.
        QCOMPARE(d.dlg->m_pValuesEdit->toPlainText().isEmpty(), !d.dlg->m_pValuesEdit->isEnabled());
        // The box was ticked above, so it must still be ticked for types 0, 1 and 14, which keep
        // it enabled, and unticked for the rest.
        QCOMPARE(d.dlg->m_pCurrencyBox->isChecked(), d.dlg->m_pCurrencyBox->isEnabled());
        // pixmap() gives a null pointer when the label has no picture, hence the check before its
        // size is read.
        const QPixmap* shown = d.dlg->m_pSampleLabel->pixmap();
        QVERIFY(shown);
        QCOMPARE(shown->size(), sample);
    }

    // Image List, Authors and "title" keep their type and take no catalogue entry.
    void lockedTypes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("locked");
        QTest::addRow("Image List") << 6 << "images" << true;
        // Same type as the "name" row below, so the lock here comes from the id alone.
        QTest::addRow("title") << 3 << "title" << true;
        QTest::addRow("String") << 3 << "name" << false;
    }
    void lockedTypes() {
        QFETCH(int, type);
        QFETCH(QString, id);
        QFETCH(bool, locked);
        Dialog d(def(type, id));
        QCOMPARE(d.dlg->m_pTypeBox->isEnabled(), !locked);
        QCOMPARE(d.dlg->m_pPredefinedList->isEnabled(), !locked);
    }

    // A type the box does not offer stays the definition's own on Ok.
    void typeNotOffered() {
        Dialog d(def(12, QStringLiteral("odd")));
        // -1 is a combo box without a selection, so there is no offered type to read back and
        // OnOk() has to leave the 12 alone.
        QCOMPARE(d.dlg->m_pTypeBox->currentIndex(), -1);
        d.dlg->OnOk();
        QCOMPARE(d.dlg->m_nResult, 0);
        QCOMPARE(d.dlg->m_field.type, 12);
    }

    // The books catalogue follows "Custom"; a used id gets a number and the
    // currency flag comes with the entry.
    void catalogueEntry() {
        Dialog d(def(3), {QStringLiteral("custom"), QStringLiteral("price")}, true, 100);
        // "Custom" takes row 0, so row r of the list belongs to m_catalogue entry r - 1. The same
        // shift appears in the loop below and in editingKeepsIdWithCatalogue().
        QCOMPARE(d.dlg->m_pPredefinedList->count(), 35);
        QCOMPARE(d.dlg->m_pPredefinedList->item(0)->text(), QStringLiteral("Custom"));
        int row = -1;
        for (int r = 1; r < d.dlg->m_pPredefinedList->count(); ++r) {
            if (d.dlg->m_catalogue.at(r - 1).fieldId == QLatin1String("price")) {
                row = r;
            }
        }
        // Without this check a lookup that finds nothing would pass -1 on as the row and clear the
        // selection.
        QVERIFY(row > 0);
        d.dlg->m_pPredefinedList->setCurrentRow(row);
        QCOMPARE(d.dlg->m_pIdEdit->text(), QStringLiteral("price2"));
        QVERIFY(d.dlg->m_pCurrencyBox->isChecked());
        d.dlg->OnOk();
        QCOMPARE(d.dlg->m_field.fieldId, QStringLiteral("price2"));
        // Bit 0 of flags is the currency flag that the ticked box stands for.
        QCOMPARE(d.dlg->m_field.flags & 1, 1);
        QCOMPARE(d.dlg->m_field.caption, QStringLiteral("Price"));
    }

    // Editing keeps the id even when a catalogue entry is chosen.
    void editingKeepsIdWithCatalogue() {
        Dialog d(def(3, QStringLiteral("mine")));
        // Row 3 is catalogue entry 2. Its caption is taken over, but the id "mine" stays because
        // the dialog is not adding.
        d.dlg->m_pPredefinedList->setCurrentRow(3);
        d.dlg->OnOk();
        QCOMPARE(d.dlg->m_field.fieldId, QStringLiteral("mine"));
        QCOMPARE(d.dlg->m_field.caption, d.dlg->m_catalogue.at(2).caption);
    }

    // Both boxes write into m_field's properties as soon as the row changes, without Ok, and the
    // title's choice also reaches the preview label. Only the horizontal bits are compared, as
    // alignment() holds the vertical ones as well.
    void alignment() {
        Dialog d(def(3));
        d.dlg->m_pTitleAlignBox->setCurrentIndex(3);
        d.dlg->m_pEditAlignBox->setCurrentIndex(2);
        QCOMPARE(d.dlg->m_field.properties.value(QStringLiteral("Title/Align")), QStringLiteral("center"));
        QCOMPARE(d.dlg->m_field.properties.value(QStringLiteral("Edit/Align")), QStringLiteral("right"));
        QCOMPARE(d.dlg->m_pPreviewLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }

    // The page dialog: an empty title flashes red four times and ends on the
    // input's own sheet; blanks are a title.
    void pageDialog() {
        CAppSettings settings;
        CDataFile data(nullptr, nullptr, false);
        CTEPageDlgWin win(&data, &settings, nullptr);
        CTEPageDlg* dlg = win.m_pPageDlg;
        QCOMPARE(win.size(), QSize(250, 235));
        // Shown first so that the input is polished and each change of its sheet arrives as a
        // StyleChange event.
        win.show();
        const QString own = dlg->m_pTitleEdit->styleSheet();
        QStringList sheets;
        // Notes the input's sheet at every style change. It returns false, so the events still
        // reach the input and its look is not disturbed.
        struct Recorder : QObject {
            QStringList* out = nullptr;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::StyleChange) {
                    *out << static_cast<QWidget*>(o)->styleSheet();
                }
                return false;
            }
        } recorder;
        recorder.out = &sheets;
        dlg->m_pTitleEdit->installEventFilter(&recorder);
        dlg->OnOk();
        // Removed before the second Ok so that only the refused one is counted. All the flashes
        // are over by the time OnOk() returns.
        dlg->m_pTitleEdit->removeEventFilter(&recorder);
        QCOMPARE(dlg->m_nResult, -1);
        // Four flashes of two changes each, to red and back, make 8 sheets, of which 4 hold the
        // red border.
        QCOMPARE(sheets.size(), 8);
        QCOMPARE(sheets.filter(QStringLiteral("1 solid red")).size(), 4);
        QCOMPARE(dlg->m_pTitleEdit->styleSheet(), own);
        // Unlike a field's caption, which is refused when it holds only blanks, a page title of
        // two blanks is accepted.
        dlg->m_pTitleEdit->setText(QStringLiteral("  "));
        dlg->OnOk();
        QCOMPARE(dlg->m_nResult, 0);
    }
};

HX_TEST(TestTEFieldDlg)
#include "tst_tefielddlg.moc"
