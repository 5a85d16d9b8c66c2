// The item commands of the main window's content: adding, mass edit,
// duplicating, deleting, selecting, the current item, the item menu and the
// items made from dropped images.
#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/CLocationWidget.h"
#include "entry/FieldEditorFactory.h"
#include "entry/ToolkitFieldEditors.h"
#include "widgets/CComboBox.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "preview/CItemPreview.h"
#include "preview/CPreviewView.h"
#include "preview/CWView.h"
#include "preview/CWebPage.h"
#include "settings/CAppSettings.h"
#include "tests/common/HeldDisk.h"
#include "tests/common/HxTest.h"
#include "tests/mainwindow/RecordingStatsFace.h"
#include "tests/mainwindow/SampleFixture.h"
#include "tests/preview/PreviewFixture.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/DataGridModel.h"
#include "views/CListWidget.h"
#include "views/CTableWidgetItem.h"
#include "views/GridRoles.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CFastEdit.h"
#include "widgets/CLineEdit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <numeric>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <cmath>
#include <memory>

namespace {

using C = CDataFile;

// A content with a small open database: Name (String), Count (Number),
// Notes (Text), Tags, Place (Location), Writers (Authors), Pictures, then
// the `more` fields (type, id).
struct Fixture {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    C* db = content->datafile;
    QStringList answers; // texts of the delete questions asked
    int answer = 0;
    bool tick = false;
    std::function<void(CEntryDlg*)> fill; // what the user does in the form
    bool ok = true;

    explicit Fixture(int kind = 22, const QList<QPair<C::EntryTypes, const char*>>& more = {}) {
        db->doc.docType = kind;
        db->doc.docName = QStringLiteral("Test");
        db->doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
        add(C::etString, "name");
        add(C::etNumber, "count");
        add(C::etText, "notes");
        add(C::etTags, "tags", {"red", "blue", "green"});
        add(C::etLocation, "place");
        add(C::etAuthors, "writers");
        add(C::etImageList, "pictures");
        for (const auto& field : more) {
            add(field.first, field.second);
        }
        db->construcDataLine(db->doc.defaultLine);
        db->setCFilePath(QStringLiteral("/nonexistent"));
        db->setCFileName(QStringLiteral("Test.hx"));
        content->createEdlg();
        content->setFormRunner([this](CEntryDlgWin* form) {
            if (fill) {
                fill(form->m_pEntryDlg);
            }
            if (ok) {
                form->m_pEntryDlg->OnOk(true);
            } else {
                form->m_pEntryDlg->m_nResult = -1;
            }
            return 0;
        });
        content->setDeleteAskFunction([this](const QString&, const QString& text, bool* dontAsk) {
            answers.append(text);
            *dontAsk = tick;
            return answer;
        });
    }

    void add(C::EntryTypes type, const char* id, const QStringList& values = {}) {
        C::sdtype def;
        def.type = type;
        def.fieldId = QString::fromLatin1(id);
        def.caption = def.fieldId;
        def.values = values;
        def.page = 1;
        def.inList = 1;
        def.listPos = 100;
        def.editSize = 0x0310;
        def.captionSize = 0x0210;
        db->doc.docHeader.append(def);
    }

    C::slinedata* record(const QString& name, double count = 0) {
        auto* r = new C::slinedata;
        db->construcDataLine(r);
        r->setStringValue(0, name, C::etString, "name");
        r->setStringValueNoModified(0, name, C::etString, "name");
        r->setDoubleValue(1, count, "count");
        db->doc.records.append(r);
        return r;
    }

    void show() {
        db->OnChectDBToUStaticID();
        db->genLocalData();
        grid()->header->setSortIndicator(0, Qt::AscendingOrder);
        content->UpdateList(true, false, QString());
    }

    CDataGridView* grid() const { return content->listWidget->gridView; }
    int rows() const { return grid()->rowCount(); }
    QString nameAt(int index) const { return db->doc.records.at(index)->getStringValue(0, C::etString, "name"); }
    QString currentName() const {
        const int index = const_cast<Fixture*>(this)->content->rowRecordIndex(grid()->currentRow());
        return index < 0 ? QString() : nameAt(index);
    }
    // Selects the grid rows of these record indexes.
    void select(const QList<int>& indexes) {
        grid()->clearSelection();
        for (int index : indexes) {
            for (int row = 0; row < rows(); ++row) {
                if (content->rowRecordIndex(row) == index) {
                    grid()->setCurrentCell(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
            }
        }
    }
    int rowOf(int index) const {
        for (int row = 0; row < rows(); ++row) {
            if (content->rowRecordIndex(row) == index) {
                return row;
            }
        }
        return -1;
    }
    QString lastStatus() const {
        const auto& m = content->pStatusWidget->messages();
        return m.isEmpty() ? QString() : m.first().text;
    }
};

QString lineText(CEntryDlg* form, int field) {
    for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
        if (e.fieldIndex == field) {
            return e.editor->value().text;
        }
    }
    return QStringLiteral("<no editor>");
}

CLocationWidget* locationEditor(CEntryDlg* form, int field) {
    for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
        if (e.fieldIndex == field) {
            return qobject_cast<CLocationWidget*>(e.widgets.value(1));
        }
    }
    return nullptr;
}

CFieldEditor* editorOf(CEntryDlg* form, int field) {
    for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
        if (e.fieldIndex == field) {
            return e.editor;
        }
    }
    return nullptr;
}

// The text of the preview's page, once the page has answered.
QString pageText(CItemPreview* preview) {
    QString text;
    bool done = false;
    preview->getPreview()->page()->toPlainText([&](const QString& t) {
        text = t;
        done = true;
    });
    for (int i = 0; !done && i < 400; ++i) {
        QTest::qWait(50);
    }
    return text;
}

void typeInto(CEntryDlg* form, int field, const QString& text) {
    for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
        if (e.fieldIndex == field) {
            auto* edit = qobject_cast<QLineEdit*>(e.widgets.value(1));
            edit->setReadOnly(false);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
    }
}

// One user step on the item named N (the first of that name) through the
// window: "edit:N=T" types T as its name in the form and stores it, "add:N"
// adds an item named N, "delete:N" deletes it.
void runItemStep(Fixture& f, const QString& step) {
    const QString verb = step.section(':', 0, 0);
    const QString name = step.section(':', 1).section('=', 0, 0);
    const QString typed = step.section('=', 1);
    int chosen = -1;
    for (int i = 0; i < f.db->doc.records.size(); ++i) {
        chosen = chosen < 0 && f.nameAt(i) == name ? i : chosen;
    }
    f.content->onSelectItem(chosen);
    if (verb == "edit") {
        f.fill = [typed](CEntryDlg* form) { typeInto(form, 0, typed); };
        f.content->OnEditItem();
    } else if (verb == "add") {
        f.fill = [name](CEntryDlg* form) { typeInto(form, 0, name); };
        f.content->OnAddItemNoWeb();
    } else {
        f.select({chosen});
        f.content->OnDelItem();
    }
}

// The store's picture and cache folders under dir: "Test/" and "cache/".
void imageFolders(Fixture& f, const QTemporaryDir& dir) {
    QDir().mkpath(dir.path() + "/Test/");
    QDir().mkpath(dir.path() + "/cache/");
    f.content->m_pStorage->setDocFolder(dir.path() + "/Test/");
    f.content->m_pStorage->setCacheFolder(dir.path() + "/cache/");
}

} // namespace

