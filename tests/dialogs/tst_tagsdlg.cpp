// The tags filter: the tree of values with their counts, what Done writes
// into the database's tag filter, Clear, and what reopening shows.
#include "tests/common/HxTest.h"

#include "database/CDataFile.h"
#include "dialogs/CTagsDlg.h"
#include "dialogs/CTagsDlgWin.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeTreeWidget.h"

#include <QPushButton>

namespace {

using C = CDataFile;

// Fields: 0 a String, 1 a Category (list "Coin", "Note"), 2 Tags ("Rare",
// "Gold", "Unused"), 3 a Fixed Category ("Good", "Fine").
struct TagsFixture {
    // Comes before data and frame, which are given its address, so that it outlives both.
    CAppSettings settings{nullptr, nullptr};
    C data{nullptr, &settings, false};
    std::unique_ptr<CTagsDlgWin> frame;

    TagsFixture() {
        // The order of these calls fixes the field positions 0 to 3, which add() and the checks on
        // docHeader use as plain numbers.
        addField(C::etString, "name", {});
        addField(C::etCategory, "kind", {"Coin", "Note"});
        addField(C::etTags, "tags", {"Rare", "Gold", "Unused"});
        addField(C::etFixedCategory, "grade", {"Good", "Fine"});
        // Runs once the four fields are in the header, since the template record is prepared for
        // the fields present.
        data.construcDataLine(data.doc.defaultLine);
        // kind, tags, grade
        add("Coin", {0, 1}, 0);
        add("Coin", {0}, 0);
        // "medal" is not among the listed kinds, and this record has no tags, so it counts under
        // "Uncategorized" in the tags.
        add("medal", {}, 1);
        // The empty kind is what brings "Uncategorized" into the kinds. Gold is given twice but
        // must count once for this record.
        add("", {1, 1}, 0);
        add("Issue #5", {}, 0);
    }
    void addField(int type, const char* id, const QStringList& values) {
        C::sdtype def;
        def.type = type;
        def.fieldId = id;
        // Makes caption and id differ, so "KIND" in the tree shows that the caption is used.
        def.caption = QString(id).toUpper();
        def.values = values;
        data.doc.docHeader.append(def);
    }
    void add(const QString& kind, const QList<int>& tags, int grade) {
        auto* r = new C::slinedata;
        // Prepares the new record for the fields, so it must follow the addField calls and come
        // before the setters.
        data.construcDataLine(r);
        r->setCategoryStringValue(1, kind, "kind");
        r->setListIntValue(2, tags, "tags");
        r->setFixedCategoryStringValue(3, grade == 0 ? "Good" : "Fine", "grade");
        data.doc.records.append(r);
    }
    CTagsDlg* open() {
        frame = std::make_unique<CTagsDlgWin>(&data, &settings, nullptr);
        return frame->getContent();
    }
};

// The tree as "FIELD: value (n)[x], ..." lines, [x] for ticked values.
QStringList printTree(AweasomeTreeWidget* tree) {
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* field = tree->topLevelItem(i);
        QStringList values;
        for (int c = 0; c < field->childCount(); ++c) {
            QTreeWidgetItem* v = field->child(c);
            // The item text already contains the count, so a ticked value prints as "Gold (2)[x]".
            values << v->text(0) + (v->checkState(0) == Qt::Checked ? "[x]" : "");
        }
        lines << field->text(0) + ": " + values.join(", ");
    }
    return lines;
}

// Matches by prefix because the text ends with the count, and takes the first match. The field is
// a position in the tree, where the String field is left out, so 0 is header position 1. It
// returns null when nothing matches, and the callers use the result unchecked, so a prefix must
// exist in the tree.
QTreeWidgetItem* valueItem(CTagsDlg* dlg, int field, const QString& startsWith) {
    QTreeWidgetItem* top = dlg->tree->topLevelItem(field);
    for (int c = 0; c < top->childCount(); ++c) {
        if (top->child(c)->text(0).startsWith(startsWith)) {
            return top->child(c);
        }
    }
    return nullptr;
}

} // namespace

class TestTagsDlg : public QObject {
    Q_OBJECT
private slots:
    // Unused values are left out; typed Category values join the sorted
    // list once; "Uncategorized" comes last and only when some item has none.
    void treeAndCounts() {
        TagsFixture f;
        CTagsDlg* dlg = f.open();
        // Records 1 and 2 have Rare, records 1 and 4 have Gold, and records 3 and 5 have no tag,
        // which gives 2, 2 and 2. "Note" and "Unused" occur in no record and are missing.
        QCOMPARE(printTree(dlg->tree), (QStringList{
                                           "KIND: Coin (2), Issue #5 (1), medal (1), Uncategorized (1)",
                                           "TAGS: Rare (2), Gold (2), Uncategorized (2)",
                                           "GRADE: Good (4), Fine (1)",
                                       }));
        // Role 256 is Qt::UserRole. It holds the bare value without the count, while the shown
        // text has "(1)" added.
        QCOMPARE(valueItem(dlg, 0, "Uncategorized")->data(0, 256).toString(), QStringLiteral("Uncategorized"));
        // A field item keeps its header position under the same role: the third item in the tree
        // is field 3.
        QCOMPARE(dlg->tree->topLevelItem(2)->data(0, 256).toInt(), 3);
        QCOMPARE(f.frame->size(), QSize(400, 500));
        QCOMPARE(f.frame->windowTitle(), QStringLiteral("Show items with Tags"));
        // 205 + 185 = 390 and 470 + 20 = 490, so the button ends 10 pixels from the right and the
        // bottom of the 400 by 500 window.
        QCOMPARE(dlg->doneButton->geometry(), QRect(205, 470, 185, 20));
    }

