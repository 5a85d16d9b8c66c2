#pragma once
// The edit command of the main window: opens the entry form on one item of
// the open database and applies its result. The main window supplies what
// happens around the form (its views, autosave, the template editor)
// through the hooks; every hook may be left empty.

#include <QPointer>
#include <functional>

class CDataFile;
class CEntryDlgWin;
class CStorage;
class QObject;

struct EditItemHooks {
    // Runs after the key was read and before the form is filled (the main
    // window's short wait; the grid may be rebuilt meanwhile).
    std::function<void()> beforeOpen;
    std::function<void()> suspendAutosave;
    std::function<void()> resumeAutosave;
    // Whether the preview's fast edit holds the form's content (the form is
    // then not filled again).
    std::function<bool()> fastEditActive;
    // Connected to the form's previous and next arrows while it runs.
    std::function<void()> moveLeft;
    std::function<void()> moveRight;
    // Runs the form; execWrapper() when empty (tests drive the form here).
    std::function<int(CEntryDlgWin*)> run;
    // The record at `index` was stored: refresh the views and the preview
    // and mark the database changed.
    std::function<void(int index)> saved;
    // The user asked for the template editor.
    std::function<void()> editTemplate;
    // Last: re-select the item and restore the views' scroll positions.
    std::function<void(int key)> finished;
};

// Edits the record with run-time key `key`. The key is taken before any
// wait, and the record is looked up again by it after the form closed, so a
// record deleted meanwhile is never touched. Returns the form's result
// (-1 nothing stored, 0 stored, 10 template editing asked), or -2 when the
// key names no record or the form or database is missing (nothing runs).
// `context` owns the arrow connections (the main window's content).
int editItem(CEntryDlgWin* form, CDataFile* dataFile, CStorage* storage, int key, QObject* context,
             const EditItemHooks& hooks);

// Rebuilds the thumbnails of the record at `index` from its Icon and Image
// List fields; `dropCached` replaces what the store holds for it.
void rebuildThumbnails(CDataFile* db, CStorage* storage, int index, bool dropCached);
