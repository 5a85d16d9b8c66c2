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

class TestFieldEditorFactory : public QObject {
    Q_OBJECT
    bool keyFlag = false;
    CAppSettings* settings = nullptr;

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
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("placeholder");
        QTest::addRow("Number") << 0 << "CLineEdit" << false;
        QTest::addRow("Integer") << 1 << "CLineEdit" << false;
        QTest::addRow("String") << 3 << "CLineEdit" << false;
        QTest::addRow("Category") << 7 << "CComboBox" << false;
        QTest::addRow("Fixed Category") << 8 << "CComboBox" << false;
        QTest::addRow("Time") << 16 << "AweasomeTimeEdit" << false;
        QTest::addRow("Date") << 2 << "CLineEdit" << true;
        QTest::addRow("Text") << 4 << "CLineEdit" << true;
        QTest::addRow("Image List") << 6 << "CLineEdit" << true;
        QTest::addRow("Tags") << 9 << "CLineEdit" << true;
        QTest::addRow("Rating") << 10 << "CLineEdit" << true;
        QTest::addRow("Icon") << 11 << "CLineEdit" << true;
        QTest::addRow("Authors") << 13 << "CLineEdit" << true;
        QTest::addRow("Formula") << 14 << "CLineEdit" << true;
        QTest::addRow("Location") << 15 << "CLineEdit" << true;
    }
    void editorKinds() {
        QFETCH(int, type);
        QFETCH(QString, className);
        QFETCH(bool, placeholder);
        QWidget page;
        CFieldEditor* editor = FieldEditorFactory::create(CDataFile::EntryTypes(type), context(&page));
        QVERIFY(editor);
        QCOMPARE(editor->widget()->parentWidget(), &page);
        QCOMPARE(QString(editor->widget()->metaObject()->className()), className);
        QCOMPARE(editor->isPlaceholder(), placeholder);
        QCOMPARE(editor->widget()->property("placeholderEditor").toBool(), placeholder);
        QCOMPARE(editor->parent(), editor->widget());
    }

    void noEditor_data() {
        QTest::addColumn<int>("type");
        QTest::addRow("code 5") << 5;
        QTest::addRow("code 12") << 12;
        QTest::addRow("code 17") << 17;
        QTest::addRow("negative") << -1;
    }
    void noEditor() {
        QFETCH(int, type);
        QWidget page;
        QVERIFY(!FieldEditorFactory::create(CDataFile::EntryTypes(type), context(&page)));
        QVERIFY(page.children().isEmpty());
    }

    // A placeholder gives back exactly what it was given, whatever it shows.
    void placeholderKeepsValue() {
        QWidget page;
        FieldValue in;
        in.names = QStringList{"Doe, Jane", "Roe, Rick"};
        in.ids = {0, 2};
        in.images = {{7, "front"}, {9, "back"}};
        in.packed = 132448256;
        in.formula = "a+b";
        in.text = "x";
        for (int type : {2, 4, 6, 9, 10, 11, 13, 14, 15}) {
            CFieldEditor* editor = FieldEditorFactory::create(CDataFile::EntryTypes(type), context(&page));
            editor->setValue(in);
            QVERIFY2(editor->value().sameValue(in), qPrintable(QString::number(type)));
        }
    }

    void programmaticSetIsSilent() {
        QWidget page;
        auto* line = static_cast<CLineFieldEditor*>(FieldEditorFactory::create(CDataFile::etString, context(&page)));
        QSignalSpy edited(line->lineEdit(), &QLineEdit::textEdited);
        FieldValue v;
        v.text = "Coin";
        line->setValue(v);
        QCOMPARE(line->value().text, QString("Coin"));
        QCOMPARE(edited.count(), 0);
        QTest::keyClick(line->lineEdit(), Qt::Key_S);
        QCOMPARE(edited.count(), 1);
    }

    void stringLimit() {
        QWidget page;
        auto* line = static_cast<CLineFieldEditor*>(FieldEditorFactory::create(CDataFile::etString, context(&page)));
        QCOMPARE(line->lineEdit()->maxLength(), 1000);
        auto* category =
            static_cast<CComboFieldEditor*>(FieldEditorFactory::create(CDataFile::etCategory, context(&page)));
        QCOMPARE(category->combo()->innerLineEdit()->maxLength(), 200);
        QVERIFY(!category->combo()->innerLineEdit()->isReadOnly());
        auto* fixed =
            static_cast<CComboFieldEditor*>(FieldEditorFactory::create(CDataFile::etFixedCategory, context(&page)));
        QVERIFY(fixed->combo()->innerLineEdit()->isReadOnly());
    }

    void fixedCategory_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("index");
        QTest::addRow("in the list") << "Silver" << 1;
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
        fixed->combo()->setCurrentIndex(0);
        QCOMPARE(fixed->value().text, QString("Gold"));
    }

    void timeKeepsSeconds() {
        QWidget page;
        CFieldEditor* editor = FieldEditorFactory::create(CDataFile::etTime, context(&page));
        FieldValue v;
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
        QVERIFY(!line->readable());
        QVERIFY(line->lineEdit()->property("invalidNumber").toBool());
        v.text = "12.5";
        line->setValue(v);
        QVERIFY(line->readable());
        QVERIFY(!line->lineEdit()->property("invalidNumber").toBool());
    }
};

HX_TEST(TestFieldEditorFactory)
#include "tst_fieldeditorfactory.moc"
