#pragma once

// What the "Create New" chooser needs of the main window: the template
// buffers a new database is made from and the commands that go on from a
// choice. The main window's content implements it.

struct TemplateBuffers;

class IDatabaseCreator {
public:
    virtual ~IDatabaseCreator() = default;

    // The template database and its pictures for OnNewDoc(true).
    virtual TemplateBuffers& templateTarget() = 0;
    // Shows the online template gallery.
    virtual void OnLoadTemplate() = 0;
    // Creates a new database: from the template buffers, or of a built-in kind.
    virtual void OnNewDoc(bool isTemplate) = 0;
    // Brings the database manager back.
    virtual void OnOpenDoc(bool isSkipDlg) = 0;
};
