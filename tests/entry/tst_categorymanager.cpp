// The Tags editor: rows and ticks, stored ids, Select All/None and the
// form's save-on-change signal, the Manager hook, the round buttons and the
// mass-edit marking.
#include "database/CDataFile.h"
#include "entry/CCategoryManager.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"

#include <QSignalSpy>

namespace {

// Stored ids are row positions in this list, so valid ids here run from 0 to 3. The tests rely on
// there being four values: id 7 must stay out of range, and Select All must give 0, 1, 2, 3.
const QStringList kValues = {"red", "green", "blue", "gold"};

// setCategories() leaves the ids in m_catList as they were given. updateCatList() rewrites them
// from the ticks, so it has to run before the read, or a test would compare its own input.
QList<int> ticked(CCategoryManager& editor) {
    editor.updateCatList();
    return editor.m_catList;
}

// settings is declared before db because db takes its address while it is built; members are built
// in declaration order and destroyed in reverse. The one column sits at header index 0, and its id
// "7" is the key under which manager() files the record's ticks.
struct Fixture {
    CAppSettings settings{nullptr, nullptr};
    CDataFile db{nullptr, &settings, false};
    Fixture() {
        CDataFile::sdtype tags;
        tags.type = CDataFile::etTags;
        tags.caption = "Tags";
        tags.fieldId = "7";
        tags.values = kValues;
        db.doc.docHeader << tags;
    }
};

} // namespace

class TestCategoryManager : public QObject {
    Q_OBJECT
private slots:
    // The runner is static and outlives a test, while the lambda set in manager() captures that
    // test's locals by reference. Qt Test calls cleanup() after each test function, failed ones
    // included, so no later test can run a lambda whose locals are gone.
    void cleanup() { CCategoryManager::setManagerRunner(nullptr); }

    void ticksAndIds_data() {
        QTest::addColumn<QList<int>>("given");
        QTest::addColumn<QList<int>>("stored");
        QTest::addRow("rows 0 and 2") << QList<int>{0, 2} << QList<int>{0, 2};
        QTest::addRow("an id beyond the values is dropped") << QList<int>{7, 1} << QList<int>{1};
        QTest::addRow("nothing") << QList<int>{} << QList<int>{};
    }
    void ticksAndIds() {
        QFETCH(QList<int>, given);
        QFETCH(QList<int>, stored);
        Fixture f;
        CCategoryManager editor(nullptr, &f.db, &f.settings, 0, nullptr, 1.0);
        editor.setCategories(kValues, given, false);
        // This check must come before ticked(), which replaces the list: given {7, 1}, the 7 is
        // still here now and gone after the store.
        QCOMPARE(editor.m_catList, given); // as given until the next store
        QCOMPARE(editor.m_pListWidget->count(), 4);
        QCOMPARE(ticked(editor), stored);
    }

    void userTicks() {
        Fixture f;
        CCategoryManager editor(nullptr, &f.db, &f.settings, 0, nullptr, 1.0);
        editor.setCategories(kValues, {}, false);
        // The spy is made after setCategories(), so whatever filling the list emits is not
        // counted.
        QSignalSpy changed(editor.m_pListWidget, &CheckBoxCEListWidget::valuesCustomChanged);
        editor.m_pListWidget->theItemClicked(editor.m_pListWidget->item(0));
        editor.m_pListWidget->theItemClicked(editor.m_pListWidget->item(2));
        QCOMPARE(changed.count(), 2); // a single tick triggers save-on-change
        QCOMPARE(ticked(editor), (QList<int>{0, 2}));
        // Select All and Select None do not.
        editor.OnSelAll();
        QCOMPARE(ticked(editor), (QList<int>{0, 1, 2, 3}));
        editor.OnSelNone();
        QCOMPARE(ticked(editor), QList<int>{});
        QCOMPARE(changed.count(), 2);
    }

