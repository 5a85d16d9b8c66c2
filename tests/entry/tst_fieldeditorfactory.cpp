// The field editor factory: which editor each field type gets, values going
// in and out unchanged, and no change signal from a programmatic set.

#include "database/CDataFile.h"
#include "entry/FieldEditorFactory.h"
#include "entry/ToolkitFieldEditors.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CComboBox.h"
#include "widgets/CLineEdit.h"

#include <QSignalSpy>

// Checks the editors that FieldEditorFactory::create builds, without the entry form around them. A
// test hands the factory a type code and a context, then passes FieldValue objects in through
// setValue and out through value, and watches the signals meanwhile. The page is a local widget
// that becomes the parent of the editor's widget, and the editor is a child of that widget, so
// both go when the page does. FieldValue is declared as a meta type so that it can be a column in
// a data table.
Q_DECLARE_METATYPE(FieldValue)

class TestFieldEditorFactory : public QObject {
    Q_OBJECT
    bool keyFlag = false;
    // Created once in initTestCase and shared by the tests; the test object is its parent and
    // deletes it.
    CAppSettings* settings = nullptr;

    // Collects what an editor needs to be created. The key flag is passed as a pointer to the
    // member, which outlives the editors of a single test. The data file is not set here, so a
    // test that needs one adds it to the returned context.
    FieldEditorContext context(QWidget* page) {
        FieldEditorContext ctx;
        ctx.page = page;
        ctx.keyFlag = &keyFlag;
        ctx.settings = settings;
        return ctx;
    }

private slots:
    void initTestCase() { settings = new CAppSettings(this); }

    void editorKinds_data() {
        // The codes are written as numbers, so renumbering the enum, which would misread the types
        // of existing files, makes a row fail.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::addRow("Number") << 0 << "CLineEdit";
        QTest::addRow("Integer") << 1 << "CLineEdit";
        QTest::addRow("String") << 3 << "CLineEdit";
        QTest::addRow("Category") << 7 << "CComboBox";
        QTest::addRow("Fixed Category") << 8 << "CComboBox";
        QTest::addRow("Time") << 16 << "AweasomeTimeEdit";
        QTest::addRow("Date") << 2 << "CDateEdit";
        QTest::addRow("Text") << 4 << "CTextEdit";
        QTest::addRow("Image List") << 6 << "CImageManager";
        QTest::addRow("Tags") << 9 << "CCategoryManager";
        QTest::addRow("Rating") << 10 << "CRatingWidget";
        QTest::addRow("Icon") << 11 << "CImageManager";
        QTest::addRow("Authors") << 13 << "CSLManager";
        QTest::addRow("Formula") << 14 << "CFormulaWidget";
        QTest::addRow("Location") << 15 << "CLocationWidget";
    }
    void editorKinds() {
        QFETCH(int, type);
        QFETCH(QString, className);
        QWidget page;
        CFieldEditor* editor = FieldEditorFactory::create(CDataFile::EntryTypes(type), context(&page));
        QVERIFY(editor);
        // The two parent checks fix the ownership: the page owns the widget and the widget owns
        // the editor, so callers delete neither of them.
        QCOMPARE(editor->widget()->parentWidget(), &page);
        QCOMPARE(QString(editor->widget()->metaObject()->className()), className);
        QCOMPARE(editor->parent(), editor->widget());
    }

    void noEditor_data() {
        QTest::addColumn<int>("type");
        // Codes 5 and 12 are gaps inside the used range, 17 lies just above its end and -1 below
        // its start.
        QTest::addRow("code 5") << 5;
        QTest::addRow("code 12") << 12;
        QTest::addRow("code 17") << 17;
        QTest::addRow("negative") << -1;
    }
    void noEditor() {
        QFETCH(int, type);
        QWidget page;
        QVERIFY(!FieldEditorFactory::create(CDataFile::EntryTypes(type), context(&page)));
        // A null result is not enough. No half-built widget may stay behind on the page either.
        QVERIFY(page.children().isEmpty());
    }

