#pragma once

#include <memory>

class CAppSettings;
class CProgressDialog;
class QWidget;

// The progress window of the image rewrite: shown only when a settings object
// is given (the caller is the user interface), absent otherwise. Destroying
// it hides and destroys the window.
class StorageProgress {
public:
    StorageProgress(CAppSettings* settings, QWidget* parent);
    ~StorageProgress();
    StorageProgress(const StorageProgress&) = delete;
    StorageProgress& operator=(const StorageProgress&) = delete;

    void setRange(int minimum, int maximum);
    // Sets the value and lets pending events run.
    void setValue(int value);
    bool wasCanceled() const;
    CProgressDialog* dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<CProgressDialog> m_dialog;
};
