#pragma once
// The editor of an image-valued field (Image List, Icon; a person's photos):
// a strip of thumbnails and six round buttons (Add, Del, Clear, Edit Image,
// Move to First, Save). The value is the entry list m_images, one entry per
// row; owners fill it with clearAll() and addImage(entry, false) and read it
// back. The editor never deletes image files: Del, Clear and Edit Image only
// change which ids the field refers to.
//
// Files added (Add, a drop, addImage(path)) and the result of Edit Image are
// decoded, scaled and encoded off the window's thread, and stored and shown
// on it in the order they were handed over, one at a time as each is ready;
// the window keeps painting meanwhile. Nothing is written to the image
// folder before a picture's turn to be stored comes: an editor destroyed
// while pictures are being prepared leaves no file of theirs.

#include "database/IdNameImg.h"
#include "widgets/AweasomePushButtonContainer.h"
#include "widgets/FaIcon.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

class AweasomePushButton;
class CAppSettings;
class CDataFile;
class CEListWidget;
class CProgressDialog;
class CStorage;
class QLabel;
class QListWidgetItem;

class CImageManager : public QWidget {
    Q_OBJECT
public:
    // massEditFlag is null for every owner (no marking); maxCount is capped
    // at 36; messageParent parents the "max number" and error messages.
    CImageManager(bool* massEditFlag, QWidget* parent, int maxCount, CStorage* storage, CAppSettings* settings,
                  QWidget* messageParent, double scale);
    ~CImageManager() override;

    static constexpr int maxImages = 36;

    void restyleImgList();
    void updateStates();
    // Appends a stored image as a row (the flag has no effect).
    void addImage(idNameImg entry, bool);
    // Hands one image file over to be added after those handed over before;
    // its row (or the box saying why it was not added) follows once it is
    // ready. False when it is not taken: no store, or the list is full with
    // nothing else pending (a box says so).
    bool addImage(QString path);
    // Whether files or an edited picture handed over are not yet stored or
    // refused; addsFinished() follows when the last one is.
    bool isAdding() const { return !m_pending.empty(); }
    // Returns once nothing handed over is left to store, every row in place;
    // the window draws meanwhile, user input waits. The editor may be gone
    // on return (a box shown meanwhile may let its form close).
    void waitForStores();
    void clearAll();
    void resize(int w, int h);
    void resize(const QSize& size) { resize(size.width(), size.height()); }

    // Where Add and Save ask for file names; file dialogs unless a test
    // replaces them.
    using OpenChooser = std::function<QStringList(QWidget* parent, const QString& title, const QString& folder,
                                                  const QString& filter)>;
    using SaveChooser = std::function<QString(QWidget* parent, const QString& title, const QString& proposed,
                                              const QString& filter)>;
    void setFileChoosers(OpenChooser open, SaveChooser save);

    QList<idNameImg> m_images;
    int m_nMaxCount = maxImages;
    CEListWidget* m_pImgList = nullptr;
    bool m_bScaleOnAdd = false;
    QSize m_scaleOnAddSize{-1, -1};
    CDataFile* m_pDataFile = nullptr;
    int m_nIconWidth = 80;
    int m_nIconHeight = 80;

