// The grid's cell painters: the picture composition and placement, the
// selection fill, the cut with an ellipsis, escaping and the search marks.
#include "images/CStorage.h"
#include "tests/common/HxTest.h"
#include "tests/views/GridFixture.h"
#include "views/CDataGridView.h"
#include "views/CGridDelegate.h"
#include "views/CellColors.h"
#include "views/CellLabelCache.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "views/iconDelegate.h"
#include "widgets/FitScale.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

using DF = CDataFile;

namespace {

QImage filled(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

int countPixels(const QImage& image, QColor color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return n;
}

// The colour most of `image`'s pixels inside `area` are nearest to, of
// red, green, blue and white (JPEG shifts colours a little).
QColor dominant(const QImage& image, const QRect& area) {
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::white};
    QVector<int> votes(colors.size());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            int best = 0;
            int bestDistance = INT_MAX;
            for (int i = 0; i < colors.size(); ++i) {
                const int d = std::abs(c.red() - colors[i].red()) + std::abs(c.green() - colors[i].green()) +
                              std::abs(c.blue() - colors[i].blue());
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            ++votes[best];
        }
    }
    return colors.at(int(std::max_element(votes.cbegin(), votes.cend()) - votes.cbegin()));
}

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    }
    return largest;
}

struct Grid {
    GridFixture fx;
    DF::sFormulaElement condition;
    DataGridModel* model = nullptr;
    std::unique_ptr<CDataGridView> view;
    Grid() {
        fx.addColumn(DF::etString, "name");
        fx.addColumn(DF::etString, "note");
        fx.finish();
        fx.df->noImage = filled(20, 10, Qt::red);
        for (const QString& name : {QStringLiteral("pear"), QStringLiteral("<b>x</b> a < b pear"),
                                    QString::fromUtf8("Café au lait")}) {
            fx.setText(fx.addRecord(), 0, name);
        }
        view = std::make_unique<CDataGridView>(fx.df.get(), nullptr, QStringLiteral("CListWidget"));
        model = new DataGridModel(new DataFileGridDataProvider(fx.df.get()), true);
        auto* proxy = new SortFilterDataGridModel(model, false, view.get());
        view->setMapThroughProxy(true);
        view->setOwnsModel(true);
        view->setGridModel(model);
        view->setModel(proxy);
        view->updateGridView();
    }
    // A quick search for `word` over column 0.
    void search(const QString& word, const QString& folded) {
        DF::sFormulaElement e;
        e.value = word;
        e.valueNoModified = folded;
        fx.df->localData.searchFilter.elements = {e};
        fx.df->localData.filterId = 1;
        condition.fieldIndex = 0;
    }
    QString html(int row, QSize cell = QSize(300, 40)) {
        CGridDelegate d(fx.df.get(), view.get(), &condition);
        return d.labelHtml(view->model()->index(row, 0), cell, QFont());
    }
};

// A grid view straight over the fixture's model, without a sorting proxy.
struct PlainGrid {
    CDataGridView view;
    DataGridModel* model;
    explicit PlainGrid(GridFixture& fx)
        : view(fx.df.get(), nullptr, QStringLiteral("CListWidget")),
          model(new DataGridModel(new DataFileGridDataProvider(fx.df.get()), true)) {
        view.setOwnsModel(true);
        view.setGridModel(model);
        view.setModel(model);
        view.updateGridView();
    }
};

struct PictureStore {
    QTemporaryDir dir;
    std::unique_ptr<CStorage> storage;
    PictureStore() {
        CStorageSettings settings;
        settings.setDocFolder(dir.path() + QStringLiteral("/db/"));
        settings.setCacheFolder(dir.path() + QStringLiteral("/cache/"));
        QDir().mkpath(settings.getDocFolder());
        QDir().mkpath(settings.getCacheFolder());
        storage = std::make_unique<CStorage>(nullptr, settings);
    }
    // Image `id`, a plain `color` of w x h, as an image file.
    bool image(int id, QColor color, int w = 320, int h = 240) {
        return filled(w, h, color).save(storage->getNamebyID(id, false), "JPG", 95);
    }
    // Gives the record at `position` the images `ids` as storing an edited
    // record does: its thumbnails are made and the cached ones dropped.
    void store(int position, const QList<int>& ids) {
        QList<idNameImg> images;
        for (int id : ids) {
            images.append({id, QStringLiteral("picture")});
        }
        storage->loadThumbIcon(position, {}, 0, images, true, false, -1);
    }
};

