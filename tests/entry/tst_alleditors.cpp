// An entry form over a record that holds every field type: each field gets
// its real editor, an untouched record is stored back unchanged, and values
// the editors hold after an edit reach the record.
//
// With HX_SHOT_DIR set, the form and the "Edit Image" window are also saved
// there as PNG files to be looked at.

#include "EntryFixture.h"
#include "entry/CDateEdit.h"
#include "entry/CLocationWidget.h"
#include "entry/CRatingWidget.h"
#include "entry/CTextEdit.h"
#include "images/CImageManager.h"
#include "images/CImgAdj.h"
#include "images/CImgAdjWin.h"
#include "tests/common/HxTest.h"
#include "widgets/CEListWidget.h"
#include "widgets/CLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QPainter>

// Checks that a record passes through the entry form without loss. Before each test, init() builds
// a one-page form from the fields list and fills one record. The tests load that record, change
// editors or leave them alone, store with OnOk, and compare the text lines of printRecord() or
// single values. The fields list, fillRecord() and printRecord() describe the same fifteen fields,
// so a new field must be added to all three. Most access goes by field id, but the lines of
// printRecord() are also addressed by position.
class TestEntryAllEditors : public QObject {
    Q_OBJECT

    struct Field {
        CDataFile::EntryTypes type;
        const char* id;
        // Compared with the class name from the widget's meta object, so it must be spelled
        // exactly like the class.
        const char* editorClass;
    };
    // Icon at 1 and "images" at 2: the form's main image list and the
    // item's icon, as in the built-in templates.
    const QList<Field> fields{
        {CDataFile::etString, "title", "CLineEdit"},      {CDataFile::etIcon, "icon", "CImageManager"},
        {CDataFile::etImageList, "images", "CImageManager"}, {CDataFile::etNumber, "price", "CLineEdit"},
        {CDataFile::etInteger, "count", "CLineEdit"},     {CDataFile::etDate, "bought", "CDateEdit"},
        {CDataFile::etText, "notes", "CTextEdit"},        {CDataFile::etCategory, "country", "CComboBox"},
        {CDataFile::etFixedCategory, "metal", "CComboBox"}, {CDataFile::etTags, "tags", "CCategoryManager"},
        {CDataFile::etRating, "rating", "CRatingWidget"}, {CDataFile::etAuthors, "authors", "CSLManager"},
        {CDataFile::etFormula, "total", "CFormulaWidget"}, {CDataFile::etLocation, "found", "CLocationWidget"},
        {CDataFile::etTime, "at", "AweasomeTimeEdit"},
    };

    std::unique_ptr<EntryFixture> f;
    // Set anew by each init() and meant for use only until cleanup() destroys the fixture.
    CDataFile::slinedata* record = nullptr;

    // Looks the position up by id, so the tests need not know the order of the fields.
    int field(const char* id) const { return f->df->indexByFieldID(QString::fromLatin1(id)); }
    QString id(const char* id) const { return QString::fromLatin1(id); }

    void fillRecord() {
        CDataFile::slinedata* r = record;
        r->setStringValue(field("title"), "Thaler 1780", CDataFile::etString, id("title"));
        r->setIntValue(field("icon"), 7, CDataFile::etIcon, id("icon"));
        r->setListIdNameImg(field("images"), {{7, "front"}, {9, "back"}}, id("images"));
        r->setDoubleValue(field("price"), 1234567.0, id("price"));
        r->setIntValue(field("count"), 3, CDataFile::etInteger, id("count"));
        // A date is packed as year * 65536 + month * 256 + day. With month and day 0 this is 2005
        // with both unknown, which the editor shows as "-/-/2005".
        r->setIntValue(field("bought"), 2005 * 65536, CDataFile::etDate, id("bought"));
        r->setStringValue(field("notes"), "Struck in Vienna.\nRestrike.", CDataFile::etText, id("notes"));
        r->setCategoryStringValue(field("country"), "Austria", id("country"));
        // One of the two values that init() gives this field, "Gold" and "Silver".
        r->setFixedCategoryStringValue(field("metal"), "Silver", id("metal"));
        // Positions in the tag values set by init(): 0 is "Mint" and 2 is "Damaged".
        r->setListIntValue(field("tags"), {0, 2}, id("tags"));
        r->setIntValue(field("rating"), 4, CDataFile::etRating, id("rating"));
        // The person is entered with the surname first, while the record holds the same name with
        // the first name in front.
        f->df->addPerson("Doe, Jane");
        r->setListStringValue(field("authors"), {"Jane Doe"}, id("authors"));
        // The formula names other fields by their id with "f_" in front, here price and count.
        r->setFormulaValue(field("total"), "f_price * f_count", id("total"));
        r->setSdtLocation(field("found"), 48.858412, 2.294513, id("found"));
        // A time is packed like a date, as hour * 65536 + minute * 256 + second, so this is
        // 13:45:30.
        r->setIntValue(field("at"), 13 * 65536 + 45 * 256 + 30, CDataFile::etTime, id("at"));
    }