    AweasomePushButton* addButton() const { return m_pAddButton; }
    AweasomePushButton* delButton() const { return m_pDelButton; }
    AweasomePushButton* editButton() const { return m_pEditButton; }
    AweasomePushButton* clearButton() const { return m_pClearButton; }
    AweasomePushButton* moveFirstButton() const { return m_pMoveFirstButton; }
    AweasomePushButton* saveButton() const { return m_pSaveButton; }
    QList<AweasomePushButtonContainer> buttonContainers() const { return m_containers; }

signals:
    // Every file and edited picture handed over has been stored or refused.
    void addsFinished();

public slots:
    void slotEditedEvent();
    void OnAddImage();
    void OnDeleteImage();
    void OnChangeImage();
    void OnClearAll();
    void OnMoveFirst();
    void OnSaveImage();
    void OnEditImageName();
    void OnMoved();
    void OnSelected(QListWidgetItem* item);
    void OnItemDoubleClicked(QListWidgetItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    AweasomePushButton* makeButton(fa::icon glyph, const QString& tip);
    // One file or edited picture handed over, in the order of m_pending.
    struct Pending;
    // Hands the files over as one add, under the "Loading..." window when
    // `loadingWindow`; the first file refused (or found over the maximum)
    // skips the rest of that add. False when nothing was taken.
    bool addFiles(const QStringList& paths, bool loadingWindow);
    // Starts preparing the pictures next in turn, at most a few at once.
    void startPreparing();
    // Stores and shows the pictures that are ready, in order; ends the run
    // when none is left.
    void storeReady();
    // What storing the front picture came to: the next one's turn, its
    // add's rest skipped, or its file handed to the disk writer (stored()
    // goes on when it is in place or failed).
    enum class StoreStep { Next, SkipRest, Writing };
    // Starts the store of one file's picture or of the edited picture; a
    // refusal is told here. `alive` turns null when a box shown meanwhile let
    // the editor be destroyed.
    StoreStep storeFile(const Pending& pending, const QPointer<CImageManager>& alive);
    StoreStep storeEdited(const Pending& pending, const QPointer<CImageManager>& alive);
    // Hands the bytes of the front picture to the store; false when it
    // refused them at once.
    bool startStore(const Pending& pending, const QByteArray& bytes);
    // The front picture's file is in place (or failed, id -1): its row is
    // added or changed, and the run goes on.
    void stored(const idNameImg& entry);
    // Adds the row of a stored file (true: its add goes on) or gives the
    // edited entry its stored picture.
    bool placeFile(const Pending& pending, idNameImg entry);
    void placeEdited(const Pending& pending, const idNameImg& entry);
    // The row of the entry an edited picture replaces; -1 when it is gone.
    int editedRowOf(const Pending& pending) const;
    // Lets the front picture go (and, with !goOn, the rest of its add).
    void endPending(bool goOn);
    // Ends the run when nothing is left in turn.
    void endRunIfDone();
    void setBusyCursor(bool busy);
    // Shows the "Loading..." window of the run, or makes room in it for
    // `more` pictures.
    void showLoading(int more);
    QIcon iconOf(int id);
    // The list's current row when it names an image reference, else -1.
    int selectedRow() const;
    // The stored image of the selected reference and its row; null when no
    // reference is selected or its image cannot be read.
    QImage* selectedStoredImage(int* row);
    // The box that `path` could not be added, with the reason when one is known.
    void showCorrupted(const QString& path, const QString& reason = QString());

    double m_dScale = 1.0;
    QWidget* m_pMessageParent = nullptr;
    AweasomePushButton* m_pAddButton = nullptr;
    AweasomePushButton* m_pDelButton = nullptr;
    AweasomePushButton* m_pEditButton = nullptr;
    AweasomePushButton* m_pClearButton = nullptr;
    AweasomePushButton* m_pMoveFirstButton = nullptr;
    AweasomePushButton* m_pSaveButton = nullptr;
    CStorage* m_pStorage = nullptr;
    CAppSettings* m_pSettings = nullptr;
    int m_nPressedRow = -1;
    bool* m_pMassEditFlag = nullptr;
    QList<AweasomePushButtonContainer> m_containers;
    QLabel* m_pSeparator = nullptr;
    OpenChooser m_openChooser;
    SaveChooser m_saveChooser;

    // What was handed over and is not yet stored or refused, first in turn first.
    std::deque<std::unique_ptr<Pending>> m_pending;
    int m_nextAdd = 1;           // numbers the adds, so a refused file skips the rest of its own
    bool m_storing = false;      // storeReady is running (a box it shows lets events in)
    bool m_busyCursor = false;
    QPointer<CProgressDialog> m_pLoading; // the "Loading..." window of the current run
    int m_nLoadingDone = 0;
};
