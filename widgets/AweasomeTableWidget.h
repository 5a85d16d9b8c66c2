#pragma once
// Table views wearing the themed scroll bars of the dialog class that
// holds them.

#include <QTableView>
#include <QTableWidget>

class CAppSettings;

class AweasomeTableWidget : public QTableWidget {
public:
    AweasomeTableWidget(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);
    ~AweasomeTableWidget() override;
};

class AweasomeTableView : public QTableView {
public:
    AweasomeTableView(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);
    ~AweasomeTableView() override;
};