    void rowText() {
        Fixture f;
        CCategoryManager editor(nullptr, &f.db, &f.settings, 0, nullptr, 1.25);
        editor.setCategories(kValues, {}, true);
        // With the last argument true the display role is empty while text() still gives the
        // value, so the two are not interchangeable for these rows.
        QCOMPARE(editor.m_pListWidget->item(0)->data(Qt::DisplayRole).toString(), QString());
        QCOMPARE(editor.m_pListWidget->item(0)->text(), QString("red"));
        QCOMPARE(editor.m_pListWidget->item(0)->data(Qt::FontRole).value<QFont>().pixelSize(), 15);
        editor.setCategories(kValues, {}, false);
        QCOMPARE(editor.m_pListWidget->item(1)->text(), QString("green       "));
        // An empty value list must remove the rows of the previous call, and a store then yields
        // no ids.
        editor.setCategories({}, {}, false);
        QCOMPARE(editor.m_pListWidget->count(), 0);
        QCOMPARE(ticked(editor), QList<int>{});
    }

    void roundButtons() {
        Fixture f;
        CCategoryManager editor(nullptr, &f.db, &f.settings, 0, nullptr, 1.0);
        QCOMPARE(editor.circleButtons().size(), 3);
        for (const AweasomePushButtonContainer& entry : editor.circleButtons()) {
            QCOMPARE(entry.button->size(), QSize(25, 25));
            QCOMPARE(entry.widget->size(), QSize(25, 25));
            QCOMPARE(entry.button->getIconCircleScale(), 0.55);
        }
        QCOMPARE(editor.selectAllButton()->getFaIcon(), fa::plus);
        QCOMPARE(editor.managerButton()->getFaIcon(), fa::cog);
        editor.resize(200, 150);
        editor.show(); // a hidden widget is laid out when it is shown
        // Manager sits at the right edge.
        QWidget* manager = editor.circleButtons().at(2).widget;
        // The right end is expected at x 197, three pixels inside the width of 200.
        QCOMPARE(manager->x() + manager->width(), 200 - 3);
        QCOMPARE(editor.m_pListWidget->geometry(), QRect(4, 1, 195, 150 - 24 - 6));
    }

    void manager() {
        Fixture f;
        CDataFile::slinedata record;
        auto* holder = new CDataFile::SDTCategorySet("7");
        holder->listInt = {1};
        record.appendField(holder, "7");
        CCategoryManager editor(nullptr, &f.db, &f.settings, 0, nullptr, 1.0);
        editor.m_pLineData = &record;
        editor.setCategories(kValues, {1}, false);
        // This tick is not stored: the editor now shows rows 1 and 3 while the record still holds
        // {1}. The last check depends on that difference.
        editor.m_pListWidget->theItemClicked(editor.m_pListWidget->item(3));

        int runs = 0;
        // The runner takes the Manager's place and adds a fifth value, so the editor has to
        // rebuild its rows. A QCOMPARE that fails in here leaves the lambda, not the test
        // function, which then carries on.
        CCategoryManager::setManagerRunner([&](CDataFile* db, CAppSettings*, int field, QWidget*,
                                               CDataFile::slinedata* handed) {
            ++runs;
            QCOMPARE(handed, &record);
            QCOMPARE(field, 0);
            db->doc.docHeader[0].values << "silver";
        });
        // Cleared first, so that a true value afterwards can only come from the OnDeleteCat()
        // call.
        f.db.localData.modified = false;
        editor.OnDeleteCat();
        QCOMPARE(runs, 1);
        QVERIFY(f.db.localData.modified);
        // The ticks come back as the record holds them.
        QCOMPARE(editor.m_pListWidget->count(), 5);
        QCOMPARE(editor.m_catList, QList<int>{1});
    }

    void massEdit() {
        Fixture f;
        // The editor gets a pointer to this flag and reads it at the time of the click, so
        // changing the local stands for pressing or releasing the key.
        bool keyFlag = true;
        CCategoryManager editor(&keyFlag, &f.db, &f.settings, 0, nullptr, 1.0);
        editor.setCategories(kValues, {}, false);
        editor.setProperty("isMassEdit", "true");
        editor.OnSelAll(); // Ctrl/Cmd click: only resets
        QCOMPARE(ticked(editor), QList<int>{});
        QCOMPARE(editor.property("isMassEdit").toString(), QString("true"));
        keyFlag = false;
        editor.OnSelAll();
        QCOMPARE(ticked(editor).size(), 4);
        QCOMPARE(editor.property("isMassEdit").toString(), QString("true|edited"));
        // ready() takes the "|edited" mark off again but leaves the field in mass edit.
        editor.ready();
        QCOMPARE(editor.property("isMassEdit").toString(), QString("true"));
    }
};

HX_TEST(TestCategoryManager)
#include "tst_categorymanager.moc"