    // Every stored value of the record as text, one line per field.
    QStringList printRecord() const {
        CDataFile::slinedata* r = record;
        QStringList out;
        const auto images = [](const QList<idNameImg>& list) {
            QStringList parts;
            for (const idNameImg& e : list) {
                // The two pictures of fillRecord() come out as "7:front,9:back", so a changed
                // order, number or name shows in the line.
                parts << QString::number(e.id) + ":" + e.name;
            }
            return parts.join(',');
        };
        const auto ints = [](const QList<int>& list) {
            QStringList parts;
            for (int v : list) {
                parts << QString::number(v);
            }
            return parts.join(',');
        };
        // The order of these lines matters: editedValuesStored() replaces lines by position, from
        // 1 for the icon to 13 for the location.
        out << r->getStringValue(field("title"), CDataFile::etString, id("title"));
        out << QString::number(r->getIntValue(field("icon"), CDataFile::etIcon, id("icon")));
        out << images(r->getListIdNameImg(field("images"), id("images")));
        // 17 significant digits tell any two doubles apart, so even the smallest change made by
        // the number editor would show.
        out << QString::number(r->getDoubleValue(field("price"), CDataFile::etNumber, id("price")), 'g', 17);
        out << QString::number(r->getIntValue(field("count"), CDataFile::etInteger, id("count")));
        out << QString::number(r->getIntValue(field("bought"), CDataFile::etDate, id("bought")));
        out << r->getStringValue(field("notes"), CDataFile::etText, id("notes"));
        out << r->getStringValue(field("country"), CDataFile::etCategory, id("country"));
        out << r->getStringValue(field("metal"), CDataFile::etFixedCategory, id("metal"));
        out << ints(r->getListIntValue(field("tags"), CDataFile::etTags, id("tags")));
        out << QString::number(r->getIntValue(field("rating"), CDataFile::etRating, id("rating")));
        out << r->getStringList(field("authors"), id("authors")).join(';');
        out << r->getFormulaValue(field("total"), id("total"));
        const CDataFile::SDTLocation loc = r->getStdLocation(field("found"), id("found"));
        out << QString::number(loc.latitude, 'g', 15) + " " + QString::number(loc.longitude, 'g', 15);
        out << QString::number(r->getIntValue(field("at"), CDataFile::etTime, id("at")));
        return out;
    }

    // Gives the form's editor object, which takes a FieldValue, whereas editorOf of the fixture
    // gives the widget. The entry is used unchecked, so the field must be on the form.
    CFieldEditor* editorOf(const char* name) const { return f->entryOf(field(name))->editor; }