class TestItems : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // Ok appends and selects the new item; Cancel adds nothing; autosave
    // runs again either way.
    void add_data() {
        QTest::addColumn<bool>("ok");
        QTest::addRow("ok") << true;
        QTest::addRow("cancel") << false;
    }
    void add() {
        QFETCH(bool, ok);
        Fixture f;
        f.record("Alpha");
        f.show();
        f.ok = ok;
        f.fill = [](CEntryDlg* form) { typeInto(form, 0, "Beta"); };
        f.content->OnAddItemNoWeb();
        QVERIFY(!f.content->autoSaveSuspended);
        if (!ok) {
            QCOMPARE(f.db->doc.records.size(), 1);
            QCOMPARE(f.rows(), 1);
            return;
        }
        QCOMPARE(f.db->doc.records.size(), 2);
        QCOMPARE(f.nameAt(1), QString("Beta"));
        QVERIFY(f.db->doc.records.at(1)->staticID != 0);
        QVERIFY(f.db->localData.modified);
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.currentName(), QString("Beta"));
        QCOMPARE(f.lastStatus(), QString("New item added"));
        // The form now works on the stored record.
        QCOMPARE(f.content->edlg->m_pEntryDlg->m_pLineData, f.db->doc.records.at(1));
    }

    // Without the online look-ups a look-up add says so and adds nothing;
    // a record the dialog already appended (300) is not appended again.
    void lookupAdd() {
        Fixture f;
        f.record("Alpha");
        f.show();
        f.content->OnAddItemWeb();
        QCOMPARE(f.db->doc.records.size(), 1);
        QCOMPARE(f.lastStatus(), QString("Look-ups are not available yet"));
        QVERIFY(!f.content->autoSaveSuspended);

        f.content->setLookupRunner([](C* db, CAppSettings*, QWidget*) {
            auto* r = new C::slinedata;
            db->construcDataLine(r);
            r->setStringValue(0, "Found", C::etString, "name");
            db->doc.records.append(r);
            return CDedorazor::LookupResult{r, 300};
        });
        f.content->OnAddItemWeb();
        QCOMPARE(f.db->doc.records.size(), 2);
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.currentName(), QString("Found"));

        f.content->setLookupRunner([](C*, CAppSettings*, QWidget*) { return CDedorazor::LookupResult{nullptr, -1}; });
        f.content->OnAddItemWeb();
        QCOMPARE(f.db->doc.records.size(), 2);
    }

    // The shortcuts reach their commands.
    void shortcuts() {
        Fixture f;
        f.record("Coin");
        f.show();
        f.select({0});
        QTest::keyClick(f.content.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f.db->doc.records.size(), 2);
        QTest::keyPress(f.content.get(), Qt::Key_Alt);
        QTest::keyPress(f.content.get(), Qt::Key_A);
        QCOMPARE(f.db->doc.records.size(), 3); // Option + A adds
        QVERIFY(!f.content->altKeyDown && !f.content->aKeyDown);
        QTest::keyClick(f.content.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.lastStatus(), QString("Look-ups are not available yet"));
        f.select({0});
        QTest::keyClick(f.content.get(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(f.db->doc.records.size(), 4, 10000); // duplicate
        QCOMPARE(f.nameAt(3), QString("Coin (Copy)"));
        f.select({3});
        QTest::keyClick(f.content.get(), Qt::Key_Delete);
        QCOMPARE(f.db->doc.records.size(), 3);
        f.select({2});
        QTest::keyClick(f.content.get(), Qt::Key_Backspace);
        QCOMPARE(f.db->doc.records.size(), 2);
    }

    // A key pressed while the save's file is being written (Delete on a
    // selected item, typed through the X server as a person types) changes
    // nothing until the file is in place: the file holds the collection as
    // it was at the save, and the key is then applied, not lost.
    void keyHeldDuringTheSave() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs the X server's own input");
        }
        const QString xdotool = QStandardPaths::findExecutable("xdotool");
        QVERIFY2(!xdotool.isEmpty(), "xdotool is not installed");
        QTemporaryDir dir;
        Fixture f;
        f.db->setCFilePath(dir.path());
        f.record("Coin");
        f.record("Medal");
        f.show();
        f.content->resize(900, 600);
        f.content->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.content.get()));
        f.select({0});
        QVERIFY(f.content->saveDocument(false));
        f.db->localData.modified = true;
        const QString window = QString::number(f.content->winId());

        hxtest::HeldDisk disk;
        bool typed = false;
        int recordsWhileHeld = -1;
        QTimer poll;
        poll.setInterval(5);
        // Each step runs in a turn of the save's own event loop; the resize
        // sent after the key is no user input, so once it has come, the key
        // has come before it.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (disk.requests == 0 || recordsWhileHeld >= 0) {
                return;
            }
            if (!typed) {
                typed = true;
                QProcess::execute(xdotool, {"key", "--window", window, "Delete"});
                QProcess::execute(xdotool, {"windowsize", window, "901", "600"});
                return;
            }
            if (f.content->width() == 901) {
                recordsWhileHeld = f.db->doc.records.size();
                disk.release();
            }
        });
        poll.start();
        QTimer::singleShot(15000, &poll, [&] { disk.release(); }); // hang guard
        f.content->OnSaveDoc();
        poll.stop();
        QVERIFY2(typed, "the window's events did not run during the save");
        QVERIFY2(recordsWhileHeld >= 0, "the resize sent after the key did not come during the save");
        QCOMPARE(recordsWhileHeld, 2);
        QCOMPARE(f.answers.size(), 0);
        QFile file(dir.filePath("Test.hx"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        CDataFile saved(nullptr, nullptr, false);
        QCOMPARE(saved.load(in, dir.path() + "/", "Test.hx", nullptr), 0);
        QCOMPARE(saved.doc.records.size(), 2);
        // Then the key, held until now, deletes the item.
        QTRY_COMPARE_WITH_TIMEOUT(f.db->doc.records.size(), 1, 10000);
        QCOMPARE(f.answers.size(), 1);
        QCOMPARE(f.nameAt(0), QString("Medal"));
    }

    // Pre-fill: shared values stay, different ones take the reset value.
    void massEditPrefill_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<QVariant>("shown");
        QTest::addRow("numbers 3 and 5") << int(C::etNumber) << QVariant(3.0) << QVariant(5.0) << QVariant(0.0);
        QTest::addRow("equal numbers") << int(C::etNumber) << QVariant(4.5) << QVariant(4.5) << QVariant(4.5);
        QTest::addRow("integers") << int(C::etInteger) << QVariant(3) << QVariant(5) << QVariant(0);
        QTest::addRow("dates") << int(C::etDate) << QVariant(132448257) << QVariant(132448258)
                               << QVariant(131072257);
        QTest::addRow("ratings") << int(C::etRating) << QVariant(3) << QVariant(5) << QVariant(1);
        QTest::addRow("times") << int(C::etTime) << QVariant(0x0A0000) << QVariant(0x0B0000) << QVariant(0);
        QTest::addRow("equal texts") << int(C::etText) << QVariant("same") << QVariant("same") << QVariant("same");
        QTest::addRow("different texts") << int(C::etText) << QVariant("one") << QVariant("two") << QVariant("");
        QTest::addRow("strings") << int(C::etString) << QVariant("one") << QVariant("two") << QVariant("");
        QTest::addRow("categories") << int(C::etCategory) << QVariant("x") << QVariant("y") << QVariant("");
        QTest::addRow("fixed categories") << int(C::etFixedCategory) << QVariant("x") << QVariant("x")
                                          << QVariant("x");
        QTest::addRow("formulas") << int(C::etFormula) << QVariant("1+1") << QVariant("2+2") << QVariant("");
        QTest::addRow("equal tags") << int(C::etTags) << QVariant("0,2") << QVariant("0,2") << QVariant("0,2");
        QTest::addRow("different tags") << int(C::etTags) << QVariant("0,2") << QVariant("1") << QVariant("");
        QTest::addRow("one shared coordinate") << int(C::etLocation) << QVariant("10,20") << QVariant("10,30")
                                               << QVariant("0,0");
        QTest::addRow("no shared coordinate") << int(C::etLocation) << QVariant("10,20") << QVariant("11,30")
                                              << QVariant("0,0");
        QTest::addRow("same place") << int(C::etLocation) << QVariant("10,20") << QVariant("10,20")
                                    << QVariant("10,20");
        QTest::addRow("authors in books") << int(C::etAuthors) << QVariant("Poe") << QVariant("Poe")
                                          << QVariant("Poe");
    }
    void massEditPrefill() {
        QFETCH(int, type);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(QVariant, shown);
        C db(nullptr, nullptr, false);
        db.doc.docType = 100;
        C::sdtype def;
        def.type = type;
        def.fieldId = "f";
        db.doc.docHeader.append(def);
        const auto put = [&](C::slinedata* r, const QVariant& v) {
            switch (type) {
            case C::etNumber: r->setDoubleValue(0, v.toDouble(), "f"); break;
            case C::etString:
            case C::etText: r->setStringValue(0, v.toString(), C::EntryTypes(type), "f"); break;
            case C::etCategory: r->setCategoryStringValue(0, v.toString(), "f"); break;
            case C::etFixedCategory: r->setFixedCategoryStringValue(0, v.toString(), "f"); break;
            case C::etFormula: r->setFormulaValue(0, v.toString(), "f"); break;
            case C::etAuthors: r->setListStringValue(0, v.toString().split(','), "f"); break;
            case C::etTags: {
                QList<int> ids;
                for (const QString& s : v.toString().split(',', Qt::SkipEmptyParts)) {
                    ids.append(s.toInt());
                }
                r->setListIntValue(0, ids, "f");
                break;
            }
            case C::etLocation: {
                const QStringList p = v.toString().split(',');
                r->setSdtLocation(0, p.at(0).toDouble(), p.at(1).toDouble(), "f");
                break;
            }
            default: r->setIntValue(0, v.toInt(), C::EntryTypes(type), "f"); break;
            }
        };
        const auto get = [&](C::slinedata* r) -> QVariant {
            switch (type) {
            case C::etNumber: return r->getDoubleValue(0, C::etNumber, "f");
            case C::etString:
            case C::etText:
            case C::etCategory:
            case C::etFixedCategory: return static_cast<C::SDTStringBase*>(r->getField(0))->value;
            case C::etFormula: return r->getSdtFormula(0, "f").formula;
            case C::etAuthors: return r->getStringList(0, "f").join(',');
            case C::etTags: {
                QStringList s;
                for (int id : r->getListIntValue(0, C::etTags, "f")) {
                    s.append(QString::number(id));
                }
                return s.join(',');
            }
            case C::etLocation: {
                const C::SDTLocation l = r->getStdLocation(0, "f");
                return QString::number(l.latitude) + ',' + QString::number(l.longitude);
            }
            default: return r->getIntValue(0, C::EntryTypes(type), "f");
            }
        };
        for (const QVariant& v : {a, b}) {
            auto* r = new C::slinedata;
            db.construcDataLine(r);
            put(r, v);
            db.doc.records.append(r);
        }
        C::slinedata work;
        db.construcDataLine(&work);
        CDedorazor::massEditPrefill(&db, &work, {0, 1});
        QCOMPARE(get(&work).toString(), shown.toString());
    }

    // Outside books, Authors are neither filled nor written.
    void massEditAuthorsOnlyInBooks() {
        C db(nullptr, nullptr, false);
        db.doc.docType = 22;
        C::sdtype def;
        def.type = C::etAuthors;
        def.fieldId = "w";
        db.doc.docHeader.append(def);
        auto* r = new C::slinedata;
        db.construcDataLine(r);
        r->setListStringValue(0, {"Poe"}, "w");
        db.doc.records.append(r);
        C::slinedata work;
        db.construcDataLine(&work);
        CDedorazor::massEditPrefill(&db, &work, {0});
        QVERIFY(work.getStringList(0, "w").isEmpty());
        work.setListStringValue(0, {"King"}, "w");
        CDedorazor::massEditApply(&db, &work, {0});
        QCOMPARE(r->getStringList(0, "w"), QStringList{"Poe"});
    }

    // Through the form: 3 and 5 show 0; left alone nothing changes; 7 is
    // written to both; Cancel changes nothing.
    void massEditThroughForm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addRow("left unchanged") << QString() << true << 3.0 << 5.0;
        QTest::addRow("set to 7") << QString("7") << true << 7.0 << 7.0;
        QTest::addRow("set to 7, cancelled") << QString("7") << false << 3.0 << 5.0;
    }
    void massEditThroughForm() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, first);
        QFETCH(double, second);
        Fixture f;
        f.record("A", 3)->setSdtLocation(4, 10, 20, "place");
        f.record("B", 5)->setSdtLocation(4, 10, 30, "place");
        f.show();
        f.select({0, 1});
        QString shown;
        f.ok = ok;
        f.fill = [&](CEntryDlg* form) {
            shown = lineText(form, 1);
            if (!typed.isEmpty()) {
                typeInto(form, 1, typed);
            }
        };
        f.content->OnEditItems();
        QCOMPARE(shown, QString("0"));
        QCOMPARE(f.db->doc.records.size(), 2);
        QCOMPARE(f.db->doc.records.at(0)->getDoubleValue(1, C::etNumber, "count"), first);
        QCOMPARE(f.db->doc.records.at(1)->getDoubleValue(1, C::etNumber, "count"), second);
        QCOMPARE(f.nameAt(0), QString("A"));
        QCOMPARE(f.nameAt(1), QString("B"));
        QCOMPARE(f.db->doc.records.at(1)->getStdLocation(4, "place").longitude, 30.0);
        QVERIFY(!f.content->autoSaveSuspended);
    }

    // Through the form: the places (10, 20) and (10, 30) show (0, 0); each
    // coordinate typed reaches both items, the other keeps each item's own.
    void massEditLocationThroughForm_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QList<double>>("expected"); // lat, lon of A, then of B
        QTest::addRow("nothing typed") << QString() << QString() << QList<double>{10, 20, 10, 30};
        QTest::addRow("longitude only") << QString() << QString("40") << QList<double>{10, 40, 10, 40};
        QTest::addRow("latitude only") << QString("50") << QString() << QList<double>{50, 20, 50, 30};
        QTest::addRow("both") << QString("50") << QString("40") << QList<double>{50, 40, 50, 40};
        QTest::addRow("latitude typed as 0") << QString("0") << QString() << QList<double>{0, 20, 0, 30};
    }
    void massEditLocationThroughForm() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QList<double>, expected);
        Fixture f;
        f.record("A", 3)->setSdtLocation(4, 10, 20, "place");
        f.record("B", 5)->setSdtLocation(4, 10, 30, "place");
        f.show();
        f.select({0, 1});
        QStringList shown;
        f.fill = [&](CEntryDlg* form) {
            CLocationWidget* w = locationEditor(form, 4);
            shown = QStringList{w->pLatEdit()->text(), w->pLonEdit()->text()};
            for (const auto& typed : {qMakePair(w->pLatEdit(), latitude), qMakePair(w->pLonEdit(), longitude)}) {
                if (!typed.second.isEmpty()) {
                    typed.first->selectAll();
                    QTest::keyClicks(typed.first, typed.second);
                }
            }
        };
        f.content->OnEditItems();
        QCOMPARE(shown, (QStringList{"0", "0"}));
        const C::SDTLocation a = f.db->doc.records.at(0)->getStdLocation(4, "place");
        const C::SDTLocation b = f.db->doc.records.at(1)->getStdLocation(4, "place");
        QCOMPARE((QList<double>{a.latitude, a.longitude, b.latitude, b.longitude}), expected);
        QCOMPARE(f.db->doc.records.at(0)->getDoubleValue(1, C::etNumber, "count"), 3.0);
    }

    // Only the coordinate the user changed reaches the items.
    void massEditWritesChangedCoordinatesOnly() {
        C db(nullptr, nullptr, false);
        C::sdtype def;
        def.type = C::etLocation;
        def.fieldId = "p";
        db.doc.docHeader.append(def);
        for (double lon : {20.0, 30.0}) {
            auto* r = new C::slinedata;
            db.construcDataLine(r);
            r->setSdtLocation(0, 10, lon, "p");
            db.doc.records.append(r);
        }
        C::slinedata work;
        db.construcDataLine(&work);
        work.setSdtLocation(0, 50, std::nan(""), "p");
        CDedorazor::massEditApply(&db, &work, {0, 1});
        QCOMPARE(db.doc.records.at(0)->getStdLocation(0, "p").latitude, 50.0);
        QCOMPARE(db.doc.records.at(0)->getStdLocation(0, "p").longitude, 20.0);
        QCOMPARE(db.doc.records.at(1)->getStdLocation(0, "p").longitude, 30.0);
    }

    // The form's arrows step through the grid rows (no wrap at either end);
    // the form follows, stores into the item it shows, and that item stays
    // selected when the form closes.
    void formArrowsMoveThroughItems() {
        Fixture f;
        f.record("A");
        f.record("B");
        f.record("C");
        f.show();
        f.content->onSelectItem(1);
        QStringList shown;
        f.fill = [&](CEntryDlg* form) {
            QWidget* window = f.content->edlg;
            window->show(); // the form is open while the user steps
            const auto step = [&](QPushButton* arrow) {
                arrow->click();
                shown.append(lineText(form, 0));
            };
            step(form->m_pNextButton);
            step(form->m_pNextButton);
            step(form->m_pPrevButton);
            step(form->m_pPrevButton);
            step(form->m_pPrevButton);
            typeInto(form, 0, "A2");
            window->hide();
        };
        f.content->OnEditItem();
        QCOMPARE(shown, (QStringList{"C", "C", "B", "A", "A"}));
        QCOMPARE(f.nameAt(0), QString("A2"));
        QCOMPARE(f.nameAt(1), QString("B"));
        QCOMPARE(f.nameAt(2), QString("C"));
        QCOMPARE(f.currentName(), QString("A2"));
        QVERIFY(!f.content->autoSaveSuspended);
    }

    // Stepping keeps the grid's horizontal scroll at every step, at the end
    // of the rows too; three steps and then Ok rebuild nothing: the rows of
    // the stored records take their places without a reset of the grid.
    void steppingKeepsTheScrollAndRebuildsOnce() {
        Fixture f;
        for (const char* name : {"A", "B", "C", "D"}) {
            f.record(name);
        }
        f.show();
        f.content->resize(900, 600);
        f.content->show();
        CDataGridView* grid = f.grid();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            grid->setColumnWidth(c, 400);
        }
        QScrollBar* bar = grid->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        f.content->OnCatItemSelected(-1); // the window's list follows the category tree already
        f.content->onSelectItem(0);
        bar->setValue(bar->maximum() / 2);
        const int scroll = bar->value();
        QVERIFY(scroll > 0);
        QSignalSpy resets(grid->getGridModel(), &QAbstractItemModel::modelReset);
        QList<int> scrolls;
        QStringList names;
        int resetsWhileOpen = -1;
        f.fill = [&](CEntryDlg* form) {
            QWidget* window = f.content->edlg;
            window->show();
            for (int i = 0; i < 4; ++i) { // the fourth step is past the last row
                form->m_pNextButton->click();
                scrolls << bar->value();
                names << f.currentName();
            }
            resetsWhileOpen = resets.count();
            window->hide();
        };
        f.content->OnEditItem();
        QCOMPARE(names, (QStringList{"B", "C", "D", "D"}));
        QCOMPARE(scrolls, (QList<int>{scroll, scroll, scroll, scroll}));
        QCOMPARE(resetsWhileOpen, 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(f.currentName(), QString("D"));
        QCOMPARE(bar->value(), scroll);
    }

    // An edit, an added and a deleted item move their rows alone, without a
    // rebuild of the grid, to where a fresh stable sort by the sub-sort
    // (count) and then the sort (name, descending here after a header
    // click) from stored order puts them; the edited item stays selected.
    void changedItemsMoveAlone_data() {
        QTest::addColumn<QString>("step");
        QTest::addRow("an edit moves its row to the top") << "edit:E=Z";
        QTest::addRow("an edit moves its row among equal names by count") << "edit:E=B";
        QTest::addRow("an edit that keeps the row's place") << "edit:B=B";
        QTest::addRow("an added item") << "add:B";
        QTest::addRow("a deleted item") << "delete:B";
    }
    void changedItemsMoveAlone() {
        QFETCH(QString, step);
        Fixture f;
        const QList<QPair<QString, double>> items{{"A", 3}, {"C", 1}, {"B", 2}, {"A", 1}, {"E", 0}, {"B", 0}};
        for (const auto& item : items) {
            f.record(item.first, item.second);
        }
        f.show();
        f.content->slotSubSortingList();
        f.content->pTab->m_pSubSortingBox->setCurrentIndex(2 * 1 + 1); // count (A-Z)
        f.grid()->header->setSortIndicator(0, Qt::DescendingOrder); // as a header click does
        QCOMPARE(f.db->doc.docProperties.value("subSortingId"), QString("count"));
        QSignalSpy resets(f.grid()->getGridModel(), &QAbstractItemModel::modelReset);
        QSignalSpy proxyResets(f.grid()->model(), &QAbstractItemModel::modelReset);
        runItemStep(f, step);
        if (step.startsWith("edit:")) {
            QCOMPARE(f.currentName(), step.section('=', 1)); // still selected
        }
        QCOMPARE(resets.count() + proxyResets.count(), 0);
        // The reference: stored order, stably by count, then by name descending.
        QVector<int> order(f.db->doc.records.size());
        std::iota(order.begin(), order.end(), 0);
        const auto count = [&f](int i) { return f.db->doc.records.at(i)->getDoubleValue(1, C::etNumber, "count"); };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count(a) < count(b); });
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return f.nameAt(b) < f.nameAt(a); });
        QStringList expected;
        QStringList shown;
        for (int row = 0; row < f.rows(); ++row) {
            expected << f.nameAt(order.at(row)) + QString::number(count(order.at(row)));
            const int index = f.content->rowRecordIndex(row);
            shown << f.nameAt(index) + QString::number(count(index));
        }
        QCOMPARE(f.rows(), order.size());
        QCOMPARE(shown, expected);
    }

    // With the category tree shown, an edit, an added and a deleted item
    // leave the tree as a panel built afresh shows it: the same values,
    // counts, records in title order and key lists.
    void changedItemsKeepTheTree_data() {
        QTest::addColumn<QString>("step");
        QTest::addRow("an edit moves the item under each of its tags") << "edit:E=A";
        QTest::addRow("an edit that keeps the item's place") << "edit:B=B";
        QTest::addRow("an added item, without tags") << "add:D";
        QTest::addRow("a deleted item") << "delete:C";
        QTest::addRow("the last item of a tag deleted") << "delete:F";
    }
    void changedItemsKeepTheTree() {
        QFETCH(QString, step);
        Fixture f;
        const QList<QPair<QString, QList<int>>> items{{"C", {0}}, {"A", {0, 1}}, {"E", {1, 0}},
                                                      {"B", {}},  {"F", {2}},    {"B", {0}}};
        for (const auto& item : items) {
            f.record(item.first)->setListIntValue(3, item.second, "tags");
        }
        f.show();
        f.content->resize(900, 600);
        f.content->setContentWidget(f.content->pMainSplitter); // as an open does
        f.content->show();
        f.content->layoutActions.at(0)->trigger(); // "Vertical Split" shows the tree
        CCategoryList* list = f.content->catList;
        QTRY_VERIFY(list->treeCanBeSeen());
        list->updateMenu(f.db); // as an open does
        QVERIFY(!list->treeOutOfDate());
        const auto dump = [](const CCategoryList& panel) {
            QStringList out;
            std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
                out << QString(depth, ' ') + item->text(0) + '|' + item->text(2);
                for (int i = 0; i < item->childCount(); ++i) {
                    walk(item->child(i), depth + 1);
                }
            };
            for (int i = 0; i < panel.tree->topLevelItemCount(); ++i) {
                walk(panel.tree->topLevelItem(i), 0);
            }
            for (const QList<int>* keys : panel.treeIDs) {
                QStringList texts;
                for (int key : *keys) {
                    texts << QString::number(key);
                }
                out << "keys: " + texts.join(',');
            }
            return out;
        };
        const QStringList before = dump(*list);
        QCOMPARE(before.value(0), QString("All (8)|"));
        runItemStep(f, step);
        QVERIFY(!list->treeOutOfDate());
        CCategoryList fresh(nullptr, nullptr);
        fresh.updateMenu(f.db);
        const QStringList after = dump(*list);
        QCOMPARE(after, dump(fresh));
        QCOMPARE(after == before, step == "edit:B=B");
    }

    // "Coin" gives "Coin (Copy)" with a new id, selected; three selected
    // items give three copies in grid order.
    void duplicate() {
        Fixture f;
        f.record("Coin", 2);
        f.record("Stamp", 3);
        f.record("Note", 4);
        f.show();
        f.select({0});
        f.content->OnCopyItem();
        QTRY_COMPARE_WITH_TIMEOUT(f.db->doc.records.size(), 4, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.content->pCopyProgress == nullptr, 10000);
        QCOMPARE(f.nameAt(3), QString("Coin (Copy)"));
        QCOMPARE(f.db->doc.records.at(3)->getDoubleValue(1, C::etNumber, "count"), 2.0);
        QVERIFY(f.db->doc.records.at(3)->staticID != 0);
        QVERIFY(f.db->doc.records.at(3)->staticID != f.db->doc.records.at(0)->staticID);
        QCOMPARE(f.currentName(), QString("Coin (Copy)"));
        QCOMPARE(f.lastStatus(), QString("Item copied"));

        f.select({0, 1, 2});
        f.content->OnCopyItem();
        QTRY_COMPARE_WITH_TIMEOUT(f.db->doc.records.size(), 7, 10000);
        QCOMPARE(f.currentName(), f.nameAt(4));
        QStringList copies;
        for (int i = 4; i < 7; ++i) {
            copies.append(f.nameAt(i));
        }
        QCOMPARE(copies, (QStringList{"Coin (Copy)", "Note (Copy)", "Stamp (Copy)"})); // grid order
    }

    // The question, "Do not ask me again", the row selected afterwards and
    // the welcome state after the last item.
    void remove() {
        Fixture f;
        for (const char* n : {"A", "B", "C", "D"}) {
            f.record(n);
        }
        f.show();
        f.select({1});
        f.answer = -1;
        f.content->OnDelItem();
        QCOMPARE(f.db->doc.records.size(), 4);
        QCOMPARE(f.answers.size(), 1);
        QVERIFY(f.answers.first().startsWith("Are You sure?\r\n"));

        f.answer = 0;
        f.content->OnDelItem();
        QCOMPARE(f.db->doc.records.size(), 3);
        QCOMPARE(f.currentName(), QString("C")); // the next row
        QCOMPARE(f.db->doc.docProperties.value("askDeleteItemDB"), QString());
        QCOMPARE(f.lastStatus(), QString("Item deleted"));

        f.select({2}); // the last row
        f.tick = true;
        f.content->OnDelItem();
        QCOMPARE(f.db->doc.docProperties.value("askDeleteItemDB"), QString("skip_ask"));
        QCOMPARE(f.currentName(), QString("C")); // now the last row

        f.select({0, 1});
        f.content->OnDelItem();
        QCOMPARE(f.answers.size(), 3); // not asked again
        QCOMPARE(f.db->doc.records.size(), 0);
        QCOMPARE(f.rows(), 0);
    }

    // Deleting keeps the form from holding a freed record and renumbers the
    // thumbnails of the later records.
    void removeClearsTheFormAndThumbnails() {
        Fixture f;
        f.record("A");
        f.record("B");
        f.record("C");
        f.show();
        f.content->m_pStorage->thumbFileName.insert(1, {"b"});
        f.content->m_pStorage->thumbFileName.insert(2, {"c"});
        f.content->edlg->m_pEntryDlg->m_pLineData = f.db->doc.records.at(1);
        QCOMPARE(f.content->deleteRecordsByKey({f.db->doc.records.at(1)->key, 12345}), 1);
        QVERIFY(f.content->edlg->m_pEntryDlg->m_pLineData == nullptr);
        QCOMPARE(f.content->m_pStorage->thumbFileNames().value(1), QStringList{"c"});
        QCOMPARE(f.nameAt(1), QString("C"));
    }

    // Selecting a record by index, and rows that name nothing.
    void selectItem() {
        Fixture f;
        f.record("A");
        f.record("B");
        f.show();
        QSignalSpy clicked(f.grid(), &CDataGridView::itemClicked);
        f.content->onSelectItem(1);
        QCOMPARE(f.currentName(), QString("B"));
        const int clicks = clicked.count();
        QVERIFY(clicks >= 1);
        QCOMPARE(f.db->localData.curItem, 1);
        f.content->onSelectItem(-1);
        f.content->onSelectItem(2);
        QCOMPARE(clicked.count(), clicks);
    }

    // Select-all gives no current-item change per row.
    void selectAllBracket() {
        Fixture f;
        for (int i = 0; i < 5; ++i) {
            f.record(QString::number(i));
        }
        f.show();
        f.content->onSelectItem(0);
        f.db->localData.curItem = -1;
        f.grid()->selectAll();
        QCOMPARE(f.db->localData.curItem, -1); // cards hidden: no change at all
        QCOMPARE(f.grid()->selectedItemsCount() > 0, true);
        f.content->onSelectItem(3); // reconnected afterwards
        QCOMPARE(f.db->localData.curItem, 3);
    }

    // The item menu: font size by the interface scale, opened only with a
    // selection and a right button.
    void itemMenu_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("sheet");
        QTest::addRow("scale 1") << 1.0 << "font-size: 12px;";
        QTest::addRow("scale 1.5") << 1.5 << "font-size: 18px;";
        QTest::addRow("scale 1.25") << 1.25 << "font-size: 15px;";
    }
    void itemMenu() {
        QFETCH(double, scale);
        QFETCH(QString, sheet);
        Fixture f;
        f.record("A");
        f.show();
        f.content->settings->uiScale = scale;
        f.content->OnThumbMouseContext(QPoint(3, 3));
        QCOMPARE(f.content->pItemMenu->styleSheet(), sheet);
        QVERIFY(!f.content->pItemMenu->isVisible()); // nothing selected
        f.content->onSelectItem(0);
        QCursor::setPos(120, 100); // where the menu fits on the screen as it is
        f.content->OnThreeMouseContext(QPoint(3, 3));
        QTRY_VERIFY_WITH_TIMEOUT(f.content->pItemMenu->isVisible(), 5000);
        QVERIFY((f.content->pItemMenu->pos() - QCursor::pos()).manhattanLength() < 50);
        f.content->pItemMenu->hide();

        // A right press on the grid opens it where the press was.
        CDataGridView* grid = f.grid();
        const QPoint at(130, 110);
        QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        emit grid->mousePressEventSignal(&left);
        QVERIFY(!f.content->pItemMenu->isVisible());
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        emit grid->mousePressEventSignal(&right);
        QTRY_VERIFY_WITH_TIMEOUT(f.content->pItemMenu->isVisible(), 5000);
        QVERIFY((f.content->pItemMenu->pos() - at).manhattanLength() < 50);
        QCOMPARE(f.content->pItemMenu->styleSheet(), sheet);
        f.content->pItemMenu->hide();
    }

    // The ribbon's Edit button opens the fast edit.
    void editButtonRunsFastEdit() {
        Fixture f;
        QTest::ignoreMessage(QtDebugMsg, "CDedorazor::OnFastEdit()");
        emit f.content->pTab->m_pEditButton->clicked(true);
    }

    // The fast edit: the form moves into the preview without its buttons;
    // a field stored there reaches the record, its grid row and the page;
    // switching items first saves what the form still shows; the record
    // keeps its id; Details leaves it.
    void fastEdit() {
        Fixture f;
        f.record("Alpha", 1);
        f.record("Beta", 2);
        C::layoutType layout; // a page that shows the name
        layout.name = QStringLiteral("Default");
        layout.fields << previewtest::PreviewFixture::layoutField(0, QStringLiteral("name"));
        f.db->layTemplList << layout;
        f.content->itemPreview->loadMenuTemplates();
        f.show();
        f.content->resize(1200, 800);
        f.content->show();
        f.content->onSelectItem(0);
        C::slinedata* alpha = f.db->doc.records.at(0);
        C::slinedata* beta = f.db->doc.records.at(1);
        const auto alphaId = alpha->staticID;
        CItemPreview* preview = f.content->itemPreview;
        CEntryDlg* form = f.content->edlg->m_pEntryDlg;

        emit f.content->pTab->m_pEditButton->clicked(true);
        QVERIFY(preview->isFastEditActive());
        QVERIFY(f.content->pTab->m_pEditButton->isChecked());
        QCOMPARE(form->parentWidget(), static_cast<QWidget*>(preview->fastEditLabel));
        QVERIFY(form->m_pOkButton->isHidden());
        QVERIFY(form->m_pPrevButton->isHidden());
        QCOMPARE(form->m_pLineData, alpha);
        QCOMPARE(lineText(form, 0), QString("Alpha"));
        QCOMPARE(alpha->staticID, alphaId);
        // Autosave stays off while the fast edit shows, whatever resumes it.
        QVERIFY(f.content->autoSaveSuspended);
        f.content->startTmr();
        QVERIFY(f.content->autoSaveSuspended);

        // Leaving the name editor stores it.
        typeInto(form, 0, "Alpha2");
        emit editorOf(form, 0)->left();
        QCOMPARE(alpha->getStringValue(0, C::etString, "name"), QString("Alpha2"));
        QCOMPARE(f.grid()->item(f.rowOf(0), 0)->data(Qt::DisplayRole).toString(), QString("Alpha2"));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(preview).contains("Alpha2"), 20000);

        // Typed but not left: switching to another item saves it first.
        typeInto(form, 1, "5");
        f.content->onSelectItem(1);
        QCOMPARE(alpha->getDoubleValue(1, C::etNumber, "count"), 5.0);
        QCOMPARE(form->m_pLineData, beta);
        QCOMPARE(lineText(form, 0), QString("Beta"));
        QVERIFY(preview->isFastEditActive());
        QVERIFY(form->m_pOkButton->isHidden());
        QCOMPARE(alpha->staticID, alphaId);

        // Details shows the page again, of the item the fast edit showed.
        emit f.content->pTab->m_pDetailsButton->clicked(true);
        QVERIFY(!preview->isFastEditActive());
        QVERIFY(!f.content->autoSaveSuspended);
        QVERIFY(!f.content->pTab->m_pEditButton->isChecked());
        QVERIFY(f.content->pTab->m_pDetailsButton->isChecked());
        QCOMPARE(preview->currentRecord, beta);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(preview).contains("Beta"), 20000);
        // Moving on no longer refills the form.
        f.content->onSelectItem(0);
        QCOMPARE(form->m_pLineData, beta);
    }

    // The fast edit marks a saved collection changed only when a value
    // changes: showing an item, leaving its editors untouched and moving to
    // another item change nothing, not even the record's time; a typed value
    // stored on leaving, or on moving on, does.
    void fastEditMarksOnlyEdits_data() {
        QTest::addColumn<bool>("byLeaving"); // else by choosing another item
        QTest::addRow("the editor left") << true;
        QTest::addRow("another item chosen") << false;
    }
    void fastEditMarksOnlyEdits() {
        QFETCH(bool, byLeaving);
        Fixture f;
        f.record("Alpha", 1)->setListIntValue(3, {1}, "tags");
        f.record("Beta", 2);
        f.show();
        f.content->resize(1200, 800);
        f.content->show();
        f.content->onSelectItem(0);
        C::slinedata* alpha = f.db->doc.records.at(0);
        const QDateTime alphaTime = QDateTime::currentDateTimeUtc().addDays(-3);
        alpha->time = alphaTime;
        f.db->localData.modified = false;
        CEntryDlg* form = f.content->edlg->m_pEntryDlg;

        emit f.content->pTab->m_pEditButton->clicked(true);
        QVERIFY(f.content->itemPreview->isFastEditActive());
        QVERIFY(!f.db->localData.modified);
        for (int field = 0; field < 7; ++field) {
            if (CFieldEditor* editor = editorOf(form, field)) {
                emit editor->left();
            }
        }
        QVERIFY(!f.db->localData.modified);
        QCOMPARE(alpha->time, alphaTime);
        f.content->onSelectItem(1);
        f.content->onSelectItem(0);
        QVERIFY(!f.db->localData.modified);
        QCOMPARE(alpha->time, alphaTime);

        typeInto(form, 0, "Alpha2");
        if (byLeaving) {
            emit editorOf(form, 0)->left();
        } else {
            f.content->onSelectItem(1);
        }
        QVERIFY(f.db->localData.modified);
        QCOMPARE(alpha->getStringValue(0, C::etString, "name"), QString("Alpha2"));
        QVERIFY(alpha->time > alphaTime);
    }

    // The same through the Coins sample, with every kind of field it has:
    // moving through its items in the Edit view, every editor left, changes
    // no value and leaves it saved; each record would be written as it was,
    // its time and its Thumbnail's picture id included.
    void fastEditOfTheSampleChangesNothing() {
        QTemporaryDir dir;
        auto content = samplefixture::openSampleWindow("Coins.hx", dir.path());
        QVERIFY(content);
        C* db = content->datafile;
        QVERIFY(db->doc.records.size() >= 6);
        const auto values = [db](C::slinedata* r) {
            QStringList texts;
            for (int n = 0; n < db->doc.docHeader.size(); ++n) {
                texts << db->doc.docHeader.at(n).fieldId + '=' + r->getStringValueAnyType(n, db, false);
            }
            return texts << r->time.toString(Qt::ISODateWithMs);
        };
        const auto written = [db](C::slinedata* r) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            db->saveDataLine(out, r);
            return bytes;
        };
        QVector<QStringList> before;
        QVector<QByteArray> writtenBefore;
        for (C::slinedata* r : qAsConst(db->doc.records)) {
            before << values(r);
            writtenBefore << written(r);
        }
        db->localData.modified = false;
        content->onSelectItem(0);
        emit content->pTab->m_pEditButton->clicked(true);
        QVERIFY(content->itemPreview->isFastEditActive());
        CEntryDlg* form = content->edlg->m_pEntryDlg;
        for (int i : {1, 2, 3, 4, 5, 0}) {
            for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
                emit e.editor->left();
            }
            content->onSelectItem(i);
        }
        for (int i = 0; i < db->doc.records.size(); ++i) {
            QCOMPARE(values(db->doc.records.at(i)), before.at(i));
            QVERIFY2(written(db->doc.records.at(i)) == writtenBefore.at(i),
                     qPrintable(QStringLiteral("record %1 would be written otherwise").arg(i)));
        }
        QVERIFY(!db->localData.modified);
    }

    // A field stored in the fast edit moves its row to where a fresh sort
    // puts it, as the form's store does: sorted by city with a sub-sort by
    // name, "c" moved from Zurich to Bern comes between b and d of Bern, and
    // stays there when the grid is filtered again. Stored when the editor
    // is left, or when another item is chosen; with formulas recounted over
    // every record (after the form's arrows) the grid is built afresh and
    // keeps its current row.
    void fastEditStoreKeepsTheSort_data() {
        QTest::addColumn<bool>("byLeaving"); // else by choosing another item
        QTest::addColumn<bool>("namesDown"); // the sub-sort by name Z-A
        QTest::addColumn<bool>("recounted");
        QTest::addRow("the editor left") << true << false << false;
        QTest::addRow("another item chosen") << false << false << false;
        QTest::addRow("the editor left, names Z-A") << true << true << false;
        QTest::addRow("the editor left, formulas recounted") << true << false << true;
        QTest::addRow("another item chosen, formulas recounted") << false << false << true;
    }
    void fastEditStoreKeepsTheSort() {
        QFETCH(bool, byLeaving);
        QFETCH(bool, namesDown);
        QFETCH(bool, recounted);
        QList<QPair<C::EntryTypes, const char*>> more{{C::etCategory, "city"}};
        if (recounted) {
            more.prepend({C::etFormula, "total"});
        }
        Fixture f(22, more);
        const int city = f.db->doc.docHeader.size() - 1;
        const QList<QPair<QString, QString>> items{
            {"b", "Bern"}, {"e", "Zurich"}, {"d", "Bern"}, {"c", "Zurich"}, {"a", "Aarau"}};
        for (const auto& item : items) {
            f.record(item.first)->setCategoryStringValue(city, item.second, "city");
        }
        f.show();
        f.content->resize(1200, 800);
        f.content->show();
        int cityColumn = -1;
        for (int c = 0; c < f.grid()->columnCount(); ++c) {
            if (f.grid()->horizontalHeaderItem(c)->data(256).toInt() == city) {
                cityColumn = c;
            }
        }
        QVERIFY(cityColumn > 0);
        f.content->slotSubSortingList();
        f.content->pTab->m_pSubSortingBox->setCurrentIndex(namesDown ? 2 : 1); // name (Z-A) or (A-Z)
        f.grid()->header->setSortIndicator(cityColumn, Qt::AscendingOrder); // as a header click does
        QCOMPARE(f.db->doc.docProperties.value("subSortingId"), QString("name"));

        const auto cityOf = [&f, city](int i) {
            return f.db->doc.records.at(i)->getStringValue(city, C::etCategory, "city");
        };
        // The reference: the records sorted afresh by city, then by name.
        const auto expected = [&] {
            QVector<QPair<QString, QString>> rows;
            for (int i = 0; i < f.db->doc.records.size(); ++i) {
                rows.append({cityOf(i), f.nameAt(i)});
            }
            std::sort(rows.begin(), rows.end(), [namesDown](const auto& x, const auto& y) {
                if (x.first != y.first) {
                    return x.first < y.first;
                }
                return namesDown ? y.second < x.second : x.second < y.second;
            });
            QStringList texts;
            for (const auto& row : rows) {
                texts << row.first + ' ' + row.second;
            }
            return texts;
        };
        const auto shown = [&] {
            QStringList texts;
            for (int row = 0; row < f.rows(); ++row) {
                const int index = f.content->rowRecordIndex(row);
                texts << cityOf(index) + ' ' + f.nameAt(index);
            }
            return texts;
        };
        QCOMPARE(shown(), expected());

        const int c = 3;
        f.content->onSelectItem(c);
        emit f.content->pTab->m_pEditButton->clicked(true);
        QVERIFY(f.content->itemPreview->isFastEditActive());
        CEntryDlg* form = f.content->edlg->m_pEntryDlg;
        QCOMPARE(form->m_pLineData, f.db->doc.records.at(c));
        auto* editor = qobject_cast<CComboFieldEditor*>(editorOf(form, city));
        QVERIFY(editor);
        QLineEdit* edit = editor->combo()->innerLineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, "Bern");
        f.db->fullRefresh = recounted;
        if (byLeaving) {
            emit editor->left();
        } else {
            f.content->onSelectItem(1); // e
            QCOMPARE(form->m_pLineData, f.db->doc.records.at(1));
        }
        QCOMPARE(cityOf(c), QString("Bern"));
        QCOMPARE(f.rows(), items.size());
        QCOMPARE(shown(), expected());
        QCOMPARE(f.currentName(), QString(byLeaving ? "c" : "e"));
        f.grid()->refilterRows();
        QCOMPARE(shown(), expected());
    }

    // The web search page outlives a rebuilt form: the main window takes it
    // from the old form and hands it to the new one, which shows it at once.
    // A page nobody takes goes with its form or with the window.
    void webPageSurvivesFormRebuild() {
        Fixture f;
        f.record("Alpha");
        f.show();
        QPointer<MyQWebEnginePage> page = new MyQWebEnginePage(nullptr);
        page->setTheHtml(QStringLiteral("<p>kept shop page</p>"), QUrl());
        f.content->pEntryWebPage = page;
        f.content->createEdlg();
        QVERIFY(f.content->pEntryWebPage == nullptr);
        CWView* view = f.content->edlg->m_pEntryDlg->getWview();
        QVERIFY(view);
        QCOMPARE(view->getMypage(), page.data());

        for (int rebuild = 0; rebuild < 2; ++rebuild) {
            f.content->createEdlg();
            QVERIFY(page);
            QVERIFY(f.content->edlg->m_pEntryDlg->getWview());
            QCOMPARE(f.content->edlg->m_pEntryDlg->getWview()->getMypage(), page.data());
        }
        QString text;
        for (int i = 0; i < 100 && text != QLatin1String("kept shop page"); ++i) {
            bool done = false;
            page->toPlainText([&](const QString& t) {
                text = t;
                done = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
            QTest::qWait(done && text.isEmpty() ? 100 : 0);
        }
        QCOMPARE(text, QString("kept shop page"));

        // Deleting the form without a hand-over deletes its page.
        delete f.content->edlg;
        f.content->edlg = nullptr;
        QVERIFY(!page);

        // The window deletes a page it still keeps.
        page = new MyQWebEnginePage(nullptr);
        f.content->pEntryWebPage = page;
        f.content.reset();
        QVERIFY(!page);
    }

    // Adding, editing and deleting read the diagram settings again before
    // the statistics are recomputed.
    void statisticsRefresh() {
        Fixture f;
        f.record("Alpha");
        f.record("Beta");
        f.show();
        QStringList log;
        f.content->itemPreview->setStatsFace(std::make_unique<RecordingStatsFace>(&log));
        const QStringList refresh{"load", "clear", "update"};

        f.content->OnAddItemNoWeb();
        QCOMPARE(f.db->doc.records.size(), 3);
        QCOMPARE(log, refresh);

        log.clear();
        f.fill = [](CEntryDlg* form) { typeInto(form, 0, "Gamma"); };
        f.select({0});
        f.content->OnEditItem();
        QVERIFY(log.join(',').contains(refresh.join(',')));

        log.clear();
        f.answer = 0;
        f.select({1});
        f.content->OnDelItem();
        QCOMPARE(f.db->doc.records.size(), 2);
        QVERIFY(log.join(',').contains(refresh.join(',')));
    }

    // The window waits for the store's thumbnail tasks with its event loop
    // running: a task held back in a busy pool finishes only through a
    // timer that fires during the wait.
    void thumbTasksAwaitedWithoutBlocking() {
        Fixture f;
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QSemaphore gate;
        QtConcurrent::run(&pool, [&gate] { gate.acquire(); });
        LoadThumbIconArgs args;
        args.recordIndex = 0;
        const QFuture<void> task = f.content->m_pStorage->startLoadThumbIconThread(args, &pool);
        QVERIFY(f.content->m_pStorage->thumbTasksRunning());
        bool fired = false;
        QTimer::singleShot(50, [&] {
            fired = true;
            gate.release();
        });
        f.content->awaitThumbTasks();
        QVERIFY(fired);
        QVERIFY(task.isFinished());
        QVERIFY(!f.content->m_pStorage->thumbTasksRunning());
    }

    // Items from images: names, ids, image entries and thumbnails; a
    // database without fields refuses every image.
    void itemsFromImages_data() {
        QTest::addColumn<int>("count");
        QTest::addRow("three") << 3;
        QTest::addRow("120, in three batches") << 120;
    }
    void itemsFromImages() {
        QFETCH(int, count);
        QTemporaryDir dir;
        Fixture f;
        imageFolders(f, dir);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString name = i == 0 ? QString("IMG_001.JPG") : i == 1 ? QString("a.b.jpg") : QString("p%1.png").arg(i);
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i % 360, 200, 200));
            const QString path = dir.path() + "/" + name;
            QVERIFY(image.save(path, name.endsWith("png") ? "PNG" : "JPG"));
            files.append(path);
        }
        f.content->createItemFromImage(files);
        QCOMPARE(f.db->doc.records.size(), count);
        QCOMPARE(f.nameAt(0), QString("IMG_001"));
        QCOMPARE(f.nameAt(1), QString("a"));
        QCOMPARE(f.rows(), count);
        QCOMPARE(f.lastStatus(), QString("Item added"));
        QVERIFY(f.content->pImageItemsProgress == nullptr);
        const QHash<int, QStringList> thumbs = f.content->m_pStorage->thumbFileNames();
        for (int i = 0; i < count; ++i) {
            QVERIFY(f.db->doc.records.at(i)->staticID != 0);
            QCOMPARE(f.db->doc.records.at(i)->getListIdNameImgSize(6, "pictures"), 1);
            QCOMPARE(thumbs.value(i).size(), 1);
        }
        // Deleting one right afterwards keeps the others' thumbnails.
        const QString third = thumbs.value(2).value(0);
        f.content->deleteRecordsByKey({f.db->doc.records.at(1)->key});
        QCOMPARE(f.content->m_pStorage->thumbFileNames().value(1).value(0), third);
    }
    // Each item's picture is written by the disk writer while the window's
    // events run; the item comes only once its picture is in place.
    void itemsFromImagesWrittenAside() {
        QTemporaryDir dir;
        Fixture f;
        imageFolders(f, dir);
        QStringList files;
        for (const QString& name : {QString("a.png"), QString("b.png")}) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(dir.path() + "/" + name));
            files.append(dir.path() + "/" + name);
        }
        hxtest::HeldDisk disk;
        QList<int> recordsWhileHeld;
        QStringList picturesWhileHeld{"(the window's events did not run)"};
        QTimer poll;
        poll.setInterval(2);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (disk.requests == 0 || !recordsWhileHeld.isEmpty()) {
                return;
            }
            recordsWhileHeld << f.db->doc.records.size();
            picturesWhileHeld = QDir(dir.path() + "/Test/").entryList({"img*.jpg"}, QDir::Files);
            disk.release();
        });
        poll.start();
        f.content->createItemFromImage(files);
        poll.stop();
        QVERIFY2(!recordsWhileHeld.isEmpty(), "no picture was written by the disk writer while the window's events ran");
        QCOMPARE(recordsWhileHeld, QList<int>{0});
        QCOMPARE(picturesWhileHeld, QStringList());
        QCOMPARE(f.db->doc.records.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QList<idNameImg> images = f.db->doc.records.at(i)->getListIdNameImg(6, "pictures");
            QCOMPARE(images.size(), 1);
            QVERIFY(QFileInfo::exists(f.content->m_pStorage->getNamebyID(images.first().id, false)));
        }
    }
    void itemsFromImagesWithoutFields() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        content.datafile->doc.docName = "Empty";
        content.m_pStorage->setDocFolder(dir.path() + "/");
        const QString path = dir.path() + "/x.png";
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        const QFuture<void> refused = content.createItemFromImage(path);
        QVERIFY(refused.isFinished());
        QVERIFY(refused.isCanceled());
        content.createItemFromImage(QStringList{path});
        QCOMPARE(content.datafile->doc.records.size(), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.png"}); // nothing copied
    }
};

HX_TEST(TestItems)
#include "tst_items.moc"