QImage paintCell(iconDelegate& d, Grid& g, int row, QSize cell = QSize(90, 40)) {
    QImage canvas = filled(cell.width(), cell.height(), Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), cell);
    QPainter p(&canvas);
    d.paint(&p, option, g.view->model()->index(row, 1));
    return canvas;
}

} // namespace

class TestCellPainters : public QObject {
    Q_OBJECT
private slots:
    void composedPicture() {
        const QImage p = iconDelegate::composePicture({filled(10, 5, Qt::red), filled(20, 8, Qt::blue)});
        QCOMPARE(p.size(), QSize(10 + 20 + 2 + 2, 8 + 2));
        QCOMPARE(p.pixelColor(0, 4).alpha(), 0);
        QCOMPARE(p.pixelColor(1, 2), QColor(Qt::red));   // top int(4 - 2.5 + 1) = 2
        QCOMPARE(p.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(p.pixelColor(11, 4).alpha(), 0);        // the 1 px gap
        QCOMPARE(p.pixelColor(12, 1), QColor(Qt::blue)); // left 1 + 11
        QCOMPARE(p.pixelColor(31, 8), QColor(Qt::blue));
        QCOMPARE(p.pixelColor(33, 8).alpha(), 0);
        QCOMPARE(iconDelegate::composePicture({filled(7, 7, Qt::red)}).size(), QSize(10, 9));
        // Composed into a picture of the same size that shows something
        // else, and into one of another size.
        QImage reused = iconDelegate::composePicture({filled(20, 8, Qt::green), filled(10, 5, Qt::red)});
        iconDelegate::composePicture({filled(10, 5, Qt::red), filled(20, 8, Qt::blue)}, reused);
        QCOMPARE(reused, p);
        iconDelegate::composePicture({filled(7, 7, Qt::red)}, reused);
        QCOMPARE(reused, iconDelegate::composePicture({filled(7, 7, Qt::red)}));
    }

    void pictureLeft_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("left");
        // Cell from x = 100, 50 wide; picture 30 wide.
        QTest::addRow("left") << 0x81 << 101;
        QTest::addRow("centred") << 0x84 << 101 + (50 - 30 + 2) / 2;
        QTest::addRow("right") << 0x82 << 100 + 50 - 1 - 30 + 4;
        QTest::addRow("none") << 0 << 101;
    }
    void pictureLeft() {
        QFETCH(int, alignment);
        QFETCH(int, left);
        QCOMPARE(iconDelegate::pictureLeft(QRect(100, 0, 50, 20), 30, alignment), left);
    }

    void noPictureShowsNoImage() {
        Grid g;
        iconDelegate d(g.fx.df.get(), g.view.get(), nullptr);
        const QList<QImage> pictures = d.recordPictures(0);
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first(), g.fx.df->noImage);
        QCOMPARE(d.sizeHint({}, {}), QSize(10, 10));

