#pragma once
// The program's own colour picker: 48 basic colours, a hue and saturation
// spectrum, a brightness strip, a preview swatch and HSV and RGB fields. In
// background mode it also takes an image for the colour and how the image is
// fitted (the report designer's page backgrounds).
//
// Callers create it, load it (slotSetColor or slotSetGround, then
// slotUpdate), run exec() and read `fit`: 255 means cancelled; any other
// value means OK, with the result in `color` (and `image`, `fit`).

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QVector>

class AweasomeCheckBox;
class AweasomeSpinBox;
class CAppSettings;
class CModLabel;
class QLabel;
class QPushButton;
class QRadioButton;

// The record the background mode exchanges with its caller. fit: 0 colour
// only; 1 image "1:1", 2 image "Fit Size" (with "Add Image" ticked); 3 and 4
// the same choices with "Add Image" not ticked; 255 cancelled.
struct background {
    QColor color;
    QImage image;
    uchar fit = 0;
};

class CColorDialog : public QDialog {
    Q_OBJECT
public:
    // colorMode true picks a colour only; false is the background mode.
    CColorDialog(CAppSettings* settings, bool colorMode, QWidget* parent = nullptr);
    ~CColorDialog() override;

    // The result (see `background`).
    QColor color;
    QImage image;
    uchar fit = 255;
    // Folder in which the image chooser opens.
    QString imageDir;

    int getHue() const { return hue; }
    int getSat() const { return sat; }
    int getVal() const { return val; }

    // Pixels of the spectrum per hue degree and per saturation or value step.
    static constexpr double hueScale = 360.0 / 190.0;
    static constexpr double svScale = 256.0 / 187.0;
    // The hue and saturation area: hue left to right, full saturation and
    // brightness at the top, grey at half brightness at the bottom.
    static QImage buildSpectrum();
    // The strip's marker, a triangle pointing left (10 x 20).
    static QImage buildArrow();
    // The spectrum's marker: four bars around an open centre (19 x 19).
    static QImage buildCrossHair();
    // The 48 basic colours, column by column.
    static QVector<QRgb> basicColors();
    // An image as the background mode keeps it: fitted within 1024 x 1024
    // when larger, scaled up to fit 8 x 8 when smaller than 8 pixels.
    static QImage fitLoadedImage(const QImage& loaded);

    // Loads the file as the background image (fitted) and shows it; an
    // unreadable file gives a null image and shows nothing.
    void openImageFile(const QString& path);

    // Widgets, for the callers that restyle them and for tests.
    CModLabel* spectrumLabel() const { return m_spectrum; }
    CModLabel* stripLabel() const { return m_strip; }
    QLabel* previewSwatch() const { return m_preview; }
    QLabel* imageBox() const { return m_imageBox; }
    AweasomeSpinBox* hueField() const { return m_fields[0]; }
    AweasomeSpinBox* satField() const { return m_fields[1]; }
    AweasomeSpinBox* valField() const { return m_fields[2]; }
    AweasomeSpinBox* redField() const { return m_fields[3]; }
    AweasomeSpinBox* greenField() const { return m_fields[4]; }
    AweasomeSpinBox* blueField() const { return m_fields[5]; }
    AweasomeCheckBox* addImageBox() const { return m_addImage; }
    QRadioButton* oneToOneButton() const { return m_oneToOne; }
    QRadioButton* fitSizeButton() const { return m_fitSize; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* openImageButton() const { return m_openImage; }

public slots:
    void slotClickSpector(QPoint pos);
    void slotClickSpectorLine(QPoint pos);
    void slotSelBasicColor(QColor& colour);
    void slotStRGB();
    void slotStHSV();
    void slotAddImage(bool checked);
    void slotLoadImage();
    void slotSetImage();
    void slotOk();
    void slotCancel();
    void alotSetHue(int value);
    void slotSetSat(int value);
    void slotSetVal(int value);
    void slotSetColor(QColor colour);
    void slotSetGround(background& record);
    void slotUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void buildSwatches();
    void buildImageControls();
    void styleControls();
    void setImageControlsEnabled(bool enabled);
    // Redraws the markers and the preview for the current colour.
    void draw();
    // Writes the six fields from the current colour without feedback.
    void writeFields(bool hsv, bool rgb);
    QColor currentColour() const;
    QString tr_(const char* text) const;

    CAppSettings* m_settings = nullptr;
    bool m_colorMode = true;
    int hue = 179;
    int sat = 127;
    int val = 127;

    QVector<CModLabel*> m_swatches;
    CModLabel* m_spectrum = nullptr;
    CModLabel* m_strip = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_basicLabel = nullptr;
    QVector<QLabel*> m_fieldLabels;
    AweasomeSpinBox* m_fields[6] = {};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_previewText = nullptr;
    QLabel* m_imageBox = nullptr;
    AweasomeCheckBox* m_addImage = nullptr;
    QPushButton* m_openImage = nullptr;
    QRadioButton* m_oneToOne = nullptr;
    QRadioButton* m_fitSize = nullptr;

    QImage m_spectrumImage;
    QImage m_arrowImage;
    QImage m_crossImage;
};
