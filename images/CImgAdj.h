#pragma once
// The content of "Edit Image": crop with the mouse, flip and rotate, and
// adjust brightness and contrast, the red, green and blue gains, or hue,
// saturation and lightness (free, greyscale or sepia), shown on a preview of
// at most 800 x 800 pixels while the full-size picture follows.
//
// Four buffers: the working image (the state after the last committed step),
// the result (working image plus the current page's adjustment) and the
// reduced preview pair. Page changes, flips, rotations and crops commit.

#include "images/CRAWImage.h"

#include <QFont>
#include <QList>
#include <QWidget>

class AweasomeCheckBox;
class AweasomeListWidget;
class CAppSettings;
class CStorage;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

class CImgAdj : public QWidget {
    Q_OBJECT
public:
    // The parent is the window; the content sets its title, size and flags.
    // The store is accepted with the settings but not used.
    CImgAdj(QWidget* parent, CStorage* storage, CAppSettings* settings);
    ~CImgAdj() override;

    // Loads the picture (alpha set to 255) and builds the preview. A picture
    // that leaves no pixels, or one that cannot be held in memory, is
    // reported, sets the result to -1 and closes the window.
    void setImage(QImage* image);
    void MemErrorMessage(int code);

    // 0 after Ok, -1 otherwise.
    int m_nResult = -1;
    CRAWImage m_workImage;
    CRAWImage m_resultImage;
    CRAWImage m_previewSource;
    CRAWImage m_previewResult;
    // 0 RGB, 1 HSV, 2 Brightness and Contrast, 3 Crop, 4 Rotate and Flip.
    int m_nMode = 0;

    // The crop rectangle in result-image pixels; none when x1 or x2 < 0.
    int m_x1 = 0;
    int m_y1 = 0;
    int m_x2 = 0;
    int m_y2 = 0;

    QSlider* m_pRed = nullptr;
    QSlider* m_pGreen = nullptr;
    QSlider* m_pBlue = nullptr;
    QSlider* m_pHue = nullptr;
    QSlider* m_pSaturation = nullptr;
    QSlider* m_pLightness = nullptr;
    QSlider* m_pBrightness = nullptr;
    QSlider* m_pContrast = nullptr;
    QRadioButton* m_pFree = nullptr;
    QRadioButton* m_pGrey = nullptr;
    QRadioButton* m_pSepia = nullptr;
    AweasomeCheckBox* m_pColorize = nullptr;
    QPushButton* m_pFlipH = nullptr;
    QPushButton* m_pFlipV = nullptr;
    QPushButton* m_pRotateCW = nullptr;
    QPushButton* m_pRotateCCW = nullptr;
    QPushButton* m_pCropButton = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QStackedWidget* m_pStack = nullptr;
    AweasomeListWidget* m_pPageList = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

    // Where the result picture sits on screen: scale and top-left corner.
    double fitScale(QPoint* topLeft) const;

public slots:
    void changePage(QListWidgetItem* current, QListWidgetItem* previous);
    void OnSliderValChanged(int value);
    void OnSliderPressed();
    void OnSliderReleased();
    void OnHSVFree();
    void OnHSVGrey();
    void OnHSVSepia();
    void OnRepaint();
    void OnBut51();
    void OnBut52();
    void OnBut54();
    void OnBut55();
    void OnBut61();
    void OnOk();
    void OnCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QSlider* makeSlider(QWidget* page, const QString& caption, QPoint sliderAt, QPoint captionAt,
                        QPoint indicatorsAt);
    void CreateIndicators(QList<QLabel*>& labels, QWidget* page, int x, int y, int width = 230);
    void processImage(bool preview);
    void createPreview();
    // A flip or turn of both pairs; false after an allocation failure.
    bool transform(int errorCode, void (*operation)(CRAWImage&, CRAWImage&));
    void failAndClose(int code);
    void closeWindow();
    bool hasCropRect() const { return m_x1 >= 0 && m_x2 >= 0; }
    void updateSizeLabel();

    QList<QSlider*> m_sliders;
    QList<QLabel*> m_captions;
    QList<QLabel*> m_indicators;
    QList<QPushButton*> m_pageButtons;
    bool m_bDragging = false;
    bool m_bHitX1 = false;
    bool m_bHitX2 = false;
    bool m_bHitY1 = false;
    bool m_bHitY2 = false;
    bool m_bHitInside = false;
    int m_nLastX = 0;
    int m_nLastY = 0;
    bool m_bSliderHeld = false;
    QFont m_smallFont;
    CAppSettings* m_pSettings = nullptr;
};
