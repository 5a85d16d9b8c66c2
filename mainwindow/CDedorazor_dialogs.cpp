// The dialogs the window's commands run through replaceable runners.
#include "mainwindow/CDedorazor.h"

#include "dialogs/CSettingsDlg.h"
#include "dialogs/CSettingsDlgWin.h"

void CDedorazor::installDialogRunners() {
    preferencesRunner = [this] {
        CSettingsDlgWin frame(settings, datafile, this);
        frame.exec();
        return frame.getContent()->getResult();
    };
    installCategoryManagerRunner();
}
