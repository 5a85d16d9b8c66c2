#pragma once
// A layout that places its items left to right and wraps to a new row when
// the next item would pass the right edge; each row is as high as its
// tallest item. It also serves as a gallery: addImage() and friends add
// picture labels whose clicks come out as itemClicked().

#include <QLayout>
#include <QList>
#include <QPixmap>
#include <QStyle>

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    // A negative spacing takes the style's layout spacing (see spacingOf).
    explicit FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QLayoutItem* takeAt(int index) override;

    // Adds a clickable label showing the pixmap scaled to fit 250 x 410.
    void addImage(const QPixmap& pixmap);
    // Loads the file and adds it; an unreadable file adds an empty label.
    void addImageFromPath(const QString& path);
    // A data URL ("data:image/jpeg;base64," is 23 bytes): the head is
    // skipped, the rest decoded as Base64 and shown as a plain label. A text
    // too short for the head or that does not decode adds nothing.
    void addImageFromBase64(const QString& text);
    void addImageFromBase64(const QByteArray& data);
    // Removes every item (nested layouts too) and deletes their widgets.
    void clear();

    // The largest pixel size a gallery picture is shown at.
    static QSize maxImageSize() { return QSize(250, 410); }

signals:
    void itemClicked(QPixmap pixmap);

public slots:
    void onItemClicked(QPixmap pixmap);

private:
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;
    static void clearLayout(QLayout* layout);

    QList<QLayoutItem*> m_items;
    int m_hSpace = -1;
    int m_vSpace = -1;
};
