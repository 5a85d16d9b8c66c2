#pragma once
// The program's multi-line text box: a plain-text editor with the themed
// scroll bars of the embedding widget's class.

#include <QPlainTextEdit>

class CAppSettings;

class AweasomePlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    AweasomePlainTextEdit(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);
    ~AweasomePlainTextEdit() override;
};