    void done_data() {
        QTest::addColumn<QStringList>("ticked"); // "field:value prefix"
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("kindFilter");
        QTest::addColumn<QStringList>("tagsFilter");
        // The filter must hold the full value "Issue #5", although the row ticks it by a prefix
        // and the tree shows a count behind it.
        QTest::addRow("some values filter") << QStringList{"0:Issue", "0:Uncategorized", "1:Gold"} << true
                                            << QStringList{"Issue #5", "Uncategorized"} << QStringList{"Gold"};
        // These are the three values the tags have in the tree. Ticking them all excludes no
        // record, so the field stores no filter, just as with none ticked.
        QTest::addRow("all values filter nothing")
            << QStringList{"1:Rare", "1:Gold", "1:Uncategorized"} << false << QStringList() << QStringList();
        QTest::addRow("none ticked") << QStringList() << false << QStringList() << QStringList();
    }
    void done() {
        QFETCH(QStringList, ticked);
        QFETCH(bool, on);
        QFETCH(QStringList, kindFilter);
        QFETCH(QStringList, tagsFilter);
        TagsFixture f;
        CTagsDlg* dlg = f.open();
        for (const QString& entry : ticked) {
            // "0:Issue" splits at the first colon into tree position 0 and the prefix "Issue". A
            // later colon would stay part of the prefix.
            valueItem(dlg, entry.section(':', 0, 0).toInt(), entry.section(':', 1))->setCheckState(0, Qt::Checked);
        }
        dlg->doneButton->click();
        QCOMPARE(f.data.doc.tagFilterOn, on);
        // The flag of a field must agree with its list: on when values are stored, off when the
        // list is empty.
        QCOMPARE(f.data.doc.docHeader.at(1).catFilterOn, !kindFilter.isEmpty());
        QCOMPARE(f.data.doc.docHeader.at(1).catFilter, kindFilter);
        QCOMPARE(f.data.doc.docHeader.at(2).catFilter, tagsFilter);
        QVERIFY(!f.data.doc.docHeader.at(3).catFilterOn);
        // Choosing a filter does not count as a change to the database.
        QVERIFY(!f.data.localData.modified);
    }

    // The stored choice shows ticked again, its field expanded; Clear then
    // Done turns the whole filter off.
    void reopenAndClear() {
        TagsFixture f;
        // The filter is written straight into the document before open(), since the tree takes its
        // ticks from there when the window is built.
        f.data.doc.tagFilterOn = true;
        f.data.doc.docHeader[2].catFilterOn = true;
        f.data.doc.docHeader[2].catFilter = QStringList{"Uncategorized"};
        CTagsDlg* dlg = f.open();
        QCOMPARE(printTree(dlg->tree).at(1), QStringLiteral("TAGS: Rare (2), Gold (2), Uncategorized (2)[x]"));
        QVERIFY(dlg->tree->topLevelItem(1)->isExpanded());
        QVERIFY(!dlg->tree->topLevelItem(0)->isExpanded());
        dlg->clearButton->click();
        QVERIFY(f.frame->findChild<CTagsDlg*>()); // still open
        QCOMPARE(printTree(dlg->tree).at(1), QStringLiteral("TAGS: Rare (2), Gold (2), Uncategorized (2)"));
        QVERIFY(f.data.doc.tagFilterOn); // nothing written before Done
        // Called directly instead of through the button. With nothing ticked it turns off both the
        // field's flag and the one of the document.
        dlg->OnNone();
        QVERIFY(!f.data.doc.tagFilterOn);
        QVERIFY(!f.data.doc.docHeader.at(2).catFilterOn);
    }

    // The close box and the keys leave the filter as it was.
    void closeChangesNothing() {
        TagsFixture f;
        CTagsDlg* dlg = f.open();
        // Leaves a tick that was not yet applied, so that closing has something to drop.
        valueItem(dlg, 1, "Gold")->setCheckState(0, Qt::Checked);
        f.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(f.frame.get(), key);
            QVERIFY(f.frame->isVisible());
        }
        f.frame->close();
        QVERIFY(!f.data.doc.tagFilterOn);
        QVERIFY(f.data.doc.docHeader.at(2).catFilter.isEmpty());
    }

    void noFilterableFields() {
        CAppSettings settings(nullptr, nullptr);
        C data(nullptr, &settings, false);
        // The filter is on although there are no fields. The tree is then empty, and OnNone must
        // still turn the filter off.
        data.doc.tagFilterOn = true;
        // Declared after settings and data, so the window is destroyed before the objects it was
        // given.
        CTagsDlgWin frame(&data, &settings, nullptr);
        QCOMPARE(frame.getContent()->tree->topLevelItemCount(), 0);
        frame.getContent()->OnNone();
        QVERIFY(!data.doc.tagFilterOn);
    }
};

HX_TEST(TestTagsDlg)
#include "tst_tagsdlg.moc"