        // The record has a picture, but the database was opened without its
        // picture folder: its thumbnail cannot be read.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CStorageSettings settings;
        settings.setDocFolder(dir.path() + QStringLiteral("/gone/"));
        settings.setCacheFolder(dir.path() + QStringLiteral("/"));
        CStorage storage(nullptr, settings);
        storage.loadThumbIcon(0, {}, 0, {{7, QStringLiteral("g")}}, false, false, -1);
        QCOMPARE(storage.getThumbImage(0).size(), 1);
        iconDelegate withStore(g.fx.df.get(), g.view.get(), &storage);
        QCOMPARE(withStore.recordPictures(0), QList<QImage>{g.fx.df->noImage});
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/gone")));
    }

    void paintsPictureAndSelection() {
        Grid g;
        iconDelegate d(g.fx.df.get(), g.view.get(), nullptr);
        QImage canvas = filled(100, 40, Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 40);
        option.state = QStyle::State_Selected;
        {
            QPainter p(&canvas);
            d.paint(&p, option, g.view->model()->index(0, 1));
        }
        QCOMPARE(canvas.pixelColor(1, 1), CellColors::selectionFill(nullptr));
        QCOMPARE(CellColors::selectionFill(nullptr), QColor("#8FBAE7"));
        QVERIFY(countPixels(canvas, Qt::red) > 100); // the no-image picture, scaled up
    }

    // The grid's picture cells keep each record's pictures scaled to the
    // cell: what a repaint draws from them, and what an edited picture, a
    // deleted record and a reloaded database do to them.
    // A kept cell picture draws what composing and scaling the record's
    // pictures into the cell draws; a repaint takes it without reading the
    // thumbnail again.
    void keptCellPictureDrawsTheSame_data() {
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QList<int>>("ids");
        QTest::addRow("one picture, wide cell") << QSize(90, 40) << QList<int>{1};
        QTest::addRow("two pictures, tall cell") << QSize(30, 70) << QList<int>{1, 2};
        QTest::addRow("no picture") << QSize(90, 40) << QList<int>{};
    }
    void keptCellPictureDrawsTheSame() {
        QFETCH(QSize, cell);
        QFETCH(QList<int>, ids);
        Grid g;
        PictureStore s;
        QVERIFY(s.image(1, Qt::blue));
        QVERIFY(s.image(2, Qt::green, 200, 300));
        s.store(0, ids);
        iconDelegate d(g.fx.df.get(), g.view.get(), s.storage.get());

        // The picture as drawing it straight into the cell shows it.
        QList<QImage> pictures = s.storage->getThumbImage(0);
        if (pictures.isEmpty()) {
            pictures << g.fx.df->noImage;
        }
        const QImage composed = iconDelegate::composePicture(pictures);
        int dx = 0;
        int dy = 0;
        const double scale = calcFitScale(composed.width(), composed.height(), cell.width(), cell.height(), dx, dy);
        const int w = std::max(1, int(composed.width() * scale));
        const int h = std::max(1, int(composed.height() * scale));
        QImage expected = filled(cell.width(), cell.height(), Qt::white);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRect(iconDelegate::pictureLeft(QRect(QPoint(0, 0), cell), w, 0), 1 + dy, w - 2, h - 2),
                        composed);
        }

        const QImage first = paintCell(d, g, 0, cell);
        QCOMPARE(s.storage->cashThumbImages.cellPictureCount(), 1);
        // Edge pixels that blend in the picture's transparent border are
        // rounded once more on the way through the kept picture.
        const int difference = largestDifference(first, expected);
        QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));
        // The repaint finds nothing to decode: the decoded thumbnails gone,
        // their files unreadable, it still shows the kept picture.
        s.storage->cashThumbImages.delImage();
        for (const QString& file : s.storage->thumbFiles(0)) {
            QVERIFY(QFile(file).open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        QVERIFY(s.storage->hasCellPicture(0));
        QCOMPARE(paintCell(d, g, 0, cell), first);
        // Another cell size is another picture, made afresh: the thumbnails
        // can no longer be read, so it shows the no-image picture.
        const QSize larger = cell + QSize(10, 10);
        const QPoint centre(larger.width() / 2, larger.height() / 2);
        QCOMPARE(dominant(paintCell(d, g, 0, larger), QRect(centre - QPoint(2, 2), QSize(5, 5))), QColor(Qt::red));
        QCOMPARE(s.storage->cashThumbImages.cellPictureCount(), 1);
    }

    // An edited record's cell shows its new picture, whether the edit gave
    // it another image or the same image file with new contents.
    void editedPictureIsShown_data() {
        QTest::addColumn<bool>("sameFile");
        QTest::addRow("another image") << false;
        QTest::addRow("the same thumbnail file rewritten") << true;
    }
    void editedPictureIsShown() {
        QFETCH(bool, sameFile);
        Grid g;
        PictureStore s;
        QVERIFY(s.image(1, Qt::blue));
        QVERIFY(s.image(2, Qt::green));
        s.store(0, {1});
        s.store(1, {1});
        iconDelegate d(g.fx.df.get(), g.view.get(), s.storage.get());
        const QRect middle(30, 10, 30, 20);
        QCOMPARE(dominant(paintCell(d, g, 0), middle), QColor(Qt::blue));
        QCOMPARE(dominant(paintCell(d, g, 1), middle), QColor(Qt::blue));
        if (sameFile) {
            // A new picture under the same thumbnail file name, as an image
            // changed in place would leave it.
            const QString file = s.storage->thumbFiles(0).value(0);
            QVERIFY(filled(320, 240, Qt::green).save(file, "JPG", 95));
            s.store(0, {1});
            QCOMPARE(s.storage->thumbFiles(0), QStringList{file});
        } else {
            s.store(0, {2});
        }
        QCOMPARE(dominant(paintCell(d, g, 0), middle), QColor(Qt::green));
        if (!sameFile) {
            QCOMPARE(dominant(paintCell(d, g, 1), middle), QColor(Qt::blue));
        }
    }

    // After a record is deleted every row shows its own record's picture; a
    // reloaded database keeps none of the old pictures.
    void deletedAndAddedRecordsShowTheirOwn() {
        Grid g;
        PictureStore s;
        const QList<QColor> colors{Qt::blue, Qt::green, Qt::red};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(s.image(i + 1, colors.at(i)));
            s.store(i, {i + 1});
        }
        iconDelegate d(g.fx.df.get(), g.view.get(), s.storage.get());
        const QRect middle(30, 10, 30, 20);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(dominant(paintCell(d, g, row), middle), colors.at(row));
        }
        QCOMPARE(s.storage->cashThumbImages.cellPictureCount(), 3);

        // The first record deleted, as deleting it in the window does.
        delete g.fx.df->doc.records.takeFirst();
        s.storage->delImageId(0);
        g.view->updateGridView();
        QCOMPARE(g.view->model()->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(dominant(paintCell(d, g, row), middle), colors.at(row + 1));
        }
        // A record added in its place at the end shows its own picture.
        g.fx.setText(g.fx.addRecord(), 0, QStringLiteral("plum"));
        QVERIFY(s.image(4, Qt::blue));
        s.store(2, {4});
        g.view->updateGridView();
        QCOMPARE(dominant(paintCell(d, g, 2), middle), QColor(Qt::blue));

        s.storage->clearThumbImage();
        QCOMPARE(s.storage->cashThumbImages.cellPictureCount(), 0);
        QCOMPARE(s.storage->cashThumbImages.cellPictureBytes(), 0);
    }

    // The second column shows pictures only when it holds a picture field;
    // otherwise each column is painted by its own field's type.
    void columnsPaintedByFieldType_data() {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<bool>>("pictures");
        const int s = DF::etString;
        QTest::addRow("icon second") << QList<int>{s, DF::etIcon, s} << QList<bool>{false, true, false};
        QTest::addRow("image list second") << QList<int>{s, DF::etImageList, s} << QList<bool>{false, true, false};
        QTest::addRow("text second, icon later") << QList<int>{s, s, DF::etIcon} << QList<bool>{false, false, true};
        QTest::addRow("text second, no picture") << QList<int>{s, s, s} << QList<bool>{false, false, false};
    }
    void columnsPaintedByFieldType() {
        QFETCH(QList<int>, types);
        QFETCH(QList<bool>, pictures);
        GridFixture fx;
        for (int n = 0; n < types.size(); ++n) {
            fx.addColumn(DF::EntryTypes(types.at(n)), QStringLiteral("f%1").arg(n));
        }
        fx.finish();
        fx.df->noImage = filled(20, 10, Qt::red);
        CDataFile::slinedata* record = fx.addRecord();
        for (int n = 0; n < types.size(); ++n) {
            if (types.at(n) == DF::etString) {
                fx.setText(record, n, QStringLiteral("WWWW"));
            }
        }
        PlainGrid grid(fx);
        CDataGridView& view = grid.view;
        DF::sFormulaElement condition;
        CGridDelegate text(fx.df.get(), &view, &condition);
        iconDelegate picture(fx.df.get(), &view, nullptr);
        text.picturePainter = &picture;
        picture.textPainter = &text;
        for (int column = 0; column < types.size(); ++column) {
            QImage canvas = filled(100, 40, Qt::white);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 100, 40);
            {
                QPainter p(&canvas);
                QAbstractItemDelegate* painter = column == 1 ? static_cast<QAbstractItemDelegate*>(&picture) : &text;
                painter->paint(&p, option, grid.model->index(0, column));
            }
            const bool drewPicture = countPixels(canvas, Qt::red) > 100;
            const bool drewText = types.at(column) == DF::etString && countPixels(canvas, Qt::white) < 100 * 40;
            QCOMPARE(picture.paintsColumn(column), pictures.at(column));
            QVERIFY2(drewPicture == pictures.at(column), qPrintable(QString::number(column)));
            QVERIFY2(drewText == (types.at(column) == DF::etString && !pictures.at(column)),
                     qPrintable(QString::number(column)));
        }
    }

    // The thumbnails of the rows about to be painted are decoded ahead only
    // when a picture column lies in the painted area, and not for the
    // records whose cell pictures are kept.
    void predecodesForPictureColumnsInSight_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("decoded");
        QTest::addRow("text columns only") << 0 << 299 << false << 0;
        QTest::addRow("the picture column") << 250 << 320 << false << 3;
        QTest::addRow("its first pixel") << 300 << 300 << false << 3;
        QTest::addRow("past it") << 400 << 500 << false << 0;
        QTest::addRow("hidden") << 250 << 320 << true << 0;
    }
    void predecodesForPictureColumnsInSight() {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(bool, hidden);
        QFETCH(int, decoded);
        GridFixture fx;
        for (int n = 0; n < 3; ++n) {
            fx.addColumn(DF::etString, QStringLiteral("f%1").arg(n));
        }
        fx.addColumn(DF::etIcon, QStringLiteral("icon"));
        fx.finish();
        PictureStore s;
        for (int i = 0; i < 3; ++i) {
            fx.setText(fx.addRecord(), 0, QStringLiteral("r%1").arg(i));
            QVERIFY(s.image(i + 1, Qt::blue));
            s.store(i, {i + 1});
        }
        PlainGrid grid(fx);
        CDataGridView& view = grid.view;
        for (int column = 0; column < 4; ++column) {
            view.setColumnWidth(column, 100);
        }
        view.setColumnHidden(3, hidden);
        if (!hidden) {
            QCOMPARE(view.columnViewportPosition(3), 300);
        }
        iconDelegate picture(fx.df.get(), &view, s.storage.get());
        QVERIFY(picture.paintsColumn(3));
        picture.predecodeRows(0, 2, left, right);
        QCOMPARE(s.storage->cashThumbImages.predecodedCount(), decoded);

        // Record 0's cell painted: its picture is kept and not decoded again.
        picture.dropPredecoded();
        QImage canvas = filled(100, 40, Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 40);
        {
            QPainter p(&canvas);
            picture.paint(&p, option, grid.model->index(0, 3));
        }
        QVERIFY(s.storage->hasCellPicture(0));
        // Its decoded thumbnail evicted, only the kept cell picture spares it.
        while (s.storage->cashThumbImages.imageCount() > 0) {
            s.storage->cashThumbImages.delImage();
        }
        picture.predecodeRows(0, 2, left, right);
        QCOMPARE(s.storage->cashThumbImages.predecodedCount(), decoded ? 2 : 0);
    }

    void textCellSelectionAndMark() {
        Grid g;
        g.search("pear", "pear");
        CGridDelegate d(g.fx.df.get(), g.view.get(), &g.condition);
        QImage canvas = filled(200, 40, Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 40);
        option.state = QStyle::State_Selected;
        {
            QPainter p(&canvas);
            d.paint(&p, option, g.view->model()->index(0, 0));
        }
        QCOMPARE(canvas.pixelColor(199, 39), QColor("#8FBAE7"));
        QVERIFY(countPixels(canvas, QColor("#F6CA29")) > 20);
        QCOMPARE(d.sizeHint(option, g.view->model()->index(0, 0)).height(), 0);
        g.view->setRowsHeight(33);
        QCOMPARE(d.sizeHint(option, g.view->model()->index(0, 0)).height(), 33);
    }

    // A painter that keeps its labels draws every cell as a new painter
    // does, whatever it drew before: the same cell again, selected, at
    // another size, another row's text, and all of them again after more
    // cells than it keeps labels for (its labels given to other cells).
    void keptLabelsDrawAsNewOnes() {
        Grid g;
        g.search("pear", "pear");
        const auto paint = [&g](const CGridDelegate& d, int row, QSize size, bool selected) {
            QImage canvas = filled(size.width(), size.height(), Qt::white);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), size);
            option.state = selected ? QStyle::State_Selected : QStyle::State_None;
            QPainter p(&canvas);
            d.paint(&p, option, g.view->model()->index(row, 0));
            return canvas;
        };
        struct Cell {
            int row;
            QSize size;
            bool selected;
        };
        const QVector<Cell> cells = {{0, {200, 40}, false}, {1, {200, 40}, false}, {0, {200, 40}, false},
                                     {0, {200, 40}, true},  {2, {120, 30}, false}, {0, {120, 30}, false},
                                     {1, {90, 24}, true}};
        CGridDelegate kept(g.fx.df.get(), g.view.get(), &g.condition);
        for (int round = 0; round < 2; ++round) {
            for (const Cell& c : cells) {
                CGridDelegate fresh(g.fx.df.get(), g.view.get(), &g.condition);
                QCOMPARE(paint(kept, c.row, c.size, c.selected), paint(fresh, c.row, c.size, c.selected));
            }
            for (int width = 60; width < 60 + CellLabelCache::MaxLabels + 40; ++width) {
                paint(kept, width % 3, QSize(width, 30), false);
            }
        }
    }

    void recordTextIsEscaped() {
        Grid g;
        g.search("pear", "pear");
        const QString html = g.html(1);
        QVERIFY2(html.contains("&lt;b&gt;x&lt;/b&gt; a &lt; b"), qPrintable(html));
        QVERIFY(!html.contains("<b>x</b>"));
        QVERIFY2(html.contains("background-color: #F6CA29\">pear</span>"), qPrintable(html));
    }

    void highlightOnlyTheSearchedColumn_data() {
        QTest::addColumn<int>("fieldIndex");
        QTest::addColumn<QStringList>("fieldIds");
        QTest::addColumn<bool>("marked");
        QTest::addRow("condition's field") << 0 << QStringList() << true;
        QTest::addRow("in the field list") << 1 << QStringList{"name"} << true;
        QTest::addRow("other field") << 1 << QStringList{"note"} << false;
        QTest::addRow("list is case-sensitive") << 1 << QStringList{"Name"} << false;
        QTest::addRow("no field") << -1 << QStringList{"name"} << false;
        QTest::addRow("field outside the definitions") << 7 << QStringList{"name"} << false;
    }
    void highlightOnlyTheSearchedColumn() {
        QFETCH(int, fieldIndex);
        QFETCH(QStringList, fieldIds);
        QFETCH(bool, marked);
        Grid g;
        g.search("pear", "pear");
        g.condition.fieldIndex = fieldIndex;
        g.condition.fieldIds = fieldIds;
        QCOMPARE(g.html(0).contains("#F6CA29"), marked);
    }

    void foldedSearchCopy() {
        Grid g;
        g.search("cafe", "cafe");
        QVERIFY(!g.html(2).contains("#F6CA29")); // é is not e without folding
        g.fx.df->doc.docProperties["Ignore diaeresis"] = "1";
        g.fx.df->doc.docProperties["searchedString"] = "cafe";
        const QString html = g.html(2);
        QVERIFY2(html.contains(QString::fromUtf8("#F6CA29\">Café</span>")), qPrintable(html));
    }

    void cutWithEllipsis() {
        Grid g;
        const QString fits = g.html(2, QSize(400, 60));
        QVERIFY(fits.contains(QString::fromUtf8("Café au lait")));
        QVERIFY(!fits.contains(QChar(0x2026)));
        DF::slinedata* r = g.fx.addRecord();
        g.fx.setText(r, 0, QString("word ").repeated(200));
        g.view->updateGridView();
        const QString cut = g.html(3, QSize(120, 30));
        QVERIFY2(cut.contains(QChar(0x2026)), qPrintable(cut));
        QVERIFY(cut.count("word") < 200);
        QFont font;
        font.setPixelSize(24);
        QCOMPARE(CGridDelegate::cutPosition("short", font, 500, 15, 100), 5);
        QVERIFY(CGridDelegate::cutPosition(QString("word ").repeated(50), font, 100, 15, 30) > 0);
        QVERIFY(CGridDelegate::cutPosition(QString("word ").repeated(50), font, 100, 15, 30) < 250);
    }

    // A value in a narrow cell is shown whole or visibly elided, never cut
    // to a shorter number: the label's text either is the whole value or a
    // beginning of it with an ellipsis, and what it shows fits the label
    // (which is drawn at twice the cell's size). An elided value is the
    // cell's tool tip.
    void narrowCellShowsWholeOrElided_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text"); // shown instead when not empty
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        QTest::addRow("12345678.9 in a narrow column") << 12345678.9 << "" << 45 << true;
        QTest::addRow("12345678.9 in a wide column") << 12345678.9 << "" << 300 << false;
        QTest::addRow("1e15 in a narrow column") << 1e15 << "" << 70 << true;
        QTest::addRow("sixteen digits in a wide column") << 1234567890123456.0 << "" << 400 << false;
        QTest::addRow("a small number in a narrow column") << 7.5 << "" << 30 << false;
        QTest::addRow("a negative fraction, cut") << -0.000125 << "" << 40 << true;
        QTest::addRow("a title on one line, cut") << 0.0 << "Treskilling Yellow" << 90 << true;
        QTest::addRow("a title that fits") << 0.0 << "Treskilling Yellow" << 400 << false;
    }
    void narrowCellShowsWholeOrElided() {
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, elided);
        GridFixture fx;
        fx.addColumn(text.isEmpty() ? DF::etNumber : DF::etString, "v");
        fx.finish();
        DF::slinedata* record = fx.addRecord();
        if (text.isEmpty()) {
            record->setDoubleValue(0, number, "v");
        } else {
            fx.setText(record, 0, text);
        }
        PlainGrid grid(fx);
        CDataGridView& view = grid.view;
        CGridDelegate d(fx.df.get(), &view, nullptr);
        const QSize cell(width, 30);
        const QModelIndex index = view.model()->index(0, 0);
        const QString whole = index.data(Qt::DisplayRole).toString();
        QVERIFY(!whole.isEmpty());
        const QString html = d.labelHtml(index, cell, QFont());
        // The cell's label lays its text out as this document does: no
        // margin, wrapped at word boundaries only.
        QTextDocument label;
        label.setDocumentMargin(0);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        label.setDefaultTextOption(wrap);
        label.setHtml(html);
        const QString shown = label.toPlainText();
        label.setTextWidth(2 * (cell.width() - 5) - 2);
        QVERIFY2(label.idealWidth() <= 2 * (cell.width() - 5) - 2, qPrintable(shown));
        QVERIFY2(label.size().height() <= 2 * (cell.height() - 6), qPrintable(shown));
        if (elided) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY2(whole.startsWith(shown.chopped(1).trimmed()), qPrintable(shown));
            QCOMPARE(d.toolTipText(index, cell), whole);
        } else {
            QCOMPARE(shown, whole);
            QCOMPARE(d.toolTipText(index, cell), QString());
        }
    }

    // Resting the pointer on an elided cell shows its whole value.
    void elidedCellToolTip() {
        Grid g;
        DF::slinedata* r = g.fx.addRecord();
        g.fx.setText(r, 0, QStringLiteral("12345678901234567890"));
        g.view->updateGridView();
        CGridDelegate d(g.fx.df.get(), g.view.get(), &g.condition);
        g.view->setItemDelegate(&d);
        g.view->resize(400, 300);
        g.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.view.get()));
        g.view->setColumnWidth(0, 50);
        int row = -1;
        for (int i = 0; i < g.view->model()->rowCount(); ++i) {
            if (g.view->model()->index(i, 0).data().toString().startsWith("1234")) {
                row = i;
            }
        }
        QVERIFY(row >= 0);
        const QRect cell = g.view->visualRect(g.view->model()->index(row, 0));
        QHelpEvent tip(QEvent::ToolTip, cell.center(), g.view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(g.view->viewport(), &tip);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("12345678901234567890"));
        QToolTip::hideText();
        g.view->setItemDelegate(nullptr);
    }
};
HX_TEST(TestCellPainters)
#include "tst_cellpainters.moc"