    // Each editor gives back the value it was given, and setting it is not
    // an edit: no leave, no formula change.
    void valueRoundTrip_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<FieldValue>("value");
        FieldValue v;
        // Packed as year * 65536 + month * 256 + day: May 12, 2021 becomes 132448256 + 1280 + 12 =
        // 132449548.
        v.packed = 2021 * 65536 + 5 * 256 + 12;
        QTest::addRow("Date") << 2 << v;
        // Month and day are 0. The editor has to give back those zeros and not the first valid
        // date of 2005.
        v.packed = 2005 * 65536;
        QTest::addRow("Date, month and day unknown") << 2 << v;
        // The row above holds its own copy, so v can be reused. Starting from a new value keeps
        // the packed date out of the following rows.
        v = FieldValue();
        v.text = "first line\nsecond line";
        QTest::addRow("Text") << 4 << v;
        v = FieldValue();
        v.images = {{7, "front"}, {9, "back"}};
        QTest::addRow("Image List") << 6 << v;
        v.images = {{12, "12"}};
        QTest::addRow("Icon") << 11 << v;
        v = FieldValue();
        v.choices = QStringList{"Mint", "Used", "Damaged", "Proof"};
        v.ids = {0, 2};
        QTest::addRow("Tags") << 9 << v;
        v = FieldValue();
        v.packed = 4;
        QTest::addRow("Rating") << 10 << v;
        v = FieldValue();
        v.choices = QStringList{"Doe, Jane"};
        // "Roe, Rick" is missing from the choices but present in the names, so the editor must
        // also return a name that its list does not offer.
        v.names = QStringList{"Doe, Jane", "Roe, Rick"};
        QTest::addRow("Authors") << 13 << v;
        v = FieldValue();
        // The script and its last result travel together: the formula goes into one member and the
        // shown text "24" into another, and both must come back.
        v.formula = "f_price * 2";
        v.text = "24";
        QTest::addRow("Formula") << 14 << v;
        v = FieldValue();
        v.latitude = "48.8584";
        v.longitude = "2.2945";
        QTest::addRow("Location") << 15 << v;
    }
    void valueRoundTrip() {
        QFETCH(int, type);
        QFETCH(FieldValue, value);
        QWidget page;
        CDataFile df(nullptr, settings, false);
        FieldEditorContext ctx = context(&page);
        ctx.dataFile = &df;
        CFieldEditor* editor = FieldEditorFactory::create(CDataFile::EntryTypes(type), ctx);
        // The spies are attached before the first setValue, so a signal raised by that call would
        // be counted.
        QSignalSpy left(editor, &CFieldEditor::left);
        QSignalSpy formula(editor, &CFieldEditor::formulaUpdated);
        editor->setValue(value);
        const FieldValue back = editor->value();
        QVERIFY(back.sameValue(value));
        QCOMPARE(left.count(), 0);
        QCOMPARE(formula.count(), 0);
        // A second set replaces the first value instead of adding to it.
        editor->setValue(value);
        QVERIFY(editor->value().sameValue(value));
    }

    void programmaticSetIsSilent() {
        QWidget page;
        auto* line = static_cast<CLineFieldEditor*>(FieldEditorFactory::create(CDataFile::etString, context(&page)));
        // Qt sends textEdited for user input and not for setText, so the count separates the two
        // ways of changing the text.
        QSignalSpy edited(line->lineEdit(), &QLineEdit::textEdited);
        FieldValue v;
        v.text = "Coin";
        line->setValue(v);
        QCOMPARE(line->value().text, QString("Coin"));
        QCOMPARE(edited.count(), 0);
        // A real key press must raise the signal. Without this step the earlier count of 0 could
        // also mean that the spy was not connected to anything.
        QTest::keyClick(line->lineEdit(), Qt::Key_S);
        QCOMPARE(edited.count(), 1);
    }

    void stringLimit() {
        QWidget page;
        auto* line = static_cast<CLineFieldEditor*>(FieldEditorFactory::create(CDataFile::etString, context(&page)));
        // These are the limits behind the lengths in the entry form's tests: 1000 characters for a
        // String and 200 for a Category.
        QCOMPARE(line->lineEdit()->maxLength(), 1000);
        auto* category =
            static_cast<CComboFieldEditor*>(FieldEditorFactory::create(CDataFile::etCategory, context(&page)));
        QCOMPARE(category->combo()->innerLineEdit()->maxLength(), 200);
        QVERIFY(!category->combo()->innerLineEdit()->isReadOnly());
        auto* fixed =
            static_cast<CComboFieldEditor*>(FieldEditorFactory::create(CDataFile::etFixedCategory, context(&page)));
        // A fixed category can be picked but not typed, while the plain category above stays open
        // for free text.
        QVERIFY(fixed->combo()->innerLineEdit()->isReadOnly());
    }

    void fixedCategory_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("index");
        QTest::addRow("in the list") << "Silver" << 1;
        // The index is -1 because no entry matches, yet the editor still returns "Bronze". The
        // value therefore cannot be read from the index alone.
        QTest::addRow("not in the list") << "Bronze" << -1;
        QTest::addRow("empty") << "" << -1;
    }
    void fixedCategory() {
        QFETCH(QString, value);
        QFETCH(int, index);
        QWidget page;
        auto* fixed =
            static_cast<CComboFieldEditor*>(FieldEditorFactory::create(CDataFile::etFixedCategory, context(&page)));
        FieldValue v;
        v.text = value;
        v.choices = QStringList{"Gold", "Silver"};
        fixed->setValue(v);
        QCOMPARE(fixed->combo()->currentIndex(), index);
        QCOMPARE(fixed->value().text, value);
        // Choosing an entry must drop the unlisted text that the editor was holding, so the result
        // is "Gold" in each row.
        fixed->combo()->setCurrentIndex(0);
        QCOMPARE(fixed->value().text, QString("Gold"));
    }

    void timeKeepsSeconds() {
        QWidget page;
        CFieldEditor* editor = FieldEditorFactory::create(CDataFile::etTime, context(&page));
        FieldValue v;
        // Packed as hour * 65536 + minute * 256 + second, here 13:45:30 or 863518. Losing the
        // seconds would give 863488.
        v.packed = 13 * 65536 + 45 * 256 + 30;
        editor->setValue(v);
        QCOMPARE(editor->value().packed, v.packed);
    }

    void numberMark() {
        QWidget page;
        auto* line = static_cast<CLineFieldEditor*>(FieldEditorFactory::create(CDataFile::etNumber, context(&page)));
        FieldValue v;
        v.text = "12,5";
        line->setValue(v);
        // The mark follows setValue directly, without typing or a store. A readable text set
        // afterwards has to clear it again, so the mark cannot stick to a corrected number.
        QVERIFY(!line->readable());
        QVERIFY(line->lineEdit()->property("invalidNumber").toBool());
        v.text = "12.5";
        line->setValue(v);
        QVERIFY(line->readable());
        QVERIFY(!line->lineEdit()->property("invalidNumber").toBool());
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output has to be included after
// it.
HX_TEST(TestFieldEditorFactory)
#include "tst_fieldeditorfactory.moc"
