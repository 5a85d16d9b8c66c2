#pragma once
// Paints the picture column of the main grid: the record's icon, or else the
// thumbnails of its images side by side, or else the database's no-image
// picture, scaled together into the cell.

#include <QItemDelegate>

class CDataFile;
class CDataGridView;
class CStorage;

class iconDelegate : public QItemDelegate {
    Q_OBJECT
public:
    // Nothing is owned; `parent` becomes the QObject parent.
    iconDelegate(CDataFile* db, CDataGridView* view, CStorage* storage, QItemDelegate* parent = nullptr);
    ~iconDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The images side by side on a transparent picture, 1 px apart and
    // vertically centred: (sum of widths + count + 2) x (tallest + 2).
    static QImage composePicture(const QList<QImage>& images);
    // The same into `picture`, whose pixels are reused when it already has
    // the composed size and format.
    static void composePicture(const QList<QImage>& images, QImage& picture);
    // Left edge of a picture w pixels wide in `cell` for the column's
    // alignment flags.
    static int pictureLeft(const QRect& cell, int w, int alignment);
    // The pictures shown for the record at `position`: its icon images, else
    // its thumbnails, else the no-image picture.
    QList<QImage> recordPictures(int position) const;
    // Has the thumbnails of the view rows first to last that the cells will
    // ask the image store for decoded side by side beforehand
    // (CStorage::predecodeThumbImages), when a picture column lies within the
    // viewport's x from left to right; dropPredecoded forgets the unused.
    // Records whose cell pictures are kept are not decoded.
    void predecodeRows(int first, int last, int left, int right) const;
    void dropPredecoded() const;

    // Whether this painter draws model column `column`. A grid whose second
    // column holds an Icon or Image List field shows the record's pictures
    // there and text everywhere else. Where the second column holds another
    // field (the user moved the columns), every column is painted by its
    // field's type: pictures in the Icon and Image List columns, text in the
    // others.
    bool paintsColumn(int column) const;

    CDataFile* dataFile = nullptr;
    CDataGridView* view = nullptr;
    CStorage* storage = nullptr;
    // Paints column 1 as text when it holds no picture field (not owned).
    QAbstractItemDelegate* textPainter = nullptr;

private:
    // The images of the record's first Icon field that has any; empty when
    // it shows thumbnails instead.
    QList<QImage> iconImages(int position) const;
    // The record position of view row `row`; -1 when it has none.
    int rowPosition(int row) const;

    // The picture of the cell painted last. Reusing its pixels spares a
    // fresh picture-sized allocation per cell, whose pages the system has
    // to hand out anew each time.
    mutable QImage composed;
};