    // Does nothing unless HX_SHOT_DIR is set. The folder is created when needed.
    static void saveShot(QWidget* w, const QString& name) {
        const QString dir = qEnvironmentVariable("HX_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(QDir(dir).filePath(name));
        }
    }

private slots:
    void init() {
        f = std::make_unique<EntryFixture>();
        f->addPages(1);
        f->df->doc.docType = 100; // books: the Authors field gets its editor
        // Two columns of editors, each 5 rows of 8-pixel units high.
        for (int k = 0; k < fields.size(); ++k) {
            // Even fields go to the left column at 12, odd ones to the right at 56, and a new row
            // starts after two fields. Field 3 is thus placed at x 56 and y 9.
            const int x = (k % 2) * 44 + 12;
            const int y = (k / 2) * 7 + 2;
            const bool tall = fields.at(k).type == CDataFile::etImageList || fields.at(k).type == CDataFile::etTags ||
                              fields.at(k).type == CDataFile::etAuthors || fields.at(k).type == CDataFile::etText ||
                              fields.at(k).type == CDataFile::etIcon;
            // Height is in the high byte and width in the low one. A tall editor takes 6 units of
            // the 7 between rows, which leaves one unit free below it.
            const int editSize = tall ? (6 << 8) | 40 : (3 << 8) | 40;
            QStringList values;
            if (fields.at(k).type == CDataFile::etFixedCategory) {
                values = QStringList{"Gold", "Silver"};
            } else if (fields.at(k).type == CDataFile::etTags) {
                values = QStringList{"Mint", "Used", "Damaged", "Proof"};
            }
            const int n = f->addField(fields.at(k).type, fields.at(k).id, 1, (y << 8) | x, editSize, values);
            // The caption starts 11 units left of the editor and is 10 wide, so one unit stays
            // free between them.
            f->df->doc.docHeader[n].captionPos = (y << 8) | (x - 11);
            f->df->doc.docHeader[n].captionSize = (3 << 8) | 10;
        }
        // The form is built from the header, so the fields and their places must be complete by
        // now. The record comes after that and is filled last.
        f->open();
        record = f->addRecord();
        fillRecord();
    }
    void cleanup() { f.reset(); }

    void realEditors() {
        for (const Field& fd : fields) {
            const CEntryDlg::sFieldEditor* e = f->entryOf(field(fd.id));
            QVERIFY2(e && e->editor, fd.id);
            // Slot 1 of the widgets holds the editor, the same slot that editorOf of the fixture
            // reads.
            QCOMPARE(QString(e->widgets.at(1)->metaObject()->className()), QString(fd.editorClass));
        }
        // The Image List at position 2 is the item's main image list.
        QCOMPARE(f->form()->m_pMainImageManager, f->editorOf(field("images")));
    }

    void untouchedRecordStoredUnchanged() {
        // Taken before the form sees the record, so a value that an editor rounds or rewrites on
        // loading or storing would show as a difference.
        const QStringList before = printRecord();
        f->load(record);
        f->form()->OnOk(true);
        QCOMPARE(printRecord(), before);
        // A second round through the same form changes nothing either.
        f->load(record);
        f->form()->OnOk(true);
        QCOMPARE(printRecord(), before);
    }

    void loadedValuesShown() {
        f->load(record);
        // The static casts in this test rely on the editor classes that realEditors() checks.
        auto* date = static_cast<CDateEdit*>(f->editorOf(field("bought")));
        QCOMPARE(date->text(), QString("-/-/2005")); // MM/dd/yyyy, month and day unknown
        auto* text = static_cast<CTextEdit*>(f->editorOf(field("notes")));
        QCOMPARE(text->toPlainText(), QString("Struck in Vienna.\nRestrike."));
        QCOMPARE(static_cast<CRatingWidget*>(f->editorOf(field("rating")))->m_nRating, 4);
        auto* location = static_cast<CLocationWidget*>(f->editorOf(field("found")));
        // The editor shows 48.858412 with four decimals. Storing must still keep the full number
        // when the text was not edited, which untouchedRecordStoredUnchanged() covers.
        QCOMPARE(location->pLatEdit()->text(), QString("48.8584"));
        auto* images = static_cast<CImageManager*>(f->editorOf(field("images")));
        QCOMPARE(images->m_pImgList->count(), 2);
        // The icon uses the same widget class as the image list, limited to one picture.
        QCOMPARE(static_cast<CImageManager*>(f->editorOf(field("icon")))->m_nMaxCount, 1);
    }

