/*
 * Gives a script engine one frozen global object whose functions lead back into C++. publish()
 * takes the callable names from the meta-object, so an invokable method added to a subclass
 * reaches scripts without a list to maintain here. A script's call passes through the closure to
 * the wrapped QObject, and from there to the toolbox or the dialog.
 */
#include "online/ParserToolsScript.h"

#include "online/CAddDlg.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QStringList>

namespace {

// Builds the published object: one function per name, each calling the
// same-named method of the wrapped object, which only this closure holds.
// The call passes its arguments one by one (no apply/call, which a script
// could replace to get at the wrapped object).
const char* const kPublisher =
    "(function (tools, names) {\n"
    "  var published = {};\n"
    "  names.forEach(function (name) {\n"
    "    published[name] = function (a, b, c, d, e, f) {\n"
    "      switch (arguments.length) {\n"
    "      case 0: return tools[name]();\n"
    "      case 1: return tools[name](a);\n"
    "      case 2: return tools[name](a, b);\n"
    "      case 3: return tools[name](a, b, c);\n"
    "      case 4: return tools[name](a, b, c, d);\n"
    "      case 5: return tools[name](a, b, c, d, e);\n"
    "      default: return tools[name](a, b, c, d, e, f);\n"
    "      }\n"
    "    };\n"
    "  });\n"
    "  return Object.freeze(published);\n"
    "})";

} // namespace

ParserToolsScript::ParserToolsScript(CParserTools* tools) : m_tools(tools) {}

ParserToolsScript::~ParserToolsScript() = default;

void ParserToolsScript::publish(QJSEngine& engine, ParserToolsScript* script) {
    const QMetaObject* meta = script->metaObject();
    QStringList names;
    // Starting at QObject's own method count skips what QObject declares but keeps the methods of
    // each class derived from it, down to the object's actual class.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        // An overloaded name occurs once per overload, as getFields does; it is listed once, and
        // the argument count the closure passes on selects the overload.
        if (method.methodType() == QMetaMethod::Method && method.access() == QMetaMethod::Public &&
            !names.contains(name)) {
            names.append(name);
        }
    }
    QJSValue list = engine.newArray(uint(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        list.setProperty(quint32(i), names.at(i));
    }
    QJSValue publisher = engine.evaluate(QString::fromLatin1(kPublisher));
    const QJSValue published = publisher.call({engine.newQObject(script), list});
    engine.globalObject().setProperty(QStringLiteral("PTools"), published);
}

// The base keeps the dialog as a toolbox for the forwarded helpers; m_dialog keeps its full type
// for the calls below.
AddDlgScript::AddDlgScript(CAddDlg* dialog) : ParserToolsScript(dialog), m_dialog(dialog) {}

AddDlgScript::~AddDlgScript() = default;

void AddDlgScript::finish(bool b) {
    m_dialog->finish(b);
}

void AddDlgScript::getFields(const QString& str) {
    m_dialog->getFields(str);
}

void AddDlgScript::getFields() {
    m_dialog->getFields();
}
