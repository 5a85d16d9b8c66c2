#pragma once
// What the look-up dialogs' own scripts reach as "PTools": the toolbox's
// string helpers, link lists, checked values, image fetches and value
// setters, forwarded to the dialog, and nothing of the dialog's widget
// (style sheet, show, close, deletion, its other slots).
//
// publish() puts a plain script object into the engine whose functions are
// exactly the invokable methods declared by ParserToolsScript and its
// subclasses; QObject's own members (deleteLater, objectName, destroyed)
// and the forwarding object itself stay out of the scripts' reach.

#include "online/CParserTools.h"

#include <QObject>
#include <QString>

class CAddDlg;
class QJSEngine;

class ParserToolsScript : public QObject {
    Q_OBJECT
public:
    // `tools` must outlive this object.
    explicit ParserToolsScript(CParserTools* tools);
    ~ParserToolsScript() override;

    // Sets the engine's global "PTools" to the script object for `script`,
    // which must outlive the engine.
    static void publish(QJSEngine& engine, ParserToolsScript* script);

    // Each function of the lists in ParserToolsList.h, forwarded to the toolbox.
#define HX_PTOOLS_FORWARD(result, name, parameters, arguments) \
    Q_INVOKABLE result name parameters { return m_tools->name arguments; }
#define HX_PTOOLS_FORWARD_OWN(name, parameters, arguments, display) \
    Q_INVOKABLE void name parameters { m_tools->name arguments; }
#define HX_PTOOLS_FORWARD_PLAIN(name, display) \
    Q_INVOKABLE void name(const QString& v) { m_tools->name(v); }
    HX_PTOOLS_HELPERS(HX_PTOOLS_FORWARD)
    HX_PTOOLS_SETTERS(HX_PTOOLS_FORWARD_OWN, HX_PTOOLS_FORWARD_PLAIN)
#undef HX_PTOOLS_FORWARD
#undef HX_PTOOLS_FORWARD_OWN
#undef HX_PTOOLS_FORWARD_PLAIN

private:
    CParserTools* m_tools;
};

// The item look-up adds the calls its page scripts end a detail step with.
class AddDlgScript : public ParserToolsScript {
    Q_OBJECT
public:
    explicit AddDlgScript(CAddDlg* dialog);
    ~AddDlgScript() override;

    Q_INVOKABLE void finish(bool b);
    Q_INVOKABLE void getFields(const QString& str);
    Q_INVOKABLE void getFields();

private:
    CAddDlg* m_dialog;
};