    void editedValuesStored() {
        f->load(record);
        FieldValue v;
        v.packed = 2021 * 65536 + 5 * 256 + 12;
        editorOf("bought")->setValue(v);
        // Starts again from an empty value, so nothing set for the previous editor is passed on to
        // the next.
        v = FieldValue();
        v.text = "Rare.";
        editorOf("notes")->setValue(v);
        v = FieldValue();
        // Drops picture 7, which was both the first of the list and the icon, and leaves 9.
        v.images = {{9, "back"}};
        editorOf("images")->setValue(v);
        v = FieldValue();
        v.choices = QStringList{"Mint", "Used", "Damaged", "Proof"};
        // The ids are positions in the choices passed with them: 1 is "Used" and 3 is "Proof".
        v.ids = {1, 3};
        editorOf("tags")->setValue(v);
        v = FieldValue();
        v.packed = 2;
        editorOf("rating")->setValue(v);
        v = FieldValue();
        v.names = QStringList{"Jane Doe", "Rick Roe"};
        editorOf("authors")->setValue(v);
        v = FieldValue();
        v.formula = "f_count + 1";
        editorOf("total")->setValue(v);
        v = FieldValue();
        // Latitude and longitude are passed as text, and the record must hold them as numbers with
        // their five decimals.
        v.latitude = "-33.86882";
        v.longitude = "151.20929";
        editorOf("found")->setValue(v);
        f->form()->OnOk(true);

        QStringList expected = printRecord();
        // No value was set in the icon editor: the icon changes from 7 to 9 through the image list
        // alone.
        expected[1] = "9"; // the first picture of "images" becomes the icon
        expected[2] = "9:back";
        expected[5] = QString::number(2021 * 65536 + 5 * 256 + 12);
        expected[6] = "Rare.";
        expected[9] = "1,3";
        expected[10] = "2";
        expected[11] = "Jane Doe;Rick Roe";
        expected[12] = "f_count + 1";
        expected[13] = "-33.86882 151.20929";
        QCOMPARE(printRecord(), expected);
        // One person was there from fillRecord() and one is new. The author already known must not
        // be added a second time.
        QCOMPARE(f->df->doc.persons.size(), 2);
    }

    // A date pasted into the editor reaches the record.
    void pastedDateStored() {
        f->load(record);
        auto* date = static_cast<CDateEdit*>(f->editorOf(field("bought")));
        QApplication::clipboard()->setText("05/12/2021");
        // The paste must replace the date shown, not be inserted into it.
        date->selectAll();
        QTest::keyPress(date, Qt::Key_Control);
        QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier);
        QTest::keyRelease(date, Qt::Key_Control);
        f->form()->OnOk(true);
        // The text is read with the month first: "05/12/2021" is May 12, packed as 2021 * 65536 +
        // 5 * 256 + 12 = 132449548.
        QCOMPARE(record->getIntValue(field("bought"), CDataFile::etDate, id("bought")), 2021 * 65536 + 5 * 256 + 12);
    }

    void screenshots() {
        // Without a folder for the pictures there is nothing to produce. The test only checks that
        // the windows appear and compares no images.
        if (qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            QSKIP("HX_SHOT_DIR not set");
        }
        f->load(record);
        f->win->resize(1100, 760);
        f->win->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->win.get()));
        // Gives the window time to finish painting before it is grabbed.
        QTest::qWait(300);
        saveShot(f->win.get(), "entry-form-all-editors.png");

        QImage picture(640, 480, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 640, 480);
        gradient.setColorAt(0, QColor("#2a6fdb"));
        gradient.setColorAt(1, QColor("#f2c14e"));
        painter.fillRect(picture.rect(), gradient);
        painter.setBrush(QColor("#963232"));
        painter.drawEllipse(QPoint(320, 240), 150, 110);
        // The painter must be finished before the picture it draws on is handed to the window.
        painter.end();
        CImgAdjWin adjust(nullptr, nullptr, f->settings.get());
        // Passes the address of a local picture. It was declared before the window and so exists
        // until the window is gone.
        adjust.m_pImgAdj->setImage(&picture);
        adjust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&adjust));
        QTest::qWait(300);
        saveShot(&adjust, "edit-image.png");
    }
};

HX_TEST(TestEntryAllEditors)
#include "tst_alleditors.moc"
